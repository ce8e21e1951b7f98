/*
 * Runs the navigation commands on small areas of message files, feeds them scripted keys and
 * checks the reader state, the numbers handed back and the text on the headless screen. A test
 * that scripts no key also shows that the command asks nothing, since reading past the script
 * throws. To look at a window while it waits, runUntilKeysRunOut lets the script end early; that
 * leaves the window open, so loops over several such cases reset the UI or close the windows.
 * Where the list matters, files and last-read marks are written before enter, which brings the
 * list up to date.
 */
#include "reader/reader_state.h"
#include "reader/navigation.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/text.h"
#include "reader/marking.h"
#include "reader/reader_testing.h"
#include "reader/read_loop.h"
#include "ui/line_input.h"
#include "ui/keys.h"
#include "core/area_table.h"
#include "core/config.h"
#include "ui/colors.h"
#include "ui/headless.h"
#include "ui/status_box.h"
#include "core/header.h"

namespace kavel::testing {
namespace {

using NavigationTest = ReaderFixture;

// 65535 and 65536 lie on both sides of the 16-bit limit. Blanks around a number are accepted but a
// blank inside it is not, and a sign is refused even before a valid digit.
TEST(NumberFieldTest, ReadsUnsignedSixteenBit) {
  struct Case {
    const char* text;
    uint16_t want;
  } cases[] = {{"", 0},     {"0", 0},       {"7", 7},     {" 42 ", 42}, {"65535", 65535},
               {"65536", 0}, {"99999", 0},  {"12x", 0},   {"-1", 0},    {"+5", 0},
               {"1 2", 0},   {"10000", 10000}};
  for (const Case& c : cases) EXPECT_EQ(parseNumberField(c.text), c.want) << '"' << c.text << '"';
}

TEST_F(NavigationTest, GotoPromptTakesFiveDigitsAndEscGivesZero) {
  uint16_t n = 1;  // the digit typed in the read loop
  scriptText("2345<Enter>");
  GotoPrompt(n);
  EXPECT_EQ(n, 12345);  // a four-character field could not reach message 10 000

  n = 0;  // the digit 0 opens an empty field
  scriptText("7<Enter>");
  GotoPrompt(n);
  EXPECT_EQ(n, 7);

  n = 4;
  // The field holds 42 when Esc is pressed, and the result is still 0, not the 4 that went in.
  scriptText("2<Esc>");
  GotoPrompt(n);
  EXPECT_EQ(n, 0);

  n = 6;
  scriptText("5535<Enter>");  // 65535 is the highest message number
  GotoPrompt(n);
  EXPECT_EQ(n, 65535);
  n = 7;
  scriptText("0000<Enter>");  // 70000 is not a message number
  GotoPrompt(n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(openWindowCount(), 0);
}

TEST_F(NavigationTest, GotoPromptShowsItsWindow) {
  uint16_t n = 3;
  // The script is empty, so the prompt stops at its first wait with the window drawn. The 3 handed
  // in stands in the first field column, and column 47 is still fill.
  runUntilKeysRunOut([&] { GotoPrompt(n); });
  EXPECT_EQ(textAt(31, 20, 15), "Goto Message : ");
  EXPECT_EQ(textAt(46, 20, 1), "3");
  EXPECT_EQ(charAt(47, 20), kFieldFill);
  EXPECT_EQ(textAt(2, 6, 14), "Goto Message #");
  EXPECT_TRUE(CursorVisible());
}

// The killed numbers lie in gaps between 3, 7 and 12: a replyTo of 5 must go down to 3 and a
// nextReply of 9 up to 12. Where the snap ends on the current message, reloadMsg and direction
// must stay untouched.
TEST_F(NavigationTest, ThreadLinksSnapOntoExistingNeighbours) {
  AreaPos a = addTestArea("Net");
  writeMessages(a, {3, 7, 12});
  struct Case {
    uint16_t current, replyTo, nextReply;
    bool original;  // F7 (else F8)
    uint16_t want;
    Direction dir;
    bool moves;
  } cases[] = {
      {7, 5, 0, true, 3, Direction::backward, true},    // answered message 5 was killed
      {7, 3, 0, true, 3, Direction::backward, true},    // it exists
      {3, 2, 0, true, 3, Direction::forward, false},    // nothing below: stays on the first
      {7, 0, 9, false, 12, Direction::forward, true},   // reply 9 was killed
      {3, 0, 20, false, 12, Direction::forward, true},  // above the highest: the last one
      {12, 0, 13, false, 12, Direction::forward, false},
      {7, 0, 0, true, 7, Direction::forward, false},    // no link: nothing
      {7, 0, 0, false, 7, Direction::forward, false},
  };
  for (const Case& c : cases) {
    enter(a, c.current);
    readerState.direction = Direction::forward;
    readerState.shown.header = MsgHeader{};
    readerState.shown.header.replyTo = c.replyTo;
    readerState.shown.header.nextReply = c.nextReply;
    if (c.original) ReadOriginal(readerState); else ReadReply(readerState);
    SCOPED_TRACE(::testing::Message() << "current " << c.current << " replyTo " << c.replyTo
                                    << " nextReply " << c.nextReply);
    EXPECT_EQ(readerState.currentMsg, c.want);
    EXPECT_EQ(readerState.reloadMsg, c.moves);
    EXPECT_EQ(readerState.direction, c.dir);
  }
}

// A last-read mark of 2 leaves 5 and 7 unread; as 5 is marked read the result moves on to 7, and
// with the count at zero it is 0.
TEST_F(NavigationTest, FirstUnreadFollowsTheFlags) {
  AreaPos a = addTestArea("Net");
  writeMessages(a, {1, 2, 5, 7});
  setLastRead(a, 2);
  enter(a, 2);
  EXPECT_EQ(FirstUnread(a), 5);
  MarkRead(a, 5);
  EXPECT_EQ(FirstUnread(a), 7);
  MarkRead(a, 7);
  EXPECT_EQ(FirstUnread(a), 0);

  setLastRead(a, 0);
  enter(a, 1);
  EXPECT_EQ(FirstUnread(a), 1);
  // Counted unread but no entry flagged before the last: the last one.
  for (size_t i = 1; i < msgList.entries.size(); ++i) msgList.entries[i].unreadFlag = false;
  // Clearing the flags leaves the area's unread count above zero, so FirstUnread gets past its
  // first check, finds no flag and falls back to the last entry.
  EXPECT_EQ(FirstUnread(a), 7);
}

TEST_F(NavigationTest, NextUnreadMovesWithinTheArea) {
  AreaPos a = addTestArea("Net");
  writeMessages(a, {1, 2, 3});
  setLastRead(a, 1);
  enter(a, 1);
  NextUnread(readerState);  // no question: nothing scripted
  EXPECT_EQ(readerState.currentMsg, 2);
  EXPECT_TRUE(readerState.reloadMsg);
  EXPECT_FALSE(readerState.enterArea);
}

TEST_F(NavigationTest, NextUnreadSearchStartsWithTheCurrentArea) {
  AreaPos a = addTestArea("Net");
  addTestArea("Other");
  writeMessages(a, {1, 2});
  setLastRead(a, 1);
  enter(a, 2);  // 2 is shown but was not counted read yet: the area still counts it
  // The first unread message is 2, the one on screen, so the question comes up and Enter takes
  // Yes. The search then stops at once in this area, whose count is still 1.
  scriptKeys({kEnter});
  NextUnread(readerState);
  EXPECT_EQ(readerState.currentArea, a);
  EXPECT_TRUE(readerState.enterArea);
  EXPECT_EQ(readerState.pendingKey, kAltF7);
  EXPECT_EQ(scriptRemaining(), 0u);
}

TEST_F(NavigationTest, NextUnreadPassesReadAreasAndStopsAtAnUnscannedOne) {
  AreaPos a1 = addTestArea("Net");
  AreaPos a2 = addTestArea("Read", kAreaEcho);
  AreaPos a3 = addTestArea("Unscanned", kAreaEcho);
  AreaPos a4 = addTestArea("Unread", kAreaEcho);
  writeMessages(a1, {1});
  setLastRead(a1, 1);
  writeMessages(a2, {1, 2});
  setLastRead(a2, 2);
  // Once scanned, area 2 has a known count of 0 unread, which is what lets the search pass it.
  // Area 3 is left unscanned and must stop the search, although it will turn out to be empty.
  ScanArea(a2, false);
  writeMessages(a4, {1});
  ScanArea(a4, false);
  enter(a1, 1);
  ASSERT_FALSE(areaAt(a3)->scanned);
  scriptKeys({kEnter});
  NextUnread(readerState);
  EXPECT_EQ(readerState.currentArea, a3);
  EXPECT_TRUE(readerState.enterArea);
  EXPECT_EQ(readerState.pendingKey, kAltF7);

  // In the unscanned area once it is scanned (empty): on to the one with unread mail.
  enter(a3, 0);
  scriptKeys({kEnter});
  // Area 3 now counts as scanned with nothing unread, so the search that starts there goes on to
  // area 4.
  NextUnread(readerState);
  EXPECT_EQ(readerState.currentArea, a4);
  EXPECT_EQ(readerState.pendingKey, kAltF7);
}

TEST_F(NavigationTest, NextUnreadAfterTheLastAreaStays) {
  AreaPos a1 = addTestArea("Net");
  AreaPos a2 = addTestArea("Echo", kAreaEcho);
  writeMessages(a1, {1});
  setLastRead(a1, 1);
  ScanArea(a2, false);
  enter(a1, 1);
  scriptKeys({kEnter, kEnter});  // Yes, then Ok on "No more unread messages"
  NextUnread(readerState);
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(readerState.currentArea, a1);
  EXPECT_FALSE(readerState.enterArea);
  EXPECT_EQ(readerState.pendingKey, 0);

  scriptKeys({'N'});  // No: nothing else happens
  NextUnread(readerState);
  EXPECT_EQ(readerState.currentArea, a1);
  EXPECT_FALSE(readerState.enterArea);
}

TEST_F(NavigationTest, NextUnreadShowsItsQuestion) {
  AreaPos a = addTestArea("Net");
  ScanArea(a, true);
  enter(a, 0);
  runUntilKeysRunOut([] { NextUnread(readerState); });
  EXPECT_NE(screenDump().find("No more unread messages in area"), std::string::npos);
  EXPECT_NE(screenDump().find("Change to next area?"), std::string::npos);
}

// Fills one area with near misses around two hits, 5 and 8: the right address with another name,
// the right name at another address, a missing number and a file too short for a header. The last
// message, 9, is no hit, so a search from 8 has one header to read before it asks.
class NextToSysopTest : public ReaderFixture {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    net_ = addTestArea("Net");
    MsgHeader toSysopWord = headerTo("SYSOP", 280, 1);
    // The sysop's name at someone else's address.
    MsgHeader toNameElsewhere = headerTo("Joe Sysop", 280, 2);
    MsgHeader toNameHere = headerTo("joe sysop", 280, 1);
    MsgHeader toOther = headerTo("Someone Else", 280, 1);
    writeMessage(net_, 1);
    writeMessage(net_, 2, toOther, {"Text"});
    writeMessage(net_, 3, toNameElsewhere, {"Text"});
    writeMessage(net_, 5, toSysopWord, {"Text"});  // 4 is missing
    writeRaw(net_, "6.msg", std::string(100, 'x'));  // short header
    writeMessage(net_, 8, toNameHere, {"Text"});
    writeMessage(net_, 9);
  }
  AreaPos net_;
};

// The missing 4, the short 6 and 100, beyond the highest, give the same false as a wrong address
// or name. The box must be closed after misses as well as hits.
TEST_F(NextToSysopTest, IsToSysopNeedsOwnAddressAndSysopName) {
  enter(net_, 1);
  struct Case {
    uint16_t n;
    bool want;
  } cases[] = {{1, false}, {2, false}, {3, false}, {4, false}, {5, true},
               {6, false}, {8, true},  {9, false}, {100, false}};
  for (const Case& c : cases) EXPECT_EQ(IsToSysop(c.n, net_), c.want) << c.n;
  EXPECT_FALSE(statusBoxOpen());
}

// A directory under a message's name is no message: its header does not read.
TEST_F(NextToSysopTest, ADirectoryNamedLikeAMessageIsPassedOver) {
  std::filesystem::create_directory(areaAt(net_)->path + "4.msg");
  EXPECT_FALSE(IsToSysop(4, net_));
  enter(net_, 3);
  NextToSysop(readerState);
  EXPECT_EQ(readerState.currentMsg, 5);
  EXPECT_FALSE(statusBoxOpen());
}

TEST_F(NextToSysopTest, EmptySysopNameDoesNotMatchAnEmptyAddressee) {
  // With both names empty a plain comparison would match, and the message does carry an own
  // address; the check for an empty sysop name is what refuses it.
  config.sysopName.clear();
  writeMessage(net_, 10, headerTo("", 280, 1), {"Text"});
  EXPECT_FALSE(IsToSysop(10, net_));
}

// From 1 the search passes 2, 3 and the missing 4 to stop at 5; from 5 it passes the short 6 and
// the missing 7 to stop at 8.
TEST_F(NextToSysopTest, FindsTheNextHitsThenAsks) {
  enter(net_, 1);
  NextToSysop(readerState);
  EXPECT_EQ(readerState.currentMsg, 5);
  EXPECT_EQ(readerState.direction, Direction::forward);
  readerState.reloadMsg = false;
  NextToSysop(readerState);
  EXPECT_EQ(readerState.currentMsg, 8);
  EXPECT_EQ(scriptRemaining(), 0u);

  scriptKeys({kEsc});  // after 8 nothing more: the question, answered with Esc
  readerState.reloadMsg = false;
  NextToSysop(readerState);
  EXPECT_EQ(readerState.currentMsg, 8);
  EXPECT_FALSE(readerState.reloadMsg);
  EXPECT_FALSE(readerState.enterArea);
}

TEST_F(NextToSysopTest, AtTheHighestAsksAtOnceAndGoesToTheNextArea) {
  AreaPos echo = addTestArea("Echo", kAreaEcho);
  // 9 is the highest number, so the search loop has nothing to try and the question comes first.
  enter(net_, 9);
  scriptKeys({kEnter});
  NextToSysop(readerState);
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(readerState.currentArea, echo);
  EXPECT_TRUE(readerState.enterArea);
  EXPECT_EQ(readerState.pendingKey, kAltF8);
}

TEST_F(NextToSysopTest, InTheLastAreaShowsTheClosingMessage) {
  enter(net_, 9);
  // The single Enter answers the question, and the script then runs out on the closing message,
  // which is left on the screen to be read.
  runUntilKeysRunOut([] {
    scriptKeys({kEnter});
    NextToSysop(readerState);
  });
  std::string screen = screenDump();
  EXPECT_NE(screen.find("No more messages to you"), std::string::npos);
  EXPECT_NE(screen.find("found in last area."), std::string::npos);

  // The first run left its dialog open; the screen is reset before the second, where another Enter
  // closes the message.
  resetUiState();
  enter(net_, 9);
  scriptKeys({kEnter, kEnter});
  NextToSysop(readerState);
  EXPECT_EQ(readerState.currentArea, net_);
  EXPECT_EQ(readerState.currentMsg, 9);
  EXPECT_FALSE(readerState.enterArea);
  EXPECT_EQ(readerState.pendingKey, 0);
}

// A pipe or a device under a message's name (planted or left by another program) is not a
// message: reading its header must not wait for a writer. The child process gives up after a
// few seconds, so a hang fails the test instead of stopping the run.
TEST_F(NextToSysopTest, APipeNamedLikeAMessageDoesNotHang) {
  ASSERT_EQ(::mkfifo((areaAt(net_)->path + "4.msg").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((areaAt(net_)->path + "7.msg").c_str(), 0644), 0);
  // The commands run in a child process, where a failed EXPECT would not reach this test, so the
  // results are gathered in ok and passed on as the exit code. If the alarm fires, its signal ends
  // the child, which is not an exit with code 0. _Exit leaves without running destructors or exit
  // handlers.
  EXPECT_EXIT(
      {
        ::alarm(10);
        enter(net_, 3);
        NextToSysop(readerState);  // 4 lies on the way to 5
        bool ok = readerState.currentMsg == 5 && !IsToSysop(7, net_);
        uint16_t n = 3;
        try {
          MessageList(net_, n);  // draws the page from 3, then waits
        } catch (const ScriptExhausted&) {
        }
        // The scan does not count the pipes, so 5 follows 3 on the page.
        ok = ok && textAt(3, 3 * 3, 2) == "#3" && textAt(3, 3 * 4, 2) == "#5";
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(NextToSysopTest, EmptyAreaDoesNothing) {
  AreaPos empty = addTestArea("Empty");
  enter(empty, 0);
  NextToSysop(readerState);  // no key scripted: no question may come
  EXPECT_EQ(readerState.currentArea, empty);
  EXPECT_EQ(readerState.currentMsg, 0);
  EXPECT_FALSE(readerState.enterArea);
  EXPECT_FALSE(readerState.reloadMsg);
}

class MessageListTest : public ReaderFixture {
 protected:
  // The number shown at the start of the entry in position p ("" when blank).
  std::string entryAt(int p) {
    // Six columns hold the # and the five digits of the highest possible number.
    std::string t = textAt(3, 3 * p, 6);
    return trimBlanks(t);
  }
};

TEST_F(MessageListTest, OneMessageOpensNoList) {
  AreaPos a = addTestArea("Net");
  writeMessages(a, {4});
  enter(a, 4);
  uint16_t n = 4;
  EXPECT_FALSE(MessageList(a, n));  // no key scripted: it must not wait for one
  EXPECT_EQ(openWindowCount(), 0);
  EXPECT_EQ(n, 4);
}

TEST_F(MessageListTest, ThreeMessagesFillOnePageAndMarkTheLast) {
  AreaPos a = addTestArea("Net");
  MsgHeader m = header("A subject that is longer than thirty-one characters");
  m.fromName = "Alice Sender";
  m.toName = "Bob Reader";
  m.attributes = kAttrPrivate | kAttrReceived;
  m.replyTo = 2;
  m.nextReply = 9;
  writeMessages(a, {1, 3});
  writeMessage(a, 2, m, {"Text"});
  enter(a, 2);
  uint16_t n = 2;
  runUntilKeysRunOut([&] { MessageList(a, n); });

  EXPECT_NE(RowText(1).find(" List Messages "), std::string::npos);
  EXPECT_NE(RowText(24).find("[Enter/#]-Get Message   [ESC]-Quit"), std::string::npos);
  EXPECT_EQ(entryAt(1), "#1");
  EXPECT_EQ(entryAt(2), "#2");
  EXPECT_EQ(entryAt(3), "#3");
  EXPECT_EQ(entryAt(4), "");
  // Entry 2 at rows 6 and 7.
  EXPECT_EQ(textAt(9, 6, 18), "From: Alice Sender");
  EXPECT_EQ(textAt(42, 6, 18), "05 Mar 01 09:07:03");
  EXPECT_EQ(textAt(63, 6, 5), "Recvd");
  EXPECT_EQ(textAt(69, 6, 3), "Pvt");
  // The literal is split because the 9 would otherwise be read as a further digit of the hex
  // escape.
  EXPECT_EQ(textAt(3, 7, 4), "2\x1D" "9 ");
  EXPECT_EQ(textAt(11, 7, 14), "To: Bob Reader");
  EXPECT_EQ(textAt(42, 7, 6), "Subj: ");
  EXPECT_EQ(textAt(48, 7, 32), std::string(m.subject, 0, 31) + " ");
  // Only the last entry has the marker below it.
  EXPECT_EQ(RowText(8).find("Last Message"), std::string::npos);
  const std::string last = " Last Message in area ";
  // The marker is 22 characters wide, so centred it starts at column 40 - 11 = 29; row 11 is the
  // third row of position 3.
  EXPECT_EQ(textAt(40 - static_cast<int>(last.size()) / 2, 11, static_cast<int>(last.size())), last);
}

TEST_F(MessageListTest, NamesAndSubjectsShowDecoded) {
  struct Case {
    std::string inForce;
    std::string from, subject;  // as stored
    std::string shownFrom, shownSubject;
  };
  // In the first case the text is UTF-8 although CP437 is in force, and must be recognised as
  // such. Its two wide characters take 4 columns and the blank 1, which leaves 26 of the 31
  // subject columns for x.
  const Case cases[] = {
      {"CP437", "J\xc3\xbcrgen Wei\xc3\x9f", "\xe6\x97\xa5\xe6\x9c\xac " + std::string(40, 'x'),
       "Jürgen Weiß", "日本 " + std::string(26, 'x')},  // UTF-8 found, cut by columns
      {"CP866", "\x91\xa5\xe0\xa3\xa5\xa9", "\x8f\xe0\xa8\xa2\xa5\xe2", "Сергей", "Привет"},
      {"LATIN-1", "Fr\xe9" "d\xe9ric", "\xa7 1", "Frédéric", "§ 1"},
  };
  for (const Case& c : cases) {
    Translation t = identityTranslation();
    t.name = c.inForce;
    setCurrentTranslation(t);
    AreaPos a = addTestArea("Net" + c.inForce);
    MsgHeader m = header(c.subject);
    m.fromName = c.from;
    writeMessages(a, {1});
    writeMessage(a, 2, m, {"Text"});
    enter(a, 2);
    uint16_t n = 2;
    runUntilKeysRunOut([&] { MessageList(a, n); });
    EXPECT_EQ(utf8At(15, 6, 27).substr(0, c.shownFrom.size()), c.shownFrom) << c.inForce;
    EXPECT_EQ(utf8At(48, 7, 31).substr(0, c.shownSubject.size()), c.shownSubject) << c.inForce;
    EXPECT_EQ(textAt(42, 6, 9), "05 Mar 01") << "the date stays in its column";
    EXPECT_EQ(textAt(79, 7, 1), " ") << "the subject ends at column 78";
    while (openWindowCount() > 0) CloseWindow();
  }
}

TEST_F(MessageListTest, ChoosingANumberAndNumbersAboveTheHighest) {
  AreaPos a = addTestArea("Net");
  writeMessages(a, {1, 2, 3, 4});
  enter(a, 1);
  uint16_t n = 1;
  // Typing 5 opens the field with the 5 in it, while Enter opens it empty. The highest message is
  // 4, so both numbers are refused and n stays 1.
  scriptText("5<Enter><Enter>0<Enter><Esc>");  // 5, then 0, keep it open; Esc leaves
  EXPECT_FALSE(MessageList(a, n));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(openWindowCount(), 0);

  scriptText("<Enter>3<Enter>");
  EXPECT_TRUE(MessageList(a, n));
  EXPECT_EQ(n, 3);
  scriptText("4<Esc><MouseRightButton>");  // Esc in the field keeps the list; right button leaves
  EXPECT_FALSE(MessageList(a, n));
  EXPECT_EQ(openWindowCount(), 0);
}

TEST_F(MessageListTest, ChoosesAnyNumberUpToTheHighest) {
  AreaPos a = addTestArea("Net");
  writeMessages(a, {10, 20});
  enter(a, 10);
  uint16_t n = 10;
  scriptText("15<Enter>");  // need not exist: the read loop snaps it
  EXPECT_TRUE(MessageList(a, n));
  EXPECT_EQ(n, 15);
}

// Seven entries fit a page, so with 20 messages 14 is the last possible first entry: 5 starts its
// own page, while 18 and 20 share the page from 14.
TEST_F(MessageListTest, PagesStartAtTheCurrentMessageAndFillBackwards) {
  AreaPos a = addTestArea("Net");
  writeMessageRange(a, 1, 20);
  struct Case {
    uint16_t current;
    const char* first;
    const char* last;
  } cases[] = {{1, "#1", "#7"}, {5, "#5", "#11"}, {18, "#14", "#20"}, {20, "#14", "#20"}};
  for (const Case& c : cases) {
    resetUiState();
    enter(a, c.current);
    uint16_t n = c.current;
    runUntilKeysRunOut([&] { MessageList(a, n); });
    EXPECT_EQ(entryAt(1), c.first) << c.current;
    EXPECT_EQ(entryAt(7), c.last) << c.current;
  }
}

// 20 entries and a page of 7 let the first entry run from 1 to 14. The cases cover single steps,
// full pages, a last step cut short and keys pressed where there is nothing left to scroll.
TEST_F(MessageListTest, ScrollKeys) {
  AreaPos a = addTestArea("Net");
  writeMessageRange(a, 1, 20);
  struct Case {
    const char* keys;
    const char* first;
    const char* last;
  } cases[] = {
      {"<Down>", "#2", "#8"},
      {"<Down><Down><Up>", "#2", "#8"},
      {"<Up>", "#1", "#7"},  // already at the top
      {"<MouseDown><MouseDown>", "#3", "#9"},
      {"<PgDn>", "#8", "#14"},
      {"<PgDn><PgDn><PgDn>", "#14", "#20"},  // the last step is shorter
      {"<End>", "#14", "#20"},
      {"<End><Down>", "#14", "#20"},
      {"<End><PgUp>", "#7", "#13"},
      {"<PgDn><PgUp><PgUp>", "#1", "#7"},
      {"<End><Home>", "#1", "#7"},
      {"<PgDn><MouseUp>", "#7", "#13"},
  };
  for (const Case& c : cases) {
    resetUiState();
    enter(a, 1);
    uint16_t n = 1;
    scriptText(c.keys);
    runUntilKeysRunOut([&] { MessageList(a, n); });
    // Up and Down move screen rows instead of redrawing the page, so the label must still stand in
    // the first row of each position; a wrong shift would displace it.
    for (int p = 1; p <= 7; ++p) {
      EXPECT_EQ(textAt(9, 3 * p, 6), "From: ") << c.keys << " position " << p;
    }
    EXPECT_EQ(entryAt(1), c.first) << c.keys;
    EXPECT_EQ(entryAt(7), c.last) << c.keys;
    bool atEnd = std::string(c.last) == "#20";
    // Row 23 is the third row of position 7, so the marker shows there exactly when entry 20 is
    // the last on the page.
    EXPECT_EQ(RowText(23).find("Last Message") != std::string::npos, atEnd) << c.keys;
  }
}

TEST_F(MessageListTest, ToSysopAddresseeIsHighlightedAndUnreadableEntriesStayBlank) {
  AreaPos a = addTestArea("Net");
  writeMessage(a, 1);
  writeMessage(a, 2, headerTo("Joe Sysop", 280, 1), {"Text"});
  writeMessage(a, 3);
  enter(a, 1);
  removeMessage(a, 3);  // listed by the scan, gone since
  uint16_t n = 1;
  runUntilKeysRunOut([&] { MessageList(a, n); });
  // Row 7 is the second row of entry 2, addressed to the sysop; row 4 is the same place in entry
  // 1, which keeps the normal colours.
  EXPECT_EQ(attrAt(15, 7), makeAttr(colorSlot(8), colorSlot(9)));
  EXPECT_EQ(attrAt(15, 4), makeAttr(colorSlot(7), colorSlot(5)));
  EXPECT_EQ(entryAt(3), "");
  EXPECT_EQ(trimBlanks(RowText(10).substr(1, 78)), "");
}

// Four rows are taken off first: 21 / 3 = 7, 39 / 3 = 13 and 46 / 3 = 15, the last with one row to
// spare.
TEST_F(MessageListTest, PageSizeFollowsTheRows) {
  struct Case {
    int rows, page;
  } cases[] = {{25, 7}, {43, 13}, {50, 15}};
  for (const Case& c : cases) {
    headlessStart(c.rows, c.rows);
    EXPECT_EQ(messageListPageSize(), c.page) << c.rows;
  }
}

// At 50 rows the 15 entries take rows 3 to 47, so row 48 stays free between the page and the hint
// in row 49. A scroll rectangle reaching too far down would leave text there or break the frame in
// row 50.
TEST_F(MessageListTest, FiftyRowsScrollWithinTheFrame) {
  headlessStart(50, 50);
  AreaPos a = addTestArea("Net");
  writeMessageRange(a, 1, 40);
  enter(a, 1);
  struct Case {
    const char* keys;
    const char* first;
    const char* last;
  } cases[] = {{"<Down>", "#2", "#16"}, {"<Down><Down><Up>", "#2", "#16"}};
  for (const Case& c : cases) {
    resetUiState();
    headlessStart(50, 50);
    enter(a, 1);
    uint16_t n = 1;
    scriptText(c.keys);
    runUntilKeysRunOut([&] { MessageList(a, n); });
    EXPECT_EQ(entryAt(1), c.first) << c.keys;
    EXPECT_EQ(entryAt(15), c.last) << c.keys;
    // Row 48 lies below the last entry: an entry scrolled off the page must not show there.
    EXPECT_EQ(trimBlanks(RowText(48).substr(1, 78)), "") << c.keys;
    EXPECT_EQ(charAt(1, 50), 0xC0) << c.keys;  // bottom-left corner of the frame kept
    EXPECT_NE(RowText(49).find("[ESC]-Quit"), std::string::npos) << c.keys;
  }
}

}  // namespace
}  // namespace kavel::testing
