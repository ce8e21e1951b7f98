// The reader commands as the read loop runs them from the program's command table: moving
// between areas and along reply chains, marks, Goto and the message list, keys in and the screen
// and the position out.
#include "app/commands.h"

#include <string>

#include "core/area_table.h"
#include "core/config.h"
#include "platform/text.h"
#include "reader/marking.h"
#include "reader/read_loop.h"
#include "reader/reader_state.h"
#include "reader/reader_testing.h"
#include "ui/headless.h"
#include "ui/keys.h"

namespace kavel::testing {
namespace {

// The commands as the read loop runs them: keys in, the screen and the position out.
class NavLoopTest : public ReaderFixture {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    net_ = addTestArea("Netmail");
    echo_ = addTestArea("Chat", kAreaEcho, -1, "CHAT");
    config.netmailArea = net_;
  }
  // Runs the loop until the script runs out while it waits for the next key.
  void runLoop(const char* keys) {
    scriptText(keys);
    runUntilKeysRunOut([] { ReadLoop(readerState, readerCommands()); });
  }
  // Another run from the start, in the netmail area on `lastRead` (a run that ends by running
  // out of keys saves its position on the way out, as a hang-up would).
  void rerun(uint16_t lastRead, const char* keys) {
    resetUiState();
    readerState = ReaderState{};
    setLastRead(net_, lastRead);
    runLoop(keys);
  }
  static std::string areaShown() { return trimBlanks(textAt(8, 1, 35)); }
  AreaPos net_, echo_;
};

TEST_F(NavLoopTest, ChangeAreaWithF5) {
  writeMessages(net_, {1, 2});
  writeMessages(echo_, {4, 5});
  setLastRead(echo_, 4);
  runLoop("<F5><Down><Enter>");
  EXPECT_EQ(readerState.currentArea, echo_);
  EXPECT_EQ(areaShown(), "2 Chat");
  EXPECT_EQ(shownNumber(), "4");

  rerun(1, "<F5><Down><Esc>");  // Esc: the loop stays in its area
  EXPECT_EQ(readerState.currentArea, net_);
}

TEST_F(NavLoopTest, FollowAThreadWithF8AndBackWithF7) {
  MsgHeader first = header("Subject");
  first.nextReply = 3;
  MsgHeader reply = header("Subject");
  reply.replyTo = 1;
  reply.nextReply = 4;  // killed
  writeMessage(net_, 1, first, {"Text"});
  writeMessage(net_, 2);
  writeMessage(net_, 3, reply, {"Text"});
  writeMessage(net_, 5);
  setLastRead(net_, 1);
  runLoop("<F8>");
  EXPECT_EQ(shownNumber(), "3");
  rerun(1, "<F8><F8>");  // onto the killed reply: the next one up
  EXPECT_EQ(shownNumber(), "5");
  rerun(1, "<F8><Ctrl-Left>");
  EXPECT_EQ(shownNumber(), "1");
  EXPECT_EQ(readerState.direction, Direction::backward);
}

TEST_F(NavLoopTest, MarkTwoAndVisitThemWithCtrlF7) {
  writeMessageRange(net_, 1, 5);
  setLastRead(net_, 1);
  runLoop("<F9><Right><Right><F9><Right>");
  EXPECT_EQ(shownNumber(), "4");
  EXPECT_EQ(textAt(41, 2, 8), "        ");
  EXPECT_EQ(trimBlanks(textAt(76, 6, 5)), "2");  // Mark: counter
  rerun(1, "<F9><Right><Right><F9><Right><Ctrl-F7>");
  EXPECT_EQ(shownNumber(), "1");
  EXPECT_EQ(textAt(41, 2, 8), "*MARKED*");
  rerun(1, "<F9><Right><Right><F9><Right><Ctrl-F7><Ctrl-F7>");
  EXPECT_EQ(shownNumber(), "3");
  rerun(1, "<F9><Right><Right><F9><Right><Ctrl-F7><Ctrl-F7><F9><Ctrl-F7><Ctrl-F7>");
  EXPECT_EQ(shownNumber(), "1");  // 3 unmarked: only 1 is left, and it stays
  EXPECT_EQ(trimBlanks(textAt(76, 6, 5)), "1");
}

TEST_F(NavLoopTest, GroupMarkFromTheLoopUpdatesTheCounter) {
  writeMessageRange(net_, 1, 5);
  setLastRead(net_, 2);
  runLoop("<Ctrl-F9>I<CtrlBackspace>2<Enter><CtrlBackspace>4<Enter>");
  EXPECT_EQ(trimBlanks(textAt(76, 6, 5)), "3");
  EXPECT_EQ(textAt(41, 2, 8), "*MARKED*");  // message 2 is on screen
}

TEST_F(NavLoopTest, NextUnreadGoesOnIntoTheNextArea) {
  writeMessages(net_, {1, 2});
  setLastRead(net_, 2);
  writeMessages(echo_, {1, 2, 3});
  setLastRead(echo_, 1);
  runLoop("<Alt-F7><Enter>");  // no unread here: Yes, on to the next area
  EXPECT_EQ(readerState.currentArea, echo_);
  EXPECT_EQ(shownNumber(), "2");  // entered on its last-read 1, then Next UnRead at once
}

TEST_F(NavLoopTest, NextToSysopGoesOnIntoTheNextArea) {
  writeMessages(net_, {1, 2});
  setLastRead(net_, 1);
  writeMessages(echo_, {1, 2});
  writeMessage(echo_, 3, headerTo("Sysop", 280, 1), {"Text"});
  setLastRead(echo_, 1);
  runLoop("<Alt-F8><Enter>");
  EXPECT_EQ(readerState.currentArea, echo_);
  EXPECT_EQ(shownNumber(), "3");
}

TEST_F(NavLoopTest, GotoAndMessageListFromTheLoop) {
  writeMessageRange(net_, 1, 12);
  setLastRead(net_, 1);
  runLoop("1<Enter>");  // the digit opens the prompt with itself
  EXPECT_EQ(shownNumber(), "1");
  rerun(1, "1<Backspace>11<Enter>");
  EXPECT_EQ(shownNumber(), "11");
  rerun(1, "<F6>9<Enter>");
  EXPECT_EQ(shownNumber(), "9");
  rerun(1, "<Alt-F6><End>12<Enter>");
  EXPECT_EQ(shownNumber(), "12");
}

}  // namespace
}  // namespace kavel::testing
