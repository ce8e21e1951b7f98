#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/status_box.h"
#include "ui/pick_menu.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel {
namespace {

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { headlessStart(); }
};

// ---- Colours ----

TEST_F(DialogTest, DefaultSetsAndTheColorsKeyword) {
  SetDefaultColors(true);
  const int colour[20] = {1, 0, 7, 15, 1, 11, 14, 15, 0, 7, 2, 0, 15, 4, 14, 1, 3, 0, 14, 0};
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(colorSlot(n), colour[n - 1]) << n;
  SetDefaultColors(false);
  const int mono[20] = {0, 0, 7, 0, 7, 0, 0, 15, 0, 15, 7, 0, 0, 7, 1, 0, 7, 0, 15, 0};
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(colorSlot(n), mono[n - 1]) << n;

  SetDefaultColors(true);
  ApplyColorsKeyword("9 x  3");  // a word that is not a number gives 0
  EXPECT_EQ(colorSlot(1), 9);
  EXPECT_EQ(colorSlot(2), 0);
  EXPECT_EQ(colorSlot(3), 3);
  EXPECT_EQ(colorSlot(4), 15);  // beyond the words: defaults kept

  SetDefaultColors(true);
  ApplyColorsKeyword("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 1 2 3 4 5 6");  // 21 words
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(colorSlot(n), colour[n - 1]) << n;
  ApplyColorsKeyword("   ");
  EXPECT_EQ(colorSlot(1), 1);
  ApplyColorsKeyword("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 1 2 3 4 5");  // exactly 20
  EXPECT_EQ(colorSlot(20), 5);
  EXPECT_EQ(colorSlot(0), 0);
  EXPECT_EQ(colorSlot(21), 0);
}

// ---- DialogBox ----

TEST_F(DialogTest, GeometryOfOneLineAndTwoButtons) {
  DialogGeometry g = dialogGeometry(1, 2, 10);  // W = 23
  EXPECT_EQ(g.left, 27);
  EXPECT_EQ(g.right, 53);
  EXPECT_EQ(g.top, 15);
  EXPECT_EQ(g.bottom, 19);
  EXPECT_EQ(g.buttonRow, 18);
  EXPECT_EQ(g.firstButtonColumn, 29);
  g = dialogGeometry(0, 1, 0);  // one button: 11 wide
  EXPECT_EQ(g.right - g.left + 1, 15);

  FillRect(1, 1, 80, 25, 7, 0, '.');
  std::string before = screenDump();
  scriptKeys({kEnter});
  EXPECT_EQ(askDialog({"0123456789"}, {"   Yes    ", "    No    "}), 1);
  EXPECT_EQ(screenDump(), before);  // the box restored what it covered
  EXPECT_EQ(openWindowCount(), 0);
}

// Runs DialogBox with one key and gives the screen as it was when the key was read.
std::string screenDuringDialog(KeyCode key, uint8_t& result) {
  // The key is read after the box is drawn; an empty script then stops it, so the box can be
  // looked at: run once with a script that throws at the first read.
  clearScript();
  std::string during;
  try {
    DialogBox();
  } catch (const ScriptExhausted&) {
    during = screenDump();
  }
  while (openWindowCount() > 0) CloseWindow();
  scriptKeys({key});
  result = DialogBox();
  return during;
}

TEST_F(DialogTest, DrawsFrameLinesAndButtonsWhereTheGeometrySays) {
  askDialog({}, {});  // clears slot 1 of both lists
  setDialogText(1, "0123456789");
  setDialogButton(1, "   Yes    ");
  setDialogButton(2, "    No    ");
  setDialogButton(3, "");
  uint8_t result = 0;
  std::string s = screenDuringDialog(kEsc, result);
  EXPECT_EQ(result, 0);
  auto at = [&](int c, int r) { return static_cast<uint8_t>(s[static_cast<size_t>((r - 1) * 81 + c - 1)]); };
  EXPECT_EQ(at(27, 15), 0xDA);
  EXPECT_EQ(at(53, 15), 0xBF);
  EXPECT_EQ(at(27, 19), 0xC0);
  EXPECT_EQ(at(53, 19), 0xD9);
  EXPECT_EQ(s.substr(15 * 81 + 34, 10), "0123456789");  // row 16 from column 35 (40 - 5)
  EXPECT_EQ(s.substr(17 * 81 + 28, 10), "   Yes    ");   // row 18 from column 29
  EXPECT_EQ(s.substr(17 * 81 + 40, 10), "    No    ");   // column 41
}

TEST_F(DialogTest, SixLinesAndSixButtons) {
  DialogGeometry g = dialogGeometry(6, 6, 40);
  EXPECT_EQ(g.bottom - g.top + 1, 10);
  EXPECT_EQ(g.buttonRow, g.bottom - 1);
  EXPECT_EQ(g.right - g.left + 1, 12 * 6 - 1 + 4);
  headlessStart(50, 50);
  g = dialogGeometry(6, 6, 40);
  EXPECT_EQ(g.top, 40);
  EXPECT_EQ(g.buttonRow, 48);
}

TEST_F(DialogTest, HotKeysArrowsAndMouse) {
  struct Case {
    std::vector<KeyCode> keys;
    uint8_t result;
  };
  const Case cases[] = {
      {{'o'}, 1},
      {{'O'}, 1},
      {{'a'}, 2},
      {{'A'}, 2},
      {{'z', 'q', kEnter}, 1},     // no match: nothing happens
      {{kLeft, kEnter}, 3},        // Left on button 1 wraps to the last
      {{kLeft, kRight, kEnter}, 1},
      {{kRight, kRight, kRight, kEnter}, 1},  // Right on the last wraps to 1
      {{kRight, kEnter}, 2},
      {{kMouseRight, kMouseLeftButton}, 2},
      {{kMouseLeft, kEnter}, 3},
      {{kRight, kEsc}, 0},
      {{kMouseRightButton}, 0},
      {{'2'}, 3},                  // a digit hot key
  };
  for (const Case& c : cases) {
    clearScript();
    scriptKeys(c.keys);
    EXPECT_EQ(askDialog({"Question?"}, {"    OK    ", "   Abort  ", " 2nd Try  "}), c.result);
    EXPECT_EQ(scriptRemaining(), 0u);
    EXPECT_EQ(openWindowCount(), 0);
  }
}

TEST_F(DialogTest, SameHotKeyFirstButtonWinsAndEmptyButtonsShowNothing) {
  scriptKeys({'s'});
  EXPECT_EQ(askDialog({"x"}, {"   Skip   ", "   Save   "}), 1);
  dialogState.dialogButton[1].clear();
  std::string before = screenDump();
  EXPECT_EQ(DialogBox(), 255);
  EXPECT_EQ(screenDump(), before);
  EXPECT_EQ(scriptRemaining(), 0u);
}

TEST_F(DialogTest, LongTextsAreCut) {
  setDialogText(1, std::string(60, 'x'));
  EXPECT_EQ(dialogState.dialogText[1].size(), 40u);
  setDialogButton(1, "0123456789ABC");
  EXPECT_EQ(dialogState.dialogButton[1], "0123456789");
  // A caller that assigns directly still gets a box no wider than 40 characters of text.
  dialogState.dialogText[1] = std::string(70, 'y');
  dialogState.dialogText[2].clear();
  dialogState.dialogButton[2].clear();
  scriptKeys({kEnter});
  EXPECT_EQ(DialogBox(), 1);
}

// ---- Status box ----

TEST_F(DialogTest, StatusBoxCutsAt60AndIsSixtySevenWide) {
  FillRect(1, 1, 80, 25, 7, 0, '.');
  std::string before = screenDump();
  StatusBox(std::string(60, 'a') + std::string(20, 'b'));
  EXPECT_TRUE(statusBoxOpen());
  EXPECT_EQ(cellChar(1, 5), U'┌');
  EXPECT_EQ(cellChar(67, 5), U'┐');
  EXPECT_EQ(charAt(68, 5), '.');
  EXPECT_EQ(textAt(3, 6, 60), std::string(60, 'a'));
  EXPECT_EQ(charAt(63, 6), ' ');
  EXPECT_EQ(attrAt(3, 6), makeAttr(colorSlot(1), colorSlot(3)));
  EXPECT_EQ(attrAt(1, 5), makeAttr(colorSlot(2), colorSlot(3)));
  EXPECT_EQ(openWindowCount(), 0);  // not on the window stack
  StatusBox("short");                // the next box replaces it
  EXPECT_EQ(cellChar(12, 5), U'┐');
  EXPECT_EQ(charAt(13, 5), '.');
  CloseStatusBox();
  EXPECT_FALSE(statusBoxOpen());
  EXPECT_EQ(screenDump(), before);
  CloseStatusBox();  // closed: nothing
  EXPECT_EQ(screenDump(), before);
}

// A text the user typed shows by its characters, the box as wide as their columns; a wide
// character that would pass the 60 columns is left out whole.
TEST_F(DialogTest, StatusBoxOfUtf8ShowsTheCharacters) {
  FillRect(1, 1, 80, 25, 7, 0, '.');
  const std::string before = screenDump();
  statusBoxUtf8("Searching for : Привет");
  EXPECT_EQ(utf8At(3, 6, 22), "Searching for : Привет");
  EXPECT_EQ(cellChar(29, 5), U'┐');  // 22 columns + 7
  std::string long59(59, 'a');
  statusBoxUtf8(long59 + "世界");
  EXPECT_EQ(utf8At(3, 6, 60), long59 + " ");
  EXPECT_EQ(cellChar(66, 5), U'┐');
  CloseStatusBox();
  EXPECT_EQ(screenDump(), before);
}

// A progress count replaces the text of its box for each item: the picture is always the one
// that taking the box away and drawing a new one gives, also when something was put over the
// box in between.
TEST_F(DialogTest, StatusBoxAgainShowsWhatANewBoxWould) {
  struct Over {
    const char* what;
    void (*put)();
  } overs[] = {
      {"nothing", [] {}},
      {"a window over the box", [] { OpenWindow(5, 4, 15, 9, 14, 2, kFrameSingle); }},
      {"text written over the box's text", [] { WriteText(10, 6, 7, 0, "XY"); }},
      {"text written over the frame", [] { WriteText(1, 5, 7, 0, "XY"); }},
  };
  for (const char* next : {"Searching message # 42", "Searching message # 100", "done"}) {
    for (const Over& o : overs) {
      auto run = [&](bool closeFirst) {
        while (openWindowCount() > 0) CloseWindow();
        CloseStatusBox();
        FillRect(1, 1, 80, 25, 7, 0, '.');
        StatusBox("Searching message # 41");
        o.put();
        if (closeFirst) CloseStatusBox();
        StatusBox(next);
        std::string shown = screenDump();
        CloseStatusBox();
        while (openWindowCount() > 0) CloseWindow();
        return shown + screenDump();
      };
      EXPECT_EQ(run(false), run(true)) << next << ", " << o.what;
    }
  }
}

TEST_F(DialogTest, ClosingTheStatusBoxNeverClosesOrSpoilsAWindow) {
  FillRect(1, 1, 80, 25, 7, 0, '.');
  std::string base = screenDump();
  OpenWindow(30, 3, 60, 12, 15, 1, kFrameSingle);  // a window under the box
  std::string withWindow = screenDump();
  StatusBox("Scanning Area # 1");
  OpenWindow(5, 4, 15, 9, 14, 2, kFrameSingle);    // a window over the box
  std::string withBoth = screenDump();
  CloseStatusBox();
  EXPECT_EQ(openWindowCount(), 2);
  // The upper window still shows whole; the part of the box outside it is gone.
  for (int r = 4; r <= 9; ++r) EXPECT_EQ(textAt(5, r, 11), withBoth.substr(static_cast<size_t>((r - 1) * 81 + 4), 11)) << r;
  EXPECT_EQ(textAt(16, 5, 10), "..........");
  EXPECT_EQ(textAt(16, 6, 10), "..........");
  CloseWindow();  // closing it leaves no trace of the box
  EXPECT_EQ(screenDump(), withWindow);
  CloseWindow();
  EXPECT_EQ(screenDump(), base);
}

TEST_F(DialogTest, StatusBoxOpenedInsideAWindowThatClosesFirst) {
  FillRect(1, 1, 80, 25, 7, 0, '.');
  std::string base = screenDump();
  OpenWindow(1, 1, 40, 10, 15, 1, kFrameSingle);
  StatusBox("progress");
  CloseWindow();  // the window takes the box's picture with it
  EXPECT_EQ(screenDump(), base);
  WriteText(3, 6, 7, 0, "new text");
  CloseStatusBox();  // must not paint the window's old cells back
  EXPECT_EQ(textAt(3, 6, 8), "new text");
  EXPECT_EQ(charAt(1, 5), '.');
}

TEST_F(DialogTest, StatusTextClosesTheBoxAndKeepsColours) {
  SetAttributes(1, 6, 80, 6, 1, 7);
  WriteChars(2, 6, std::string(40, 'z'));
  StatusBox("busy");
  StatusText(std::string("Normal Read Mode") + std::string(30, '!'));
  EXPECT_FALSE(statusBoxOpen());
  EXPECT_EQ(textAt(2, 6, 30), "Normal Read Mode" + std::string(14, '!'));
  EXPECT_EQ(charAt(32, 6), 'z');
  EXPECT_EQ(attrAt(2, 6), makeAttr(1, 7));
  StatusText("Hi");
  EXPECT_EQ(textAt(2, 6, 30), "Hi" + std::string(28, ' '));
}

// ---- PickMenu ----

std::vector<PickItem> sampleItems() {
  // 1 Alpha, 2 --, 3 Beta, 4 Bravo, 5 Charlie, 6 --, 7 Delta ... 30 items
  std::vector<PickItem> items;
  const char* names[] = {"Alpha", nullptr, "Beta", "Bravo", "Charlie", nullptr, "Delta"};
  for (const char* n : names) {
    if (n == nullptr) items.push_back({"----------", true, 0, 0});
    else items.push_back({std::string(n) + std::string(10 - std::strlen(n), ' '), false, 0, n[0]});
  }
  for (int i = 8; i <= 30; ++i) items.push_back({"Item " + std::to_string(i), false, 0, 'I'});
  items[4].key = kF5;  // Charlie's own key
  return items;
}

PickMenuLayout sampleLayout() {
  PickMenuLayout s;
  s.left = 20;
  s.top = 5;
  s.right = 33;
  s.bottom = 12;  // six visible rows
  s.title = "List";
  return s;
}

TEST_F(DialogTest, PickMenuMovesOverSeparatorsAndStopsAtTheEnds) {
  auto items = sampleItems();
  struct Case {
    std::vector<KeyCode> keys;
    int start;
    int result;
    bool wrap;
  };
  const Case cases[] = {
      {{kDown, kEnter}, 1, 3, false},          // skips the separator
      {{kUp, kEnter}, 3, 1, false},
      {{kUp, kEnter}, 1, 1, false},            // stops at the first
      {{kDown, kEnter}, 30, 30, false},        // and the last
      {{kUp, kEnter}, 1, 30, true},            // unless the list wraps
      {{kDown, kEnter}, 30, 1, true},
      {{kMouseDown, kMouseDown, kMouseLeftButton}, 1, 4, false},
      {{kMouseUp, kEnter}, 7, 5, false},
      {{kEsc}, 4, 0, false},
      {{kMouseRightButton}, 4, 0, false},
      {{kF5, kEsc}, 1, 0, false},              // own keys off: ignored
      {{kPgDn, kEnd, kEnter}, 1, 1, false},    // no page or Home/End keys: ignored
  };
  for (const Case& c : cases) {
    PickMenuLayout layout = sampleLayout();
    layout.wrap = c.wrap;
    clearScript();
    scriptKeys(c.keys);
    int current = c.start;
    EXPECT_EQ(PickMenu(layout, items, current), c.result) << c.start;
    EXPECT_EQ(scriptRemaining(), 0u);
    EXPECT_EQ(openWindowCount(), 0);
  }
}

TEST_F(DialogTest, PickMenuPagesHomeEndLettersAndOwnKeys) {
  auto items = sampleItems();
  PickMenuLayout layout = sampleLayout();
  layout.pageKeys = layout.homeEnd = layout.letters = layout.ownKeys = true;
  struct Case {
    std::vector<KeyCode> keys;
    int start;
    int result;
  };
  const Case cases[] = {
      {{kPgDn, kEnter}, 1, 11},
      {{kPgDn, kPgDn, kPgDn, kEnter}, 1, 30},   // stops at the last
      {{kPgUp, kEnter}, 16, 5},                  // 16 - 10 = 6 is a separator: one more up
      {{kPgUp, kEnter}, 5, 1},
      {{kEnd, kHome, kEnter}, 9, 1},
      {{kEnd, kEnter}, 9, 30},
      {{'b', kEnter}, 1, 3},                     // first B
      {{'b', 'b', kEnter}, 1, 4},                // the next B after the current one
      {{'b', 'b', 'b', kEnter}, 1, 4},           // no more: stays (no wrap)
      {{'B', kEnter}, 4, 4},                     // current is the last B: nothing after it, stays
      {{'x', kEnter}, 5, 5},                     // nothing matches
      {{'c', kEnter}, 30, 5},                    // current not a C: search from the first
      {{kF5}, 1, 5},                             // own key chooses at once
  };
  for (const Case& c : cases) {
    clearScript();
    scriptKeys(c.keys);
    int current = c.start;
    EXPECT_EQ(PickMenu(layout, items, current), c.result) << c.start << " first key " << int(c.keys[0]);
    EXPECT_EQ(scriptRemaining(), 0u);
  }
}

TEST_F(DialogTest, PickMenuScrollsToKeepTheCurrentItemVisible) {
  auto items = sampleItems();
  PickMenuLayout layout = sampleLayout();  // rows 6..11 show six items
  layout.homeEnd = true;
  clearScript();
  scriptKeys({kEnd});
  int current = 1;
  try {
    PickMenu(layout, items, current);
  } catch (const ScriptExhausted&) {
  }
  // After End the last item is on the last visible row, in the selected colours.
  EXPECT_EQ(textAt(21, 11, 7), "Item 30");
  EXPECT_EQ(attrAt(21, 11), makeAttr(colorSlot(8), colorSlot(9)));
  EXPECT_EQ(textAt(21, 6, 7), "Item 25");
  EXPECT_EQ(attrAt(21, 6), makeAttr(colorSlot(7), colorSlot(5)));
  EXPECT_EQ(textAt(25, 5, 4), "List");  // title centred in the top frame
  while (openWindowCount() > 0) CloseWindow();

  // Separators are drawn in slot 4.
  clearScript();
  current = 1;
  try {
    PickMenu(layout, items, current);
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(attrAt(21, 7), makeAttr(colorSlot(4), colorSlot(5)));
  EXPECT_EQ(attrAt(21, 6), makeAttr(colorSlot(8), colorSlot(9)));
  while (openWindowCount() > 0) CloseWindow();
}

TEST_F(DialogTest, PickMenuOtherKeyHook) {
  auto items = sampleItems();
  PickMenuLayout layout = sampleLayout();
  layout.otherKey = [](KeyCode key, int& current) {
    if (key == '5') {
      current = 5;
      return -1;  // moved, go on
    }
    if (key == '9') return 9;
    if (key == 'q') return 0;
    return -1;
  };
  scriptKeys({'5', kEnter});
  int current = 1;
  EXPECT_EQ(PickMenu(layout, items, current), 5);
  scriptKeys({'9'});
  EXPECT_EQ(PickMenu(layout, items, current), 9);
  scriptKeys({'q'});
  EXPECT_EQ(PickMenu(layout, items, current), 0);
  EXPECT_EQ(scriptRemaining(), 0u);
}

}  // namespace
}  // namespace kavel
