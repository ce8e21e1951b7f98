#include "ui/help_viewer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "ui/colors.h"
#include "ui/headless.h"
#include "ui/line_input.h"
#include "ui/screen.h"
#include "support/test_support.h"
#include "platform/overrides.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;

HelpItem text(int column, int row, std::string s) {
  return {std::move(s), kHelpItemText, 0, static_cast<uint8_t>(column), static_cast<uint8_t>(row)};
}
HelpItem link(int column, int row, std::string s, int target) {
  return {std::move(s), kHelpItemLink, static_cast<uint8_t>(target), static_cast<uint8_t>(column),
          static_cast<uint8_t>(row)};
}
HelpItem turn(HelpItemKind kind, int target) { return {"", kind, static_cast<uint8_t>(target), 0, 0}; }

class HelpViewerTest : public ::testing::Test {
 protected:
  std::unique_ptr<testing::TempDir> tmp_;
  std::string dir_;

  void SetUp() override {
    headlessStart();
    resetHelpViewerState();
    tmp_ = std::make_unique<testing::TempDir>("kavel-helpviewer");
    dir_ = tmp_->path;
    // Something behind the window, so that what the viewer leaves behind shows.
    for (int r = 1; r <= ScreenRows(); ++r) WriteText(1, r, 7, 0, std::string(80, static_cast<char>('a' + r % 26)));
    behind_ = screenDump();
  }
  void TearDown() override {
    resetHelpViewerState();
    platformOverrides.helpPath.clear();
    setHelpHook(nullptr);
    fs::remove_all(dir_);
  }

  void install(const std::vector<HelpPage>& pages, const std::string& tail = "") {
    std::string bytes;
    for (const HelpPage& p : pages) bytes += encodeHelpPage(p);
    std::ofstream(dir_ + "KAVEL.HLP", std::ios::binary) << bytes << tail;
    platformOverrides.helpPath = dir_ + "KAVEL.HLP";
  }

  // Two pages: the index with two links and a PgDn to page 2; page 2 with a link back, a
  // link that closes the viewer and PgUp to page 1.
  void installTwoPages() {
    HelpPage index;
    index.title = "Index";
    index.items[0] = text(0, 0, "Welcome to the help.");
    index.items[1] = link(0, 2, "Keys", 2);
    index.items[2] = link(0, 3, "Nowhere", 9);  // past the end of the file
    index.items[3] = turn(kHelpItemPgDn, 2);
    HelpPage keys;
    keys.title = "Keys";
    keys.items[0] = text(2, 1, "Left and Right move.");
    keys.items[1] = link(0, 3, "Back", 1);
    keys.items[2] = link(10, 3, "Close", 0);
    keys.items[3] = turn(kHelpItemPgUp, 1);
    keys.items[4] = turn(kHelpItemPgDn, 7);  // ignored: beyond the file
    install({index, keys});
  }

  // Runs the viewer on keys; every key must be used and the screen must be as before.
  void run(std::string_view keys) {
    clearScript();
    scriptText(keys);
    ShowHelp();
    EXPECT_EQ(scriptRemaining(), 0u);
    EXPECT_EQ(openWindowCount(), 0);
    EXPECT_EQ(screenDump(), behind_);
  }

  // Runs the viewer until the script runs out and looks at the screen at that moment.
  void runUntilLastKey(std::string_view keys) {
    clearScript();
    scriptText(keys);
    EXPECT_THROW(ShowHelp(), ScriptExhausted);
  }

  // After a script ran out inside the viewer its window is still open.
  static void closeLeftWindows() {
    while (openWindowCount() > 0) CloseWindow();
  }
  static uint8_t attr(int fg, int bg) { return makeAttr(fg, bg); }
  std::string behind_;
};

TEST_F(HelpViewerTest, NoHelpFileOrNoWholePageDoesNothing) {
  platformOverrides.helpPath = dir_ + "KAVEL.HLP";  // not there
  run("");
  std::ofstream(dir_ + "KAVEL.HLP") << std::string(1020, 'x');
  run("");
  EXPECT_EQ(helpFilePath(), dir_ + "KAVEL.HLP");
  platformOverrides.helpPath = dir_ + "NONE.HLP";
  EXPECT_EQ(helpFilePath(), "");
}

TEST_F(HelpViewerTest, FirstPageAsDrawn) {
  installTwoPages();
  runUntilLastKey("");
  EXPECT_EQ(cellChar(15, 6), U'┌');
  EXPECT_EQ(cellChar(65, 22), U'┘');
  EXPECT_EQ(textAt(37, 6, 6), " Help ");
  EXPECT_EQ(textAt(38, 7, 5), "Index");
  EXPECT_EQ(textAt(18, 9, 20), "Welcome to the help.");
  EXPECT_EQ(attrAt(18, 9), attr(colorSlot(7), colorSlot(5)));
  // Links: a blank each side, one column left of their place; the first is selected.
  EXPECT_EQ(textAt(17, 11, 6), " Keys ");
  EXPECT_EQ(attrAt(17, 11), attr(colorSlot(8), colorSlot(9)));
  EXPECT_EQ(textAt(17, 12, 9), " Nowhere ");
  EXPECT_EQ(attrAt(20, 12), attr(colorSlot(6), colorSlot(5)));
  // PgDn on the bottom frame, plain frame where PgUp would stand.
  EXPECT_EQ(utf8At(53, 22, 10), "─────PgDn─");
  EXPECT_EQ(attrAt(58, 22), attr(colorSlot(4), colorSlot(5)));
  EXPECT_FALSE(CursorVisible());
}

TEST_F(HelpViewerTest, KeysOnTwoPages) {
  installTwoPages();
  struct Case {
    const char* keys;         // the script; the screen is looked at when it runs out
    int page;
    int selected;
    bool closed;              // the viewer ended before the script ran out
  } cases[] = {
      {"", 1, 2, false},
      {"<Down>", 1, 3, false},
      {"<Down><Down>", 1, 2, false},                 // wraps to the first link
      {"<Up>", 1, 3, false},                         // from the first to the last
      {"<Right><Left>", 1, 2, false},
      {"<Enter>", 2, 2, false},                      // Keys leads to page 2, its first link
      {"<PgDn>", 2, 2, false},
      {"<PgDn><PgUp>", 1, 2, false},
      {"<PgDn><PgDn>", 2, 2, false},                 // page 2's PgDn leads past the end
      {"<PgUp>", 1, 2, false},                       // page 1 has no PgUp
      {"<Enter><Enter>", 1, 2, false},               // Back
      {"<Enter><Down><Enter>", -1, 0, true},         // Close: target 0
      {"<Down><Enter>", -1, 0, true},                // Nowhere: target past the end
      {"<Esc>", -1, 0, true},
      {"<MouseDown><MouseLeftButton>", -1, 0, true},
      {"<MouseRightButton>", -1, 0, true},
      {"<F1><Ctrl-F1>xyz<Home>", 1, 2, false},       // other keys change nothing
      // The link selected on a page comes back with the page.
      {"<Down><PgDn><Down><PgUp>", 1, 3, false},
      {"<Down><PgDn><Down><PgUp><PgDn>", 2, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    resetHelpViewerState();
    platformOverrides.helpPath = dir_ + "KAVEL.HLP";
    clearScript();
    scriptText(c.keys);
    if (c.closed) {
      ShowHelp();
      EXPECT_EQ(scriptRemaining(), 0u);
      EXPECT_EQ(screenDump(), behind_);
      continue;
    }
    EXPECT_THROW(ShowHelp(), ScriptExhausted);
    EXPECT_EQ(helpViewerState.page, c.page);
    EXPECT_EQ(helpViewerState.selected, c.selected);
    // What is on the screen is that page, nothing of the other.
    const int row = c.page == 1 ? 9 : 10;
    EXPECT_EQ(textAt(c.page == 1 ? 18 : 20, row, 4), c.page == 1 ? "Welc" : "Left");
    EXPECT_EQ(textAt(18, c.page == 1 ? 10 : 9, 20), std::string(20, ' '));
    const int selectedColumn = c.page == 1 ? 17 : (c.selected == 2 ? 17 : 27);
    const int selectedRow = c.page == 1 ? 9 + 2 + (c.selected - 2) : 12;
    EXPECT_EQ(attrAt(selectedColumn + 1, selectedRow) & 0x7F, attr(colorSlot(8), colorSlot(9)));
    closeLeftWindows();
  }
}

TEST_F(HelpViewerTest, RememberedLinksLastOneShowing) {
  installTwoPages();
  run("<Down><Esc>");
  runUntilLastKey("");
  EXPECT_EQ(helpViewerState.selected, 2);
  closeLeftWindows();
}

TEST_F(HelpViewerTest, SecondPageAndTheLinkThatCloses) {
  installTwoPages();
  runUntilLastKey("<PgDn><Down>");
  EXPECT_EQ(textAt(38, 7, 5), "Keys ");   // the longer title of page 1 is gone
  EXPECT_EQ(textAt(20, 10, 20), "Left and Right move.");
  EXPECT_EQ(utf8At(53, 22, 10), "PgUp─PgDn─");
  // Close leads nowhere: drawn with the background bit, here while selected, and Back without.
  EXPECT_EQ(textAt(27, 12, 7), " Close ");
  EXPECT_EQ(attrAt(27, 12), attr(colorSlot(8), colorSlot(9)) | 0x80);
  EXPECT_EQ(attrAt(17, 12), attr(colorSlot(6), colorSlot(5)));
  closeLeftWindows();
  runUntilLastKey("<PgDn>");
  EXPECT_EQ(attrAt(27, 12), attr(colorSlot(6), colorSlot(5)) | 0x80);
}

TEST_F(HelpViewerTest, PageWithoutLinksOrTurns) {
  HelpPage plain;
  plain.title = "Plain";
  plain.items[0] = text(0, 0, "Only text here.");
  install({plain});
  runUntilLastKey("<Enter><Down><Up><Left><Right><PgUp><PgDn>");
  EXPECT_EQ(helpViewerState.page, 1);
  EXPECT_EQ(helpViewerState.selected, 0);
  EXPECT_EQ(textAt(18, 9, 15), "Only text here.");
  EXPECT_EQ(utf8At(53, 22, 10), "──────────");
  closeLeftWindows();
  run("<Enter><Esc>");
}

// Damaged files: items outside the window, kinds out of range, length bytes past their
// fields, a partial page at the end. The window shows what fits and leaves nothing behind.
TEST_F(HelpViewerTest, DamagedPagesStayInsideTheWindow) {
  HelpPage bad;
  bad.title = std::string(40, 'T');
  bad.items[0] = text(200, 200, "far away");
  bad.items[1] = text(40, 0, "cut at the frame");
  bad.items[2] = text(0, 13, "on the bottom frame");
  bad.items[3] = link(44, 5, "Link", 2);
  bad.items[4] = {"kind 7", 7, 1, 0, 0};
  bad.items[5] = link(250, 250, "Invisible", 1);
  std::string bytes = encodeHelpPage(bad);
  bytes[0] = static_cast<char>(255);  // title length past its field
  std::ofstream(dir_ + "KAVEL.HLP", std::ios::binary) << bytes << bytes << "partial";
  platformOverrides.helpPath = dir_ + "KAVEL.HLP";
  runUntilLastKey("");
  EXPECT_EQ(helpViewerState.pageCount, 2);
  EXPECT_EQ(textAt(20, 7, 40), std::string(40, 'T'));
  EXPECT_EQ(textAt(58, 9, 7), "cut at ");
  EXPECT_EQ(cellChar(65, 9), U'│');  // the frame stands
  EXPECT_EQ(textAt(61, 14, 4), " Lin");
  closeLeftWindows();
  // The link that reaches row 14 is selected first; following it and turning pages works, and
  // closing leaves the screen as it was.
  run("<Enter><Down><Down><Enter><Esc>");
}

// 255 pages, each linking to the next and the last back to the first: the viewer follows the
// circle as long as keys come and stops on Esc.
TEST_F(HelpViewerTest, CircleOf255Pages) {
  std::vector<HelpPage> pages(kHelpMaxPages);
  for (int k = 1; k <= kHelpMaxPages; ++k) {
    HelpPage& p = pages[static_cast<size_t>(k - 1)];
    p.title = "Page " + std::to_string(k);
    p.items[0] = link(0, 0, "Next", k % kHelpMaxPages + 1);
    p.items[1] = turn(kHelpItemPgDn, k % kHelpMaxPages + 1);
    p.items[2] = turn(kHelpItemPgUp, k == 1 ? kHelpMaxPages : k - 1);
  }
  install(pages);
  std::string keys;
  for (int i = 0; i < 300; ++i) keys += "<Enter>";
  for (int i = 0; i < 300; ++i) keys += "<PgUp>";
  runUntilLastKey(keys);
  // 300 steps forward end on page 46, 300 back on page 1 again.
  EXPECT_EQ(helpViewerState.page, 1);
  closeLeftWindows();
  run(keys + "<PgDn><Esc>");
}

// Random files (bytes of every value, lengths around whole pages) under random keys: the viewer
// ends on Esc, and whatever it showed, the screen behind it is as it was.
TEST_F(HelpViewerTest, RandomFilesAndKeys) {
  std::mt19937 rng(12);
  const std::vector<std::string> keys = {"<Enter>", "<Down>", "<Up>", "<Left>", "<Right>",
                                         "<PgUp>", "<PgDn>", "x", "<MouseDown>"};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::string bytes(rng() % (4 * kHelpPageBytes), '\0');
    for (char& b : bytes) b = static_cast<char>(rng() % 4 == 0 ? rng() % 256 : rng() % 24);
    std::ofstream(dir_ + "KAVEL.HLP", std::ios::binary | std::ios::trunc) << bytes;
    platformOverrides.helpPath = dir_ + "KAVEL.HLP";
    std::string script;
    for (int k = 0; k < 30; ++k) script += keys[rng() % keys.size()];
    clearScript();
    scriptText(script);
    for (int k = 0; k < 3; ++k) scriptKeys({kEsc});  // links may have closed it already
    ShowHelp();
    EXPECT_EQ(openWindowCount(), 0);
    EXPECT_EQ(screenDump(), behind_);
  }
}

TEST_F(HelpViewerTest, CtrlF1InLineInputShowsHelpAndEditingGoesOn) {
  installTwoPages();
  clearScript();
  scriptText("ab<Ctrl-F1><PgDn><Esc>c<Enter>");
  std::string value;
  EXPECT_TRUE(LineInput(10, 3, 8, 15, 0, false, false, value));
  EXPECT_EQ(value, "abc");
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(openWindowCount(), 0);
}

}  // namespace
}  // namespace kavel
