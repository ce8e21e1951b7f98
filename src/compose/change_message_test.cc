#include "reader/reader_state.h"
#include "compose/change_message.h"
#include "compose/save_series.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "address/address_test_util.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "editor/cipher.h"
#include "editor/recovery.h"
#include "msgbase/msgfile.h"
#include "platform/overrides.h"
#include "reader/reader_testing.h"
#include "ui/colors.h"
#include "ui/headless.h"
#include "ui/line_input.h"
#include "ui/screen.h"

namespace kavel::testing {
namespace {

using Lines = std::vector<std::string>;

class ChangeMessageTest : public ReaderFixture {
 protected:
  AreaPos net_;

  void SetUp() override {
    ReaderFixture::SetUp();
    net_ = addTestArea("Net", kAreaNetmail);
  }
  // Message 5 of the area (each line ended by CR, then the NUL), the one being read.
  std::string put(AreaPos area, const MsgHeader& h, const Lines& lines) {
    std::string bytes = messageFileBytes(h, lines);
    writeRaw(area, "5.msg", bytes);
    enter(area, 5);
    return bytes;
  }
  std::string put(const Lines& lines) { return put(net_, header("Subject"), lines); }
  std::filesystem::path file(AreaPos area) { return areaDir(area) / "5.msg"; }
  std::string fileNow(AreaPos area) { return readBytes(file(area)); }
  std::string fileNow() { return fileNow(net_); }

  // A body as a rewrite stores it: CR LF after each line, then the NUL.
  static std::string bodyBytes(const Lines& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out + '\0';
  }
  static std::string bodyOf(const std::string& file) { return file.substr(kStoredHeaderSize); }
  static uint16_t wordAt(const std::string& file, size_t offset) {
    return static_cast<uint16_t>(static_cast<uint8_t>(file[offset]) |
                                 static_cast<uint8_t>(file[offset + 1]) << 8);
  }
  static void setWord(std::string& file, size_t offset, uint16_t v) {
    file[offset] = static_cast<char>(v & 0xFF);
    file[offset + 1] = static_cast<char>(v >> 8);
  }
};

constexpr const char* kSave = "<Up><Enter>";  // the menu opens on Abort; OK/Save is above it

TEST_F(ChangeMessageTest, AddressLinesAreMadeAgainAtTheTopOfANetmailMessage) {
  // The sample message goes from 2:280/5 to 2:280/6; we are 2:280/1 in zone 2.
  struct Case {
    const char* what;
    Lines body;
    std::string keys;
    Lines expected;
    int16_t destNet, destNode;  // the stored routing destination afterwards
  } cases[] = {
      {"point origin, other zone: FMPT then INTL",
       {"\x01INTL 1:100/200 2:280/5", "\x01" "FMPT 1", "Hello"}, kSave,
       {"\x01" "FMPT 1", "\x01INTL 1:100/200 2:280/5", "Hello"}, 100, 200},
      {"all three, found anywhere in any order, go to the top as TOPT FMPT INTL",
       {"Hello", "\x01" "FMPT 1", "\x01TOPT 3", "\x01INTL 1:100/200 2:280/5", "Bye"}, kSave,
       {"\x01TOPT 3", "\x01" "FMPT 1", "\x01INTL 1:100/200 2:280/5", "Hello", "Bye"}, 100, 200},
      {"an INTL of our own zone goes, other kludges stay",
       {"\x01INTL 2:280/6 2:280/5", "\x01MSGID: 2:280/5 1234abcd", "Hi"}, kSave,
       {"\x01MSGID: 2:280/5 1234abcd", "Hi"}, 280, 6},
      {"a destination typed with a point in another zone",
       {"Hi"}, "<F5><CtrlBackspace>1:105/6.7<Enter><Enter><Enter>",
       {"\x01TOPT 7", "\x01INTL 1:105/6 2:280/5", "Hi"}, 105, 6},
      {"a destination typed back into our zone loses the old INTL",
       {"\x01INTL 1:100/200 2:280/5", "Hi"}, "<F5><CtrlBackspace>2:280/7<Enter><Enter><Enter>",
       {"Hi"}, 280, 7},
      {"an origin typed as a point",
       {"Hi"}, "<F3><CtrlBackspace>2:280/5.9<Enter><Enter><Enter>", {"\x01" "FMPT 9", "Hi"}, 280, 6},
      {"a routed destination keeps its INTL and gets the route",
       {"Hi"}, "<F5><CtrlBackspace>1:105/6<Enter><CtrlBackspace>280/2<Enter><Enter>",
       {"\x01INTL 1:105/6 2:280/5", "Hi"}, 280, 2},
      {"an INTL line that reading wrapped goes with its rest",
       {"\x01INTL 1:100/200 2:280/5 " + std::string(90, 'x'), "Hi"}, kSave,
       {"\x01INTL 1:100/200 2:280/5", "Hi"}, 100, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    put(c.body);
    scriptText(c.keys);
    EXPECT_TRUE(ChangeMessage(readerState, net_, 5));
    EXPECT_EQ(scriptRemaining(), 0u);
    const std::string now = fileNow();
    EXPECT_EQ(bodyOf(now), bodyBytes(c.expected));
    EXPECT_EQ(static_cast<int16_t>(wordAt(now, kOffDestNet)), c.destNet);
    EXPECT_EQ(static_cast<int16_t>(wordAt(now, kOffDestNode)), c.destNode);
    EXPECT_EQ(openWindowCount(), 0);
    TearDown();
  }
}

TEST_F(ChangeMessageTest, ZonesLeftOpenAreTakenFromTheNodelist) {
  useNodelist({{-2, 1, "ZC 1", "St Louis"}, {0, 105, "Net 105", "Portland"},
               {6, 105, "Six", "Portland"}});
  put({"Hi"});
  scriptText("<F5><CtrlBackspace>105/6<Enter><Enter><Enter>");
  EXPECT_TRUE(ChangeMessage(readerState, net_, 5));
  EXPECT_EQ(bodyOf(fileNow()), bodyBytes({"\x01INTL 1:105/6 2:280/5", "Hi"}));
}

TEST_F(ChangeMessageTest, OtherAreasGetNoAddressLinesAndNoSentQuestion) {
  for (AreaKind kind : {kAreaEcho, kAreaLocal}) {
    SCOPED_TRACE(static_cast<int>(kind));
    SetUp();
    AreaPos area = addTestArea("Other", kind);
    MsgHeader h = header("Subject");
    h.attributes = kAttrSent;
    put(area, h, {"\x01INTL 1:100/200 2:280/5", "\x01" "FMPT 1", "Hello"});
    scriptText(kSave);
    EXPECT_TRUE(ChangeMessage(readerState, area, 5));
    EXPECT_EQ(scriptRemaining(), 0u);
    const std::string now = fileNow(area);
    EXPECT_EQ(bodyOf(now), bodyBytes({"Hello"}));
    EXPECT_NE(wordAt(now, kOffAttribute) & kAttrSent, 0);
    EXPECT_TRUE(areaAt(area)->written);
    TearDown();
  }
}

TEST_F(ChangeMessageTest, RewriteKeepsTheRestOfTheFileByteForByte) {
  MsgHeader h = header(std::string(72, 'S'));  // a subject that fills its field, no NUL
  h.fromName = std::string(36, 'F');
  h.attributes = kAttrPrivate | kAttrKillSent;
  h.replyTo = 3;
  h.nextReply = 9;
  h.writtenStamp = 0x2A654321;
  h.arrivedStamp = 0x2A651234;
  std::string paragraph;
  for (int i = 0; i < 10; ++i) paragraph += std::string(i ? " " : "") + "abcdefghi";
  const std::string original =
      put(net_, h, {"\x01MSGID: 2:280/5 0badcafe", "First line", "", paragraph, "Last"});
  ::chmod(file(net_).c_str(), 0640);

  scriptText(kSave);
  EXPECT_TRUE(ChangeMessage(readerState, net_, 5));

  std::string expected = original.substr(0, kStoredHeaderSize);
  // Neither from us nor to us: it passes through, made here.
  setWord(expected, kOffAttribute, kAttrPrivate | kAttrKillSent | kAttrLocal | kAttrInTransit);
  std::string sevenWords;
  for (int i = 0; i < 7; ++i) sevenWords += std::string(i ? " " : "") + "abcdefghi";
  expected += "\x01MSGID: 2:280/5 0badcafe\r\nFirst line\r\n\r\n" + sevenWords +
              " \x8D\nabcdefghi abcdefghi abcdefghi\r\nLast\r\n" + '\0';
  EXPECT_EQ(fileNow(), expected);
  struct stat st{};
  ASSERT_EQ(::stat(file(net_).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(areaAt(net_)->written);
  EXPECT_EQ(dirNames(areaDir(net_)), (std::set<std::string>{"5.msg"}));  // no temporary file left
}

TEST_F(ChangeMessageTest, SentQuestionInNetmail) {
  struct Case {
    const char* answer;
    bool sentAfter;
  } cases[] = {{"R", false}, {"L", true}, {"<Esc>", true}, {"<Enter>", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    SetUp();
    MsgHeader h = header("Subject");
    h.attributes = kAttrSent | kAttrCrash;
    put(net_, h, {"Hi"});
    scriptText(kSave);
    runUntilKeysRunOut([&] { ChangeMessage(readerState, net_, 5); });
    const std::string screen = screenDump();
    EXPECT_NE(screen.find("The \"Sent\" flag is set!"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Do you wanna reset it?"), std::string::npos);
    EXPECT_NE(screen.find("  Reset   "), std::string::npos);
    EXPECT_NE(screen.find(" Leave It "), std::string::npos);

    SetUp();
    put(net_, h, {"Hi"});
    scriptText(std::string(kSave) + c.answer);
    EXPECT_TRUE(ChangeMessage(readerState, net_, 5));
    EXPECT_EQ(scriptRemaining(), 0u);
    const uint16_t attr = wordAt(fileNow(), kOffAttribute);
    EXPECT_EQ((attr & kAttrSent) != 0, c.sentAfter);
    EXPECT_NE(attr & kAttrCrash, 0);
    TearDown();
  }
  // Without the Sent bit nothing is asked.
  SetUp();
  put({"Hi"});
  scriptText(kSave);
  EXPECT_TRUE(ChangeMessage(readerState, net_, 5));
  EXPECT_EQ(scriptRemaining(), 0u);
}

TEST_F(ChangeMessageTest, InTransitUnlessFromOrToUs) {
  struct Case {
    NetAddress orig, dest;
    uint16_t before;
    bool inTransit;
  } cases[] = {
      {{2, 280, 5, 0}, {2, 280, 6, 0}, 0, true},
      {{2, 280, 5, 0}, {2, 280, 1, 0}, kAttrInTransit, false},  // to us
      {{2, 280, 1, 0}, {2, 280, 6, 0}, kAttrInTransit, false},  // from us
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(formatAddress(c.orig) + " -> " + formatAddress(c.dest));
    SetUp();
    MsgHeader h = header("Subject");
    h.origAddr = c.orig;
    h.destAddr = h.routeTo = c.dest;
    h.attributes = c.before;
    put(net_, h, {"Hi"});
    scriptText(kSave);
    EXPECT_TRUE(ChangeMessage(readerState, net_, 5));
    const uint16_t attr = wordAt(fileNow(), kOffAttribute);
    EXPECT_EQ((attr & kAttrInTransit) != 0, c.inTransit);
    EXPECT_NE(attr & kAttrLocal, 0);
    TearDown();
  }
}

TEST_F(ChangeMessageTest, RefusedUnlessTheFileIsReadWhole) {
  struct Case {
    const char* what;
    std::function<void()> damage;  // after the message was shown
    const char* shown;
    bool fileStays;
  } cases[] = {
      {"missing", [&] { removeMessage(net_, 5); }, "File not found", false},
      {"shorter than a header", [&] { writeRaw(net_, "5.msg", std::string(100, 'x')); },
       "Disk read error", true},
      {"header only", [&] { writeRaw(net_, "5.msg", std::string(kStoredHeaderSize - 1, 'y')); },
       "Disk read error", true},
      {"longer than the buffer",
       [&] { writeRaw(net_, "5.msg", messageFileBytes(header("Long"), numberedLines(400))); },
       "Message too long to change", true},
      {"one line too long",
       [&] { writeRaw(net_, "5.msg", messageFileBytes(header("Long"), numberedLines(301))); },
       "Message too long to change", true},
      {"a last line cut by the limit",
       [&] {
         Lines lines = numberedLines(299);
         lines.push_back(std::string(100, 'w'));  // lines 300 and 301 for its rest
         writeRaw(net_, "5.msg", messageFileBytes(header("Long"), lines));
       },
       "Message too long to change", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    put({"Hi"});
    c.damage();
    const std::string before = fileNow();
    clearScript();
    runUntilKeysRunOut([&] { ChangeMessage(readerState, net_, 5); });
    const std::string screen = screenDump();
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    EXPECT_EQ(screen.find("OK/Save"), std::string::npos) << "the menu was offered";

    SetUp();
    put({"Hi"});
    c.damage();
    scriptText("<Enter><Up><Enter>");
    EXPECT_FALSE(ChangeMessage(readerState, net_, 5));
    EXPECT_EQ(scriptRemaining(), 2u) << "more than the one answer was taken";
    EXPECT_EQ(std::filesystem::exists(file(net_)), c.fileStays);
    if (c.fileStays) {
      EXPECT_EQ(fileNow(), before);
    }
    EXPECT_FALSE(areaAt(net_)->written);
    EXPECT_EQ(openWindowCount(), 0);
    TearDown();
  }
}

TEST_F(ChangeMessageTest, AMessageThatFillsTheBufferIsChanged) {
  // Up to 300 lines are read whole, the closing NUL after them included.
  for (int n : {297, 300}) {
    SCOPED_TRACE(n);
    put(numberedLines(n));
    scriptText(kSave);
    EXPECT_TRUE(ChangeMessage(readerState, net_, 5));
    EXPECT_EQ(bodyOf(fileNow()), bodyBytes(numberedLines(n)));
  }
}

TEST_F(ChangeMessageTest, TheTextDecryptedOnScreenIsNeverSaved) {
  const Lines plain{"Meet me at noon", "under the clock"};
  clearMsgLines(readerState.shown.text);
  readerState.shown.text.lines[1] = plain[0];
  readerState.shown.text.lines[2] = plain[1];
  setPassword("Secret");
  ASSERT_TRUE(encryptLines(readerState.shown.text, 1, 2));
  Lines stored;
  for (int i = 1; i <= lastLine(readerState.shown.text); ++i) stored.push_back(readerState.shown.text.lines[static_cast<size_t>(i)]);
  put(stored);
  resetCipherState();
  ASSERT_EQ(readMessage(net_, 5, readerState.shown), ReadResult::ok);
  scriptText("Secret<Enter>");
  decryptMessageCommand(readerState);  // Alt-F1: the reader now shows the plain text
  ASSERT_EQ(readerState.shown.text.lines[1], plain[0]);

  scriptText(kSave);
  EXPECT_TRUE(ChangeMessage(readerState, net_, 5));
  EXPECT_EQ(bodyOf(fileNow()), bodyBytes(stored));
}

TEST_F(ChangeMessageTest, FieldsFlagsAndBodyAreSaved) {
  put({"Hello"});
  // Subject, Crash in the flags, the sender's name (no user list: as typed), a word in the body.
  scriptText(
      "<F6><CtrlBackspace>New subject<Enter>"
      "<F7><F2><Enter>"
      "<F2><CtrlBackspace>Carol<Enter>"
      "<F4><CtrlBackspace>Dave<Enter>"
      "<F1>Well <Esc>Q"
      "<Enter>");
  EXPECT_TRUE(ChangeMessage(readerState, net_, 5));
  EXPECT_EQ(scriptRemaining(), 0u);
  const std::string now = fileNow();
  EXPECT_EQ(now.substr(kOffSubject, 12), std::string("New subject") + '\0');
  EXPECT_EQ(now.substr(kOffFromUserName, 6), std::string("Carol") + '\0');
  EXPECT_EQ(now.substr(kOffToUserName, 5), std::string("Dave") + '\0');
  EXPECT_NE(wordAt(now, kOffAttribute) & kAttrCrash, 0);
  EXPECT_EQ(bodyOf(now), bodyBytes({"Well Hello"}));
}

TEST_F(ChangeMessageTest, AbortAndEscChangeNothing) {
  for (const char* keys : {"<F6><CtrlBackspace>Other<Enter><Down><Enter>",  // Abort
                           "<F6><CtrlBackspace>Other<Enter><Esc>",
                           "<F1>Text <Esc>Q<MouseRightButton>",
                           "<Enter>"}) {  // the menu opens on Abort
    SCOPED_TRACE(keys);
    SetUp();
    const std::string before = put({"Hello"});
    scriptText(keys);
    EXPECT_FALSE(ChangeMessage(readerState, net_, 5));
    EXPECT_EQ(scriptRemaining(), 0u);
    EXPECT_EQ(fileNow(), before);
    EXPECT_FALSE(areaAt(net_)->written);
    EXPECT_EQ(openWindowCount(), 0);
    TearDown();
  }
}

TEST_F(ChangeMessageTest, ABodyGrownTooLongForTheAddressLinesGoesBackToTheMenu) {
  // 294 lines of text and three address lines below them; the editor adds four lines at the
  // top, so the text and the address lines would need 301.
  Lines body = numberedLines(294);
  for (const char* k : {"\x01INTL 1:100/200 2:280/5", "\x01" "FMPT 1", "\x01TOPT 3"}) body.push_back(k);
  const std::string before = put(body);
  const std::string grow = "<F1><Enter><Enter><Enter><Enter><Esc>Q";
  scriptText(grow + "<Enter>");
  runUntilKeysRunOut([&] { ChangeMessage(readerState, net_, 5); });
  EXPECT_NE(screenDump().find("Message too long to change"), std::string::npos);

  // Ok, and the menu is back: Esc leaves the file as it was.
  SetUp();
  put(body);
  scriptText(grow + "<Enter><Enter><Esc>");
  EXPECT_FALSE(ChangeMessage(readerState, net_, 5));
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(fileNow(), before);

  // One line taken away again: 300 lines fit.
  SetUp();
  put(body);
  scriptText(grow + "<Enter><Enter><F1><Ctrl-Y><Esc>Q<Enter>");
  EXPECT_TRUE(ChangeMessage(readerState, net_, 5));
  EXPECT_EQ(scriptRemaining(), 0u);
  Lines expected{"\x01TOPT 3", "\x01" "FMPT 1", "\x01INTL 1:100/200 2:280/5", "", "", ""};
  for (const std::string& l : numberedLines(294)) expected.push_back(l);
  EXPECT_EQ(bodyOf(fileNow()), bodyBytes(expected));
}

// Removes message 5 of the test area from inside a field (the help key of LineInput).
std::filesystem::path gRemoveOnHelp;
void removeOnHelp() { std::filesystem::remove(gRemoveOnHelp); }

TEST_F(ChangeMessageTest, AMessageGoneWhileItWasEditedIsNotWrittenAgain) {
  // A mailer sends a kill-sent message and removes it while the subject is being typed.
  put({"Hello"});
  gRemoveOnHelp = file(net_);
  setHelpHook(removeOnHelp);
  scriptText("<F6><CtrlBackspace>Other<Ctrl-F1><Enter><Enter>");
  runUntilKeysRunOut([&] { ChangeMessage(readerState, net_, 5); });
  const std::string screen = screenDump();
  EXPECT_NE(screen.find("DOS ERROR"), std::string::npos) << screen;
  EXPECT_NE(screen.find("File not found"), std::string::npos) << screen;

  SetUp();
  put({"Hello"});
  gRemoveOnHelp = file(net_);
  setHelpHook(removeOnHelp);
  scriptText("<F6><CtrlBackspace>Other<Ctrl-F1><Enter><Enter><Enter>");
  EXPECT_FALSE(ChangeMessage(readerState, net_, 5));
  setHelpHook(nullptr);
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_FALSE(std::filesystem::exists(file(net_)));
  EXPECT_FALSE(areaAt(net_)->written);
}

// A changed text that cannot be written (the file became read-only) is kept in the recovery
// file, and a box names it; a change of the header alone keeps nothing.
TEST_F(ChangeMessageTest, AnEditedTextThatCannotBeWrittenIsKeptInTheRecoveryFile) {
  const std::filesystem::path prog = root / "prog";
  const std::filesystem::path rec = prog / "KAVEL.REC";
  std::filesystem::create_directories(prog);
  platformOverrides.recoveryDir = prog.string();
  const auto readOnly = [&] {
    std::filesystem::permissions(file(net_), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
  };
  put({"Hello"});
  readOnly();
  scriptText("<F6>x<Enter><Enter><Enter>");
  EXPECT_FALSE(ChangeMessage(readerState, net_, 5));
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_FALSE(std::filesystem::exists(rec));

  put({"Hello"});
  readOnly();
  scriptText("<F1>Well <Esc>Q<Enter><Enter>");
  runUntilKeysRunOut([&] { ChangeMessage(readerState, net_, 5); });
  const std::string screen = screenDump();
  for (const std::string& l : pathDialogLines(rec.string()))  // the path, as the box breaks it
    EXPECT_NE(screen.find(l), std::string::npos) << screen;
  EXPECT_NE(readBytes(rec).find("\nWell Hello\n"), std::string::npos);
  resetRecoveryState();
}

TEST_F(ChangeMessageTest, CommandReadsTheMessageAfreshWhateverHappened) {
  put({"Hello"});
  readerState.lastShown = 5;
  scriptText("<Esc>");
  changeMessageCommand(readerState);
  EXPECT_TRUE(readerState.reloadMsg);
  EXPECT_EQ(readerState.lastShown, 0);

  // An empty area: nothing is shown, no key is taken.
  AreaPos empty = addTestArea("Empty", kAreaNetmail);
  enter(empty, 0);
  readerState.reloadMsg = false;
  scriptText("<Up><Enter>");
  changeMessageCommand(readerState);
  EXPECT_EQ(scriptRemaining(), 2u);
  EXPECT_FALSE(readerState.reloadMsg);
  // Even named by number: the message still in memory is never saved into it.
  EXPECT_FALSE(ChangeMessage(readerState, empty, 5));
  EXPECT_EQ(scriptRemaining(), 2u);
  EXPECT_TRUE(dirNames(areaDir(empty)).empty());
}

TEST_F(ChangeMessageTest, MenuRowsKeysAndWhereTheBarStarts) {
  struct Case {
    int start;
    const char* keys;
    KeyCode result;
    int rowAfter;
  } cases[] = {
      {9, "<Enter>", kEsc, 8},  // Abort chosen
      {9, "<Up><Enter>", kEnter, 8},
      {9, "<Down><Enter>", kF1, 8},  // wraps to the first row
      {1, "<Up><Enter>", kEsc, 8},   // and back
      {1, "<MouseDown><MouseDown><MouseLeftButton>", kF3, 8},
      {3, "<MouseUp><Enter>", kF2, 8},
      {9, "<F5>", kF5, 8},
      {9, "<F7>", kF7, 8},
      {9, "<Esc>", kEsc, 9},
      {2, "<Down><Down><Esc>", kEsc, 4},
      {9, "<MouseRightButton>", kEsc, 9},
      {9, "<F8><F9>x<F1>", kF1, 8},  // other keys are ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    resetUiState();
    headlessStart();
    int row = c.start;
    scriptText(c.keys);
    EXPECT_EQ(ChangeMessageMenu(row), c.result);
    EXPECT_EQ(row, c.rowAfter);
    EXPECT_EQ(scriptRemaining(), 0u);
    EXPECT_EQ(openWindowCount(), 0);
  }
}

TEST_F(ChangeMessageTest, MenuScreen) {
  int row = 9;
  runUntilKeysRunOut([&] { ChangeMessageMenu(row); });
  EXPECT_EQ(textAt(62, 6, 16), " Change Message ");
  const char* labels[] = {"Message Body F1", "From Name    F2", "From Node    F3",
                          "To Name      F4", "To Node      F5", "Subject      F6",
                          "Status       F7", "    OK/Save    ", "     Abort     "};
  for (int i = 1; i <= 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(textAt(62, 6 + i, 17), std::string(" ") + labels[i - 1] + " ");
    const bool current = i == 9;
    EXPECT_EQ(attrForeground(attrAt(63, 6 + i)),
              colorSlot(current ? kSlotSelectedText : kSlotHeading) & 15);
    EXPECT_EQ(attrBackground(attrAt(63, 6 + i)),
              colorSlot(current ? kSlotSelectedBack : kSlotWindowBack) & 7);
  }
  EXPECT_EQ(charAt(60, 6), 0xDA);  // single frame from column 60 to 80, rows 6 to 16
  EXPECT_EQ(charAt(80, 16), 0xD9);
}

}  // namespace
}  // namespace kavel::testing
