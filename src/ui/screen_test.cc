#include "ui/screen.h"

#include <gtest/gtest.h>

#include "ui/headless.h"

namespace kavel {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { headlessStart(); }
};

TEST_F(ScreenTest, WriteTextClipsAtColumn80AndKeepsCursor) {
  MoveCursor(5, 5);
  WriteText(75, 3, 14, 1, "ABCDEFGHIJ");
  EXPECT_EQ(textAt(75, 3, 6), "ABCDEF");
  EXPECT_EQ(attrAt(75, 3), makeAttr(14, 1));
  EXPECT_EQ(charAt(1, 4), ' ');  // no wrap onto the next row
  EXPECT_EQ(CursorColumn(), 5);
  EXPECT_EQ(CursorRow(), 5);
  WriteText(1, 26, 7, 0, "off screen");  // below the last row: nothing
  EXPECT_EQ(ScreenRows(), 25);
}

TEST_F(ScreenTest, WriteCentredAndWriteCharsKeepAttributes) {
  WriteCentred(2, 15, 4, "abcd");  // column 40 - 4 div 2 = 38
  EXPECT_EQ(textAt(38, 2, 4), "abcd");
  EXPECT_EQ(charAt(37, 2), ' ');
  WriteCentred(3, 7, 0, "abc");  // 40 - 1 = 39
  EXPECT_EQ(textAt(39, 3, 3), "abc");
  WriteChars(38, 2, "XY");
  EXPECT_EQ(textAt(38, 2, 4), "XYcd");
  EXPECT_EQ(attrAt(38, 2), makeAttr(15, 4));
}

TEST_F(ScreenTest, ControlBytesAreStoredAsCells) {
  std::string text = "\x01\x1b[2J\r\n\x07";
  WriteText(1, 1, 7, 0, text);
  EXPECT_EQ(textAt(1, 1, static_cast<int>(text.size())), text);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(ScreenTest, FillAndSetAttributesCoverTheRectangleOnly) {
  FillRect(3, 3, 5, 4, 2, 1, 0xB0);
  SetAttributes(4, 3, 6, 3, 15, 7);
  EXPECT_EQ(cellChar(3, 3), U'░');
  EXPECT_EQ(cellChar(5, 4), U'░');
  EXPECT_EQ(charAt(6, 4), ' ');
  EXPECT_EQ(attrAt(3, 3), makeAttr(2, 1));
  EXPECT_EQ(attrAt(4, 3), makeAttr(15, 7));
  EXPECT_EQ(attrAt(6, 3), makeAttr(15, 7));
  EXPECT_EQ(charAt(6, 3), ' ');
  EXPECT_EQ(attrAt(4, 4), makeAttr(2, 1));
}

TEST_F(ScreenTest, ScrollRectMovesOneRowAndBlanksTheVacatedRowKeepingAttributes) {
  WriteText(1, 1, 1, 0, "row1");
  WriteText(1, 2, 2, 0, "row2");
  WriteText(1, 3, 3, 0, "row3");
  WriteText(1, 4, 4, 0, "row4");  // outside the rectangle
  ScrollRect(0, 1, 1, 4, 3);
  EXPECT_EQ(textAt(1, 1, 4), "row2");
  EXPECT_EQ(textAt(1, 2, 4), "row3");
  EXPECT_EQ(textAt(1, 3, 4), "    ");
  EXPECT_EQ(attrAt(1, 3), makeAttr(3, 0));  // the vacated row keeps what it had
  EXPECT_EQ(textAt(1, 4, 4), "row4");
  ScrollRect(1, 1, 1, 4, 3);
  EXPECT_EQ(textAt(1, 1, 4), "    ");
  EXPECT_EQ(attrAt(1, 1), makeAttr(2, 0));
  EXPECT_EQ(textAt(1, 2, 4), "row2");
  EXPECT_EQ(textAt(1, 3, 4), "row3");
}

TEST_F(ScreenTest, FramesOfOpenWindow) {
  struct Case {
    int frame;
    uint8_t tl, top, tr, side, bl, br;
  };
  const Case cases[] = {
      {kFrameSingle, 0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
      {kFrameDoubleTop, 0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},
      {kFrameBlank, ' ', ' ', ' ', ' ', ' ', ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    FillRect(1, 1, 80, 25, 7, 0, 'x');
    OpenWindow(10, 5, 20, 8, 15, 1, c.frame);
    EXPECT_EQ(charAt(10, 5), c.tl);
    EXPECT_EQ(charAt(11, 5), c.top);
    EXPECT_EQ(charAt(19, 8), c.top);
    EXPECT_EQ(charAt(20, 5), c.tr);
    EXPECT_EQ(charAt(10, 6), c.side);
    EXPECT_EQ(charAt(20, 7), c.side);
    EXPECT_EQ(charAt(10, 8), c.bl);
    EXPECT_EQ(charAt(20, 8), c.br);
    EXPECT_EQ(textAt(11, 6, 9), "         ");  // inside cleared
    EXPECT_EQ(attrAt(15, 7), makeAttr(15, 1));
    EXPECT_EQ(attrAt(10, 5), makeAttr(15, 1));
    EXPECT_EQ(charAt(21, 5), 'x');
    CloseWindow();
    EXPECT_EQ(textAt(10, 5, 11), "xxxxxxxxxxx");
  }
}

TEST_F(ScreenTest, TenNestedWindowsCloseInReverseOrderRestoringCellsAndCursor) {
  for (int r = 1; r <= 25; ++r) WriteText(1, r, 7, 0, std::string(80, static_cast<char>('a' + r % 26)));
  std::vector<std::string> before;
  std::vector<std::pair<int, int>> cursor;
  std::vector<bool> visible;
  for (int i = 0; i < 10; ++i) {
    MoveCursor(3 + i, 2 + i);
    if (i % 3 == 0) HideCursor(); else ShowCursor();
    before.push_back(screenDump());
    cursor.push_back({CursorColumn(), CursorRow()});
    visible.push_back(CursorVisible());
    OpenWindow(2 + 2 * i, 2 + i, 40 + 2 * i, 10 + i, i, 7 - i % 7, i % 2 ? kFrameSingle : kFrameDoubleTop);
    WriteText(4 + 2 * i, 4 + i, 15, 0, "window " + std::to_string(i));
    MoveCursor(70, 20);  // the window's own cursor
  }
  EXPECT_EQ(openWindowCount(), 10);
  for (int i = 9; i >= 0; --i) {
    CloseWindow();
    SCOPED_TRACE(i);
    EXPECT_EQ(screenDump(), before[static_cast<size_t>(i)]);
    EXPECT_EQ(CursorColumn(), cursor[static_cast<size_t>(i)].first);
    EXPECT_EQ(CursorRow(), cursor[static_cast<size_t>(i)].second);
    EXPECT_EQ(CursorVisible(), visible[static_cast<size_t>(i)]);
  }
  EXPECT_EQ(openWindowCount(), 0);
  CloseWindow();  // none open: nothing
  EXPECT_EQ(screenDump(), before[0]);
}

TEST_F(ScreenTest, MoreThanTenWindowsStillPairOpenWithClose) {
  // The eleventh and later windows must not make a later close restore the wrong window.
  WriteText(1, 1, 7, 0, "base");
  std::vector<std::string> before;
  for (int i = 0; i < 14; ++i) {
    before.push_back(screenDump());
    OpenWindow(1, 1, 20 + i, 3 + i, 7, 1, kFrameSingle);
  }
  for (int i = 13; i >= 0; --i) {
    CloseWindow();
    EXPECT_EQ(screenDump(), before[static_cast<size_t>(i)]) << i;
  }
}

TEST_F(ScreenTest, WindowPartlyOffScreenIsClippedAndRestored) {
  WriteText(70, 24, 7, 0, "0123456789");
  std::string before = screenDump();
  OpenWindow(75, 23, 90, 30, 7, 1, kFrameSingle);
  EXPECT_EQ(cellChar(75, 23), U'┌');
  CloseWindow();
  EXPECT_EQ(screenDump(), before);
}

TEST_F(ScreenTest, SaveSlotsKeepWholeScreenAndCursor) {
  WriteText(1, 1, 7, 0, "first");
  MoveCursor(9, 9);
  HideCursor();
  SaveScreen(1);
  std::string first = screenDump();
  WriteText(1, 1, 7, 0, "second");
  MoveCursor(2, 3);
  ShowCursor();
  SaveScreen(10);
  std::string second = screenDump();
  FillRect(1, 1, 80, 25, 4, 4, '#');
  RestoreScreen(1);
  EXPECT_EQ(screenDump(), first);
  EXPECT_EQ(CursorColumn(), 9);
  EXPECT_EQ(CursorRow(), 9);
  EXPECT_FALSE(CursorVisible());
  RestoreScreen(10);
  EXPECT_EQ(screenDump(), second);
  EXPECT_TRUE(CursorVisible());

  // Invalid or empty slots do nothing, and a released slot is empty.
  SaveScreen(0);
  SaveScreen(11);
  RestoreScreen(5);
  RestoreScreen(11);
  EXPECT_EQ(screenDump(), second);
  releaseScreen(1);
  RestoreScreen(1);
  EXPECT_EQ(screenDump(), second);
}

TEST_F(ScreenTest, RowModesFollowWhatTheTerminalShows) {
  struct Case {
    int maxRows;
    bool ega;
    int afterEga;
  };
  for (Case c : {Case{25, false, 25}, Case{43, true, 43}, Case{50, true, 50}}) {
    SCOPED_TRACE(c.maxRows);
    headlessStart(25, c.maxRows);
    EXPECT_EQ(HasEgaVga(), c.ega);
    SetEgaLines();
    EXPECT_EQ(ScreenRows(), c.afterEga);
    WriteText(1, ScreenRows(), 7, 0, "last");
    EXPECT_EQ(textAt(1, ScreenRows(), 4), "last");
    SetNormalLines();
    EXPECT_EQ(ScreenRows(), 25);
  }
}

TEST_F(ScreenTest, RestoringATallSaveOnAShortScreenKeepsItsTopRows) {
  headlessStart(50, 50);
  WriteText(1, 1, 7, 0, "top");
  WriteText(1, 50, 7, 0, "bottom");
  MoveCursor(1, 50);
  SaveScreen(2);
  OpenWindow(1, 40, 80, 50, 7, 1, kFrameSingle);
  SetNormalLines();
  RestoreScreen(2);
  EXPECT_EQ(textAt(1, 1, 3), "top");
  EXPECT_EQ(CursorRow(), 25);
  CloseWindow();  // a window saved below the new last row restores only what is on screen
  EXPECT_EQ(ScreenRows(), 25);
}

}  // namespace
}  // namespace kavel
