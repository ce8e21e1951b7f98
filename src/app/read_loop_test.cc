#include "app/commands.h"
#include "reader/read_loop.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "msgbase/msgfile.h"
#include "reader/reader_screen.h"
#include "reader/reader_testing.h"
#include "core/config.h"
#include "ui/colors.h"
#include "platform/text.h"
#include "ui/headless.h"
#include "ui/screen.h"
#include "core/header.h"

namespace kavel {
namespace {

using testing::bodyRow;
using testing::shownNumber;

std::function<void()> gAfterRead;
void callAfterRead() {
  if (gAfterRead) gAfterRead();
}

class ReadLoopTest : public testing::ReaderFixture {
 protected:
  AreaPos net;

  void SetUp() override {
    ReaderFixture::SetUp();
    net = addTestArea("netmail", kAreaNetmail);
    config.netmailArea = net;  // the area the loop starts in
  }
  void TearDown() override {
    setAfterReadHook(nullptr);
    gAfterRead = nullptr;
    ReaderFixture::TearDown();
  }
  // Runs action after each message file that is read successfully (between the keys).
  void afterRead(std::function<void()> action) {
    gAfterRead = std::move(action);
    setAfterReadHook(callAfterRead);
  }

  // Runs the loop over a key script that ends it.
  void run(std::string_view keys) {
    DrawFrame();  // as the screen take-over does before the loop starts
    scriptText(keys);
    ReadLoop(readerState, readerCommands());
    EXPECT_EQ(scriptRemaining(), 0u) << "keys left over: the loop ended too early";
  }
  // Runs the loop until its keys run out; the screen then shows what waits for the next key.
  void runUntilKeysRunOut(std::string_view keys) {
    DrawFrame();
    scriptText(keys);
    EXPECT_THROW(ReadLoop(readerState, readerCommands()), ScriptExhausted);
  }
  bool screenShows(std::string_view text) { return screenDump().find(text) != std::string::npos; }
  // A message file that the scan lists but that cannot be opened.
  void writeDanglingMessage(uint16_t number) {
    std::filesystem::create_symlink(root / "nowhere", areaDir(net) / (std::to_string(number) + ".msg"));
  }
};

TEST_F(ReadLoopTest, EnteringAnAreaShowsTheLastReadMessageOrTheNextOneAbove) {
  struct Case {
    std::vector<uint16_t> present;
    uint16_t lastRead;
    std::string shown;
  };
  const Case cases[] = {
      {{8, 9, 12}, 10, "12"},     // the next one above the pointer
      {{8, 9, 10, 12}, 10, "10"},  // the pointer itself
      {{3, 4}, 9, "4"},            // nothing above it: the last one
      {{3, 4}, 0, "3"},            // no pointer: the first one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("last-read " + std::to_string(c.lastRead));
    TearDown();
    SetUp();
    writeMessages(net, c.present);
    setLastRead(net, c.lastRead);
    run("<Alt-X>");
    EXPECT_EQ(shownNumber(), c.shown);
    EXPECT_EQ(trimBlanks(textAt(11, 5, 20)), "Subject " + c.shown);
    EXPECT_EQ(lastReadFileValue(net), std::stoi(c.shown));
  }
}

TEST_F(ReadLoopTest, AStartNoticeIsShownOverTheFirstScreenOnce) {
  writeMessage(net, 1, {"The first message"});
  readerState.startNotice = {"Recovered text in", "/a/very/long/directory/name/of/an/area/KAVEL.REC"};
  runUntilKeysRunOut("");
  EXPECT_TRUE(screenShows("Recovered text in")) << screenDump();
  EXPECT_TRUE(screenShows("...g/directory/name/of/an/area/KAVEL.REC")) << screenDump();
  EXPECT_TRUE(screenShows("The first message")) << screenDump();
  while (openWindowCount() > 0) CloseWindow();
  // Ok closes it; it is not shown again.
  runUntilKeysRunOut("<Enter>");
  EXPECT_FALSE(screenShows("Recovered text in")) << screenDump();
}

TEST_F(ReadLoopTest, LeftRightHomeEndMoveOntoExistingMessages) {
  struct Case {
    const char* keys;
    std::string shown;
  };
  const Case cases[] = {
      {"<Right>", "9"},          {"<Right><Right>", "12"},
      {"<Right><Right><Left>", "9"},  {"<End>", "12"},
      {"<End><Home>", "8"},      {"<End><Left><Left><Left><Left>", "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TearDown();
    SetUp();
    writeMessages(net, {8, 9, 12});
    run(std::string(c.keys) + "<Alt-X>");
    EXPECT_EQ(shownNumber(), c.shown);
  }
}

TEST_F(ReadLoopTest, RightOnTheLastAndLeftOnTheFirstKeepTheMessageWithoutReloading) {
  struct Case {
    const char* keys;
    std::string shown;
  };
  // A reload would put the text back to its first line; the scrolled view shows it did not.
  const Case cases[] = {{"<End><PgDn><Right><Right>", "4"}, {"<PgDn><Left><Left>", "3"},
                        {"<End><PgDn><End>", "4"}, {"<PgDn><Home>", "3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TearDown();
    SetUp();
    writeMessage(net, 3, numberedLines(40));
    writeMessage(net, 4, numberedLines(40));
    run(std::string(c.keys) + "<Alt-X>");
    EXPECT_EQ(shownNumber(), c.shown);
    EXPECT_EQ(bodyRow(7), "Line 12");
  }
}

TEST_F(ReadLoopTest, MissingMessageAsksToReScanOrCancel) {
  writeMessage(net, 5);
  writeDanglingMessage(7);
  writeMessage(net, 9);
  setLastRead(net, 5);

  runUntilKeysRunOut("<Right>");
  EXPECT_TRUE(screenShows("Wanted Message [#7] is missing."));
  EXPECT_TRUE(screenShows(" Re-Scan  ")) << screenDump();
  EXPECT_TRUE(screenShows("  Cancel  "));
}

TEST_F(ReadLoopTest, ReScanSavesThePointerRescansAndComesBackToTheSameNumber) {
  writeMessage(net, 5);
  writeDanglingMessage(7);
  setLastRead(net, 5);
  // Re-Scan re-enters the area: the pointer (7) is written, the area scanned again, and the
  // same number is wanted once more, so the question comes back.
  runUntilKeysRunOut("<Right><Enter>");
  EXPECT_EQ(lastReadFileValue(net), 7);
  EXPECT_TRUE(screenShows("Wanted Message [#7] is missing."));
  EXPECT_EQ(readerState.currentMsg, 7);
}

TEST_F(ReadLoopTest, ReScanAfterTheFileWasRemovedGoesToTheNextExistingMessage) {
  writeMessages(net, {5, 7, 9});
  setLastRead(net, 5);
  // The tosser removes 7 after the scan listed it, while 5 is being read.
  afterRead([this] { std::filesystem::remove(areaDir(net) / "7.msg"); });
  run("<Right><Enter><Alt-X>");
  // Had the pointer (7) not been saved before the rescan, the area would reopen on 5.
  EXPECT_EQ(shownNumber(), "9");
  EXPECT_EQ(lastReadFileValue(net), 9);
}

TEST_F(ReadLoopTest, MissingMessageAnswers) {
  struct Case {
    const char* answer;
    std::string firstLine;
  };
  const Case cases[] = {{"c", "Error: Missing Message"}, {"<Right><Enter>", "Error: Missing Message"},
                        {"<Esc>", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    TearDown();
    SetUp();
    writeMessage(net, 5);
    writeDanglingMessage(7);
    setLastRead(net, 5);
    run(std::string("<Right>") + c.answer + "<Alt-X>");
    EXPECT_EQ(bodyRow(7), c.firstLine);
    EXPECT_EQ(bodyRow(8), "");
    EXPECT_EQ(shownNumber(), "7");
    EXPECT_EQ(trimBlanks(textAt(11, 3, 36)), "") << "the header panel shows an empty header";
    EXPECT_EQ(lastReadFileValue(net), 7);
  }
}

TEST_F(ReadLoopTest, ALinkOfAnotherUserIsNotFollowedAndSaysFileAccessDenied) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  auto plant = [this] {
    writeMessage(net, 5);
    writeMessage(net, 9, header("Secret"), {"not to be shown"});
    const std::string link = (areaDir(net) / "7.msg").string();
    ASSERT_EQ(::symlink("9.msg", link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    setLastRead(net, 5);
  };
  plant();
  runUntilKeysRunOut("<Right>");
  EXPECT_TRUE(screenShows("DOS ERROR"));
  EXPECT_TRUE(screenShows("File access denied"));
  TearDown();
  SetUp();
  plant();
  run("<Right><Enter><Alt-X>");
  EXPECT_EQ(shownNumber(), "7");
  EXPECT_EQ(bodyRow(7), "Error: File access denied");
  EXPECT_FALSE(screenShows("Secret"));
}

TEST_F(ReadLoopTest, ShortHeaderShowsItsErrorLine) {
  writeMessage(net, 5);
  writeRaw(net, "6.msg", std::string(100, 'x'));
  setLastRead(net, 5);
  run("<Right><Alt-X>");
  EXPECT_EQ(shownNumber(), "6");
  EXPECT_EQ(bodyRow(7), "Error: Short Message Head");
  EXPECT_EQ(bodyRow(8), "");
  EXPECT_EQ(trimBlanks(textAt(11, 3, 36)), "");
  EXPECT_EQ(trimBlanks(textAt(11, 5, 49)), "");
  EXPECT_EQ(lastReadFileValue(net), 6);
}

TEST_F(ReadLoopTest, ScrollKeysMoveTheText) {
  struct Case {
    const char* keys;
    const char* row7;
  };
  const Case cases[] = {
      {"", "Line 1"},
      {"<PgDn>", "Line 12"},
      {"<PgDn><PgDn>", "Line 23"},
      {"<PgDn><PgUp>", "Line 1"},
      {"<Down><Down>", "Line 3"},
      {"<Down><Up>", "Line 1"},
      {"<Up><PgUp>", "Line 1"},
      {"<MouseDown>", "Line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TearDown();
    SetUp();
    writeMessage(net, 1, numberedLines(60));
    run(std::string(c.keys) + "<Alt-X>");
    EXPECT_EQ(bodyRow(7), c.row7);
    if (std::string_view(c.keys).empty()) {
      // With 25 rows the body shows 18 lines, rows 7 to 24.
      EXPECT_EQ(bodyRow(24), "Line 18");
      EXPECT_EQ(textAt(2, 25, 5), "Node:");
    }
  }
}

TEST_F(ReadLoopTest, KludgeLinesAreHiddenFromTheTopAndShownByCtrlF4) {
  writeMessage(net, 1,
               {"\x01MSGID: 2:280/5 12345678", "\x01PID: Test", "\x01TZUTC: 0100", "First text",
                "Second text", "\x01Via 2:280/1", "Third text"});
  run("<Up><Alt-X>");
  EXPECT_EQ(bodyRow(7), "First text") << "Up must not reveal the hidden lines";
  EXPECT_EQ(bodyRow(8), "Second text");
  EXPECT_EQ(bodyRow(9), "Third text");
  EXPECT_EQ(readerState.topLine, 4);

  run("<Ctrl-F4><Alt-X>");
  EXPECT_EQ(bodyRow(7), "\x01MSGID: 2:280/5 12345678");
  EXPECT_EQ(attrAt(1, 7), makeAttr(colorSlot(13), colorSlot(14)));
  EXPECT_EQ(attrAt(1, 10), makeAttr(colorSlot(10), colorSlot(12)));
  EXPECT_EQ(bodyRow(12), "\x01Via 2:280/1");
  EXPECT_TRUE(config.showKludges);

  // The toggle sticks: the next run starts with them shown; Ctrl-F4 hides them again.
  run("<Ctrl-F4><Alt-X>");
  EXPECT_EQ(bodyRow(7), "First text");
}

TEST_F(ReadLoopTest, TopLineStopsWhereTheLastBodyRowShowsLine300) {
  writeMessage(net, 1, numberedLines(300));
  std::string keys;
  for (int i = 0; i < 30; ++i) keys += "<PgDn>";
  run(keys + "<Down><Alt-X>");
  EXPECT_EQ(readerState.topLine, 283);
  EXPECT_EQ(bodyRow(7), "Line 283");
  EXPECT_EQ(bodyRow(24), "Line 300");
}

TEST_F(ReadLoopTest, CommandsMenuShowsItsRowsAndKeepsItsRow) {
  writeMessages(net, {1, 2});
  runUntilKeysRunOut("<F1>");
  EXPECT_EQ(textAt(57, 6, 18), "Available Commands");
  EXPECT_EQ(textAt(53, 7, 25), " Help System      CtrlF1 ");
  EXPECT_EQ(attrAt(53, 7), makeAttr(colorSlot(8), colorSlot(9)));
  EXPECT_EQ(textAt(53, 10, 25), " ------ Movement ------- ");
  EXPECT_EQ(attrAt(53, 10), makeAttr(colorSlot(4), colorSlot(5)));
  // 25 rows: V = 16, window rows 6 to 24, 17 rows of commands.
  EXPECT_EQ(textAt(53, 23, 25), std::string(readerCommands()[16].label));
  EXPECT_EQ(charAt(52, 24), 0xC0);

  // Down three times passes the separator; the bar stays there for the next opening.
  TearDown();
  SetUp();
  writeMessages(net, {1, 2});
  runUntilKeysRunOut("<F1><Down><Down><Down><Esc><F1>");
  EXPECT_EQ(textAt(53, 11, 25), " Next Msg       RightArr ");
  EXPECT_EQ(attrAt(53, 11), makeAttr(colorSlot(8), colorSlot(9)));
  EXPECT_EQ(readerState.menuItem, 5);
}

TEST_F(ReadLoopTest, CommandsMenuRunsTheChosenCommand) {
  struct Case {
    const char* keys;
    std::string shown;
  };
  const Case cases[] = {
      {"<F1><Down><Down><Down><Enter>", "2"},  // the Next Msg row
      {"<F1><End>", "3"},                      // a command's key inside the menu runs it
      {"<MouseLeftButton><Right>", "2"},       // the left button opens the menu too
      {"<F1><Esc>", "1"},
      {"<F1>L<Enter>", "3"},                   // L: the first row with that letter, Last Msg
      {"<F1>L<Enter><F1><Home>", "1"},         // own key at once, the bar stays on Last Msg
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TearDown();
    SetUp();
    writeMessages(net, {1, 2, 3});
    run(std::string(c.keys) + "<Alt-X>");
    EXPECT_EQ(shownNumber(), c.shown);
  }
}

TEST_F(ReadLoopTest, CommandsMenuPagesByTenStopsAtTheEndsAndStepsOffSeparators) {
  struct Case {
    const char* keys;  // inside the menu, before it is left with Esc
    int row;
  };
  const Case cases[] = {
      {"<PgDn>", 11},
      {"<PgDn><PgDn><PgDn><PgDn><PgDn>", 47},  // 41 + 10 passes the end: the last row
      {"<PgDn><PgDn><PgDn><PgDn><PgDn><PgUp>", 37},
      {"<PgUp>", 1},
      {"<Down><Down><Down><Down><Down><Down><Down><PgDn>", 20},  // 9 + 10 is a separator: one more down
      {"<PgDn><Down><Down><Down><PgUp>", 3},                // 14 - 10 is a separator: one more up
      {"<Up>", 1},
      {"<Down><Down><Down><Up>", 3},                        // up from 5 passes the separator at 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TearDown();
    SetUp();
    writeMessages(net, {1, 2});
    run(std::string("<F1>") + c.keys + "<Esc><Alt-X>");
    EXPECT_EQ(readerState.menuItem, c.row);
    EXPECT_EQ(shownNumber(), "1") << "paging inside the menu runs no command";
  }
}

TEST_F(ReadLoopTest, CommandsMenuFillsATallScreen) {
  headlessStart(50, 50);
  writeMessages(net, {1, 2});
  runUntilKeysRunOut("<F1>");
  // 50 rows: V = 41, window rows 6 to 49, 42 rows of commands.
  EXPECT_EQ(textAt(53, 48, 25), std::string(readerCommands()[41].label));
  EXPECT_EQ(charAt(52, 49), 0xC0);
  EXPECT_EQ(charAt(80, 49), 0xD9);
  EXPECT_EQ(textAt(2, 50, 5), "Node:") << "the bottom bar stays visible";
}

TEST_F(ReadLoopTest, MenuKeysToggleKludgesAndQuit) {
  writeMessage(net, 1, {"\x01PID: x", "Body"});
  run("<F1><Ctrl-F4><Alt-X>");
  EXPECT_EQ(bodyRow(7), "\x01PID: x");
  // Q jumps to the Quit row; Enter quits without a question.
  run("<F1>q<Enter>");
  EXPECT_EQ(readerState.menuItem, 2);
}

TEST_F(ReadLoopTest, EscAsksBeforeQuitting) {
  writeMessages(net, {1, 2, 3});
  runUntilKeysRunOut("<Esc>");
  EXPECT_TRUE(screenShows("Quit KAVEL?"));
  EXPECT_TRUE(screenShows("   Yes    "));

  TearDown();
  SetUp();
  writeMessages(net, {1, 2, 3});
  // No, Esc and the right button keep the loop running; the next keys still act.
  run("<Esc>n<Right><Esc><Esc><Right><Esc><MouseRightButton><Esc>y");
  EXPECT_EQ(shownNumber(), "3");
  EXPECT_EQ(lastReadFileValue(net), 3);
}

TEST_F(ReadLoopTest, QuitWritesTheLastReadPointerOfTheMessageReadLast) {
  struct Case {
    const char* keys;
    int stored;
  };
  const Case cases[] = {
      {"<Alt-X>", 3}, {"<End><Alt-X>", 12}, {"<End><Home><Alt-X>", 3},  // backwards moves it back
      {"<End><Esc>y", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TearDown();
    SetUp();
    writeMessages(net, {3, 8, 12});
    run(c.keys);
    EXPECT_EQ(lastReadFileValue(net), c.stored);
  }
}

TEST_F(ReadLoopTest, EmptyAreaShowsItsTextAndIgnoresMessageCommands) {
  // Digits and F6 would open a prompt that swallows the following keys.
  run("<Home><End>5<F6><Alt-F6><Right><Left><Alt-X>");
  EXPECT_EQ(textAt(28, 10, 24), " No Messages in area !! ");
  EXPECT_EQ(shownNumber(), "");
  EXPECT_EQ(readerState.currentMsg, 0);
  EXPECT_EQ(lastReadFileValue(net), 0);
}

TEST_F(ReadLoopTest, CountersAndAreaLineFollowTheReading) {
  writeMessages(net, {3, 8, 12});
  setLastRead(net, 3);
  run("<Right><Alt-X>");
  EXPECT_EQ(trimBlanks(textAt(8, 1, 35)), "1 netmail");
  EXPECT_EQ(trimBlanks(textAt(49, 1, 6)), "Matrix");
  EXPECT_EQ(trimBlanks(textAt(38, 6, 5)), "12");
  EXPECT_EQ(trimBlanks(textAt(51, 6, 5)), "3");
  EXPECT_EQ(trimBlanks(textAt(65, 6, 5)), "1") << "8 was read, 12 is still unread";
  EXPECT_EQ(trimBlanks(textAt(2, 6, 30)), "Normal Read Mode");
}

TEST_F(ReadLoopTest, ChangingAreaSavesThePointerOfTheAreaLeft) {
  AreaPos echo = addTestArea("echo", kAreaEcho);
  writeMessages(net, {1, 2});
  writeMessage(echo, 5);
  writeMessage(echo, 6);
  setLastRead(echo, 5);
  run("<Right><F5><Down><Enter><Alt-X>");
  EXPECT_EQ(readerState.currentArea, echo);
  EXPECT_EQ(lastReadFileValue(net), 2);
  EXPECT_EQ(shownNumber(), "5");
  EXPECT_EQ(lastReadFileValue(echo), 5);
}

TEST_F(ReadLoopTest, ScanQuestionThisAreaRescansAndKeepsThePosition) {
  writeMessages(net, {1, 2, 3});
  run("<Right><Ctrl-F5>t<Alt-X>");
  EXPECT_EQ(shownNumber(), "2");
  EXPECT_EQ(lastReadFileValue(net), 2);
  // All Areas; the scan takes a waiting key after each area (Esc would stop it).
  run("<Right><Ctrl-F5>a<Esc><Alt-X>");
  EXPECT_EQ(shownNumber(), "3");
  EXPECT_EQ(lastReadFileValue(net), 3);
}

TEST_F(ReadLoopTest, AnAbnormalEndStillSavesTheReadingPosition) {
  writeMessages(net, {1, 2, 3});
  runUntilKeysRunOut("<Right><Right>");
  EXPECT_EQ(lastReadFileValue(net), 3);
  EXPECT_FALSE(readerState.running);
}

TEST_F(ReadLoopTest, EmergencySaveWritesThePointerOnlyWhileReading) {
  writeMessages(net, {1, 2, 3});
  saveReadingPosition(readerState);  // before the loop: nothing to save
  EXPECT_EQ(lastReadFileValue(net), -1);
  int storedDuringLoop = -2;
  int reads = 0;
  // While message 3 is read, the pointer in memory is still 2 (message 3 is marked read after).
  afterRead([&] {
    if (++reads == 3) {
      saveReadingPosition(readerState);
      storedDuringLoop = lastReadFileValue(net);
    }
  });
  run("<Right><Right><Alt-X>");
  EXPECT_EQ(storedDuringLoop, 2);
  removeLastReadFile(net);
  saveReadingPosition(readerState);  // after the loop: it already wrote its pointer; nothing more
  EXPECT_EQ(lastReadFileValue(net), -1);
}

}  // namespace
}  // namespace kavel
