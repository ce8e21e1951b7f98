/*
 * Checks the Message Info window and its route windows by reading the headless screen cell by
 * cell. The load helper puts a header and body into readerState.shown, and showInfo then runs the
 * window with scripted keys until they run out, so the window is still open when the test looks at
 * it. Rows are fixed: the header fields take 3 to 10, and the MSGID and REPLY pairs follow from
 * 11, moving the bottom frame down. A test that draws more than once therefore resets the screen
 * in between.
 */
#include "reader/reader_state.h"
#include "reader/message_info.h"

#include <gtest/gtest.h>

#include "address/address_test_util.h"
#include "core/msgtext.h"
#include "reader/reader_testing.h"
#include "translate/translate.h"
#include "ui/colors.h"
#include "ui/screen.h"

namespace kavel {
namespace {

// Provides one area of each kind, since the kind decides the first label and the second button,
// and a sample nodelist to look addresses up in.
class MessageInfoTest : public testing::ReaderFixture {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    testing::useNodelist(testing::sampleNodelist());
    config.mainAddress = {2, 2400, 99, 0};  // listed nowhere: no own-name texts below
    netmail_ = addTestArea("netmail", kAreaNetmail);
    echo_ = addTestArea("echo", kAreaEcho, -1, "ECHO");
    local_ = addTestArea("local", kAreaLocal);
  }
  void TearDown() override {
    resetAddressState();
    ReaderFixture::TearDown();
  }

  // A header and a body read as the reader reads them (kludges applied, lines in readerState.shown.text).
  MsgHeader load(const std::string& body) {
    MsgHeader h = header("Info");
    h.origAddr = {2, 280, 5, 0};
    // Zone 0 stands for an address without a zone: it prints as "280/1", yet its nodelist text is
    // still found.
    h.routeFrom = {0, 280, 1, 0};
    h.destAddr = {2, 280, 1234, 0};
    h.routeTo = {0, 280, 1, 0};
    h.attributes = kAttrPrivate | kAttrLocal;
    // Packs a DOS date and time: year 21 after 1980, month 3, day 5 in the high word, and 9 hours,
    // 7 minutes and 1 two-second unit in the low word. This reads as 05 Mar 01 09:07:02.
    h.writtenStamp = (21u << 9 | 3u << 5 | 5u) << 16 | (9u << 11 | 7u << 5 | 1u);
    // Both IDs are emptied before loading, so those of an earlier body cannot remain when this one
    // has none.
    readerState.shown.msgId.clear();
    readerState.shown.replyId.clear();
    // The header is stored before the body is loaded and returned afterwards, so whatever the
    // loader changes in it reaches the caller.
    readerState.shown.header = h;
    loadBodyFromBytes(body, readerState.shown);
    return readerState.shown.header;
  }

  // Runs MessageInfo with keys that run out while a window waits.
  void showInfo(const MsgHeader& h, AreaPos area, const char* keys = "") {
    // Drops keys left from an earlier run, which would otherwise answer this window.
    clearScript();
    scriptText(keys);
    runUntilKeysRunOut([&] { MessageInfo(readerState, h, area); });
  }
  // Sixty cells from column 16 end at column 75, short of the frame in column 79.
  std::string at(int column, int row, int len = 60) { return trimRightChar(textAt(column, row, len)); }

  AreaPos netmail_, echo_, local_;
};

TEST_F(MessageInfoTest, NetmailWithMsgIdShowsEveryField) {
  MsgHeader h = load("\x01MSGID: 2:280/5 abcd1234\rHello\r");
  showInfo(h, netmail_);
  // The find position counts from 0 and screen columns from 1, so 32 is column 33, where a
  // 14-character title centred on column 40 begins.
  EXPECT_EQ(RowText(2).find(" Message Info "), 32u);
  EXPECT_EQ(at(4, 3, 11), "From Node :");
  EXPECT_EQ(at(16, 3), "2:280/5 Bobs BBS, Utrecht");
  EXPECT_EQ(at(4, 4, 11), "Route From:");
  EXPECT_EQ(at(16, 4), "280/1 Hub Utrecht, Utrecht");
  EXPECT_EQ(at(16, 5), "2:280/1234 Our Boss, De Bilt");
  EXPECT_EQ(at(4, 6, 11), "Route To  :");
  EXPECT_EQ(at(16, 7), "Pvt Local");
  EXPECT_EQ(at(4, 8, 11), "Ascii(FTS):");
  // This row shows the header's own date text, with 03 seconds, while the next is built from the
  // stamp, which holds even seconds only and gives 02. The difference shows that each row has its
  // own source.
  EXPECT_EQ(at(16, 8), "05 Mar 01 09:07:03");
  EXPECT_EQ(at(16, 9), "05 Mar 01 09:07:02");
  EXPECT_EQ(at(4, 10, 11), "Arrived   :");
  EXPECT_EQ(at(16, 10), "");
  EXPECT_EQ(at(4, 11, 11), "MSGID Node:");
  EXPECT_EQ(at(16, 11), "2:280/5 Bobs BBS, Utrecht");
  EXPECT_EQ(at(4, 12, 11), "MSGID Ser#:");
  EXPECT_EQ(at(16, 12), "abcd1234");
  EXPECT_EQ(charAt(2, 13), 0xC0);  // content on rows 3 to 12
  const std::string screen = screenDump();
  EXPECT_NE(screen.find(" Continue "), std::string::npos);
  EXPECT_NE(screen.find(" ViaInfo "), std::string::npos);
  EXPECT_EQ(screen.find("PathInfo"), std::string::npos);
}

// MSGID, REPLY and the date text come from the message: they show as the reader shows its
// text, cut at the frame; the nodelist's texts stay as they are.
TEST_F(MessageInfoTest, TheMessagesOwnValuesShowInItsSet) {
  // Each of these characters takes two cells and three bytes. The 63 columns hold 31 of them, 62
  // cells, and the one cell left over cannot take half a character, hence the expected 31 * 3
  // bytes.
  std::string wide;
  for (int i = 0; i < 40; ++i) wide += "日";
  struct Case {
    const char* inForce;
    std::string body;
    std::string serial;   // set as the MSGID serial when not empty (longer than a line holds)
    std::string shown;    // row 12 from column 16
  };
  // A CHRS line wins over the set in force; without one, the set in force or the UTF-8 form of the
  // text decides. The last case expects control characters as visible glyphs. The literal is split
  // before CHRS because the C would otherwise be read as another hex digit of \x01.
  const Case cases[] = {
      {"LATIN-1", "\x01" "CHRS: UTF-8 4\r\x01MSGID: 2:280/5 Привет\rtext\r", "", "Привет"},
      {"none", "\x01MSGID: 2:280/5 Grüße\rGrüße\r", "", "Grüße"},
      {"CP866", "\x01MSGID: 2:280/5 \x8f\xe0\xa8\xa2\xa5\xe2\r", "", "Привет"},
      {"none", "\x01" "CHRS: UTF-8 4\rtext\r", wide, wide.substr(0, 31 * 3)},
      {"none", "\x01" "CHRS: UTF-8 4\rtext\r", "\x1b[2J\x07", "←[2J•"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Translation t = identityTranslation();
    t.name = c.inForce;
    setCurrentTranslation(t);
    // The previous case left its window open, so the screen starts afresh.
    resetUiState();
    headlessStart();
    MsgHeader h = load(c.body);
    // Replaces the ID after loading, because load empties it and fills it from the body.
    if (!c.serial.empty()) readerState.shown.msgId = "2:280/5 " + c.serial;
    showInfo(h, netmail_);
    EXPECT_EQ(trimRightChar(utf8At(16, 12, 63)), c.shown);
    // The nodelist's part of the row has to stay the same whichever set is in force.
    EXPECT_EQ(utf8At(16, 11, 25), "2:280/5 Bobs BBS, Utrecht");
    EXPECT_EQ(charAt(79, 12), 0xB3) << "the frame stays";
    EXPECT_EQ(at(16, 8), "05 Mar 01 09:07:03");
  }
}

TEST_F(MessageInfoTest, StampsThatAreNoDatesAreBlankAndZoneLessNodesAreOurZones) {
  // As crashmail writes it: zone and point numbers where the stamps are. We are in zone 1,
  // listed after zone 2: the route 280/5 is zone 1's.
  config.mainAddress = NetAddress{1, 280, 77, 0};
  MsgHeader h = load("Hello\r");
  h.routeFrom = {0, 280, 5, 0};
  // Read as DOS dates, both stamps have month 0 (day 2 here, day 1 below), so they are invalid and
  // their rows stay empty.
  h.writtenStamp = 0x00020005u;
  h.arrivedStamp = 0x00010000u;
  showInfo(h, netmail_);
  EXPECT_EQ(at(16, 4), "280/5 Zone One Five, Cambridge");
  EXPECT_EQ(at(16, 9), "");
  EXPECT_EQ(at(16, 10), "");
}

TEST_F(MessageInfoTest, HeightFollowsTheKludgesAndButtonsTheAreaKind) {
  struct Case {
    const char* body;
    AreaPos* area;
    // The bottom frame is on row 11 without IDs, and each ID present adds two rows: 13 with one,
    // 15 with both.
    int bottom;
    const char* firstLabel;
    const char* second;  // the second button, "" for none
  } cases[] = {
      {"Hello\r", &netmail_, 11, "From Node :", " ViaInfo "},
      {"\x01REPLY: 2:280/1 1\rHi\r", &echo_, 13, "Orig Node :", " PathInfo "},
      {"\x01MSGID: 2:280/1 1\r\x01REPLY: 2:280/5 2\r", &local_, 15, "From Node :", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    resetUiState();
    headlessStart();
    // The load call is an argument, so it has filled readerState before MessageInfo reads the IDs
    // from there.
    showInfo(load(c.body), *c.area);
    EXPECT_EQ(charAt(2, c.bottom), 0xC0);
    EXPECT_EQ(at(4, 3, 11), c.firstLabel);
    const std::string screen = screenDump();
    EXPECT_NE(screen.find(" Continue "), std::string::npos);
    if (*c.second) {
      EXPECT_NE(screen.find(c.second), std::string::npos);
    } else {
      EXPECT_EQ(screen.find(" ViaInfo "), std::string::npos);
      EXPECT_EQ(screen.find(" PathInfo "), std::string::npos);
    }
  }
  // MSGID and REPLY both: REPLY on rows 13 and 14.
  EXPECT_EQ(at(4, 13, 11), "REPLY Node:");
  // Still the screen of the last case, as nothing is reset after the loop.
  EXPECT_EQ(at(16, 14), "2");
}

TEST_F(MessageInfoTest, ContinueAndEscCloseEverything) {
  MsgHeader h = load("\x01MSGID: 2:280/5 1\r");
  // None of these keys picks the second button, so no route window opens and one key is enough.
  for (const char* keys : {"<Enter>", "<Esc>", "C"}) {
    clearScript();
    scriptText(keys);
    MessageInfo(readerState, h, netmail_);
    EXPECT_EQ(openWindowCount(), 0) << keys;
    EXPECT_EQ(scriptRemaining(), 0u);
  }
  // From the Via window any key closes both.
  clearScript();
  // V opens the Via window and F10 ends its wait; MessageInfo then closes its own window without
  // another key.
  scriptText("V<F10>");
  MessageInfo(readerState, h, netmail_);
  EXPECT_EQ(openWindowCount(), 0);
}

// A bare node number takes the net of the entry before it. After 280/1, "1234" becomes 280/1234;
// 2400/10 then switches the net, so 11 and 5 become 2400/11 and 2400/5.
TEST_F(MessageInfoTest, PathEntriesTakeTheRunningNetAndTheirZone) {
  MsgHeader h = load("Text\r\x01PATH: 280/1 1234 2400/10 11 5\r");
  EXPECT_EQ(pathEntries(readerState), (std::vector<std::string>{"280/1", "1234", "2400/10", "11", "5"}));
  showInfo(h, echo_, "P");
  EXPECT_EQ(RowText(7).find(" Path Info "), 34u);
  EXPECT_EQ(at(4, 8, 8), "Path   :");
  EXPECT_EQ(at(16, 8), "2:280/1 Hub Utrecht, Utrecht");
  EXPECT_EQ(at(16, 9), "2:280/1234 Our Boss, De Bilt");
  EXPECT_EQ(at(16, 10), "2:2400/10 Hub North, Kiel");
  EXPECT_EQ(at(16, 11), "2400/11 (Unknown System)");  // unlisted: no zone to complete
  EXPECT_EQ(at(16, 12), "2400/5 (Unknown System)");
  // Five entries fill rows 8 to 12, which puts the button on row 13 and the frame on 14. Columns 3
  // to 78 are the inside of the window.
  EXPECT_EQ(trimBlanks(textAt(3, 13, 76)), "Ok");
  EXPECT_EQ(attrAt(36, 13), makeAttr(colorSlot(8), colorSlot(9)));
  EXPECT_EQ(charAt(2, 14), 0xC0);  // n + 9
}

// Two lines of ten entries offer 20, so the limit falls inside the second line, at its sixth
// entry.
TEST_F(MessageInfoTest, PathLinesGiveAtMostSixteenEntries) {
  std::string body;
  for (int line = 0; line < 2; ++line) {
    body += "\x01PATH:";
    for (int i = 1; i <= 10; ++i) body += " 280/" + std::to_string(line * 10 + i);
    body += "\r";
  }
  load(body);
  std::vector<std::string> e = pathEntries(readerState);
  ASSERT_EQ(e.size(), 16u);
  EXPECT_EQ(e.back(), "280/16");
}

TEST_F(MessageInfoTest, ViaEntriesFindTheAddressWord) {
  MsgHeader h = load(
      "Hi\r\x01Via 2:280/1 @20231201.083012.UTC Wren 2.1\r"
      "\x01Via FidoGate 2400/10, Sun Dec 3\r"
      "\x01Via Some Program 280/5)\r"
      "\x01VIA 2:280/1234 upper case is no Via line\r"
      "\x01Via (280/1234)\r");
  // The first line has its address as second word, the next as third with a comma to strip, and
  // the third line as fourth with a bracket to strip. The upper-case line is passed over because
  // the name match is case-sensitive. The last line has no usable address but still yields an
  // entry, an empty one.
  EXPECT_EQ(viaEntries(readerState), (std::vector<std::string>{"2:280/1", "2400/10", "280/5", ""}));
  showInfo(h, netmail_, "V");
  EXPECT_EQ(RowText(7).find(" Via Info "), 34u);
  EXPECT_EQ(at(4, 8, 8), "Via    :");
  EXPECT_EQ(at(16, 8), "2:280/1 Hub Utrecht, Utrecht");
  EXPECT_EQ(at(16, 9), "2:2400/10 Hub North, Kiel");
  EXPECT_EQ(at(16, 10), "2:280/5 Bobs BBS, Utrecht");
  // "(280/1234)" is no address, nor are the words after it.
  EXPECT_EQ(at(16, 11), " (Unknown System)");
}

// With no entries the button moves up to row 8, directly under the title, and the frame closes on
// row 9.
TEST_F(MessageInfoTest, AMessageWithoutRouteLinesGivesAnEmptyWindow) {
  MsgHeader h = load("Nothing here\r");
  showInfo(h, netmail_, "V");
  EXPECT_EQ(RowText(7).find(" Via Info "), 34u);
  EXPECT_EQ(trimBlanks(textAt(3, 8, 76)), "Ok");
  EXPECT_EQ(charAt(2, 9), 0xC0);
}

// Removes the nodelist that SetUp installed; the address is then followed by blanks, not by the
// unknown-system text.
TEST_F(MessageInfoTest, WithoutANodelistTheTextIsTheAddressAlone) {
  resetNodelistState();
  MsgHeader h = load("\x01MSGID: 2:280/5 1\r");
  showInfo(h, netmail_);
  EXPECT_EQ(textAt(16, 3, 9), "2:280/5  ");
}

TEST_F(MessageInfoTest, TheCommandNeedsAMessage) {
  readerState.currentArea = netmail_;
  readerState.currentMsg = 0;
  clearScript();
  // With currentMsg at 0 the command returns before opening anything, so it needs no scripted key.
  messageInfoCommand(readerState);
  EXPECT_EQ(openWindowCount(), 0);
  readerState.shown.header = load("Hi\r");
  readerState.currentMsg = 1;
  clearScript();
  scriptText("<Esc>");
  messageInfoCommand(readerState);
  // A used-up Esc proves that the window did open this time and waited for an answer.
  EXPECT_EQ(scriptRemaining(), 0u);
}

}  // namespace
}  // namespace kavel
