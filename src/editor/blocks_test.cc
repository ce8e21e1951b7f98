// Block copy, move, delete, shift and format on texts of numbered lines.
#include "editor/blocks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "editor/deleted_lines.h"
#include "editor/editor_testing.h"
#include "platform/text.h"
#include "ui/headless.h"

namespace kavel {
namespace {

using testing::Lines;
using testing::linesOf;
using testing::setLines;
using testing::stateAt;

Lines numbered(int n) {
  Lines l;
  for (int i = 1; i <= n; ++i) l.push_back(std::to_string(i));
  return l;
}
Lines join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class Blocks : public testing::EditorFixture {
 protected:
  MsgLines t;
  EditorState s;
  void at(int line) {
    s = stateAt(t, line, 1);
    s.top = 1;
    s.windowRow = line;
    settleWindow(s, t);
  }
  void block(int b, int e) {
    s.blockBegin = b;
    s.blockEnd = e;
  }
};

TEST_F(Blocks, CopyAboveAndBelow) {
  setLines(t, numbered(10));
  at(3);
  block(3, 4);
  copyBlock(t, s);  // on the block's first line: the copy goes above and becomes the block
  EXPECT_EQ(linesOf(t), join({numbered(4), {"3", "4"}, {"5", "6", "7", "8", "9", "10"}}));
  EXPECT_EQ(s.blockBegin, 3);
  EXPECT_EQ(s.blockEnd, 4);
  EXPECT_EQ(s.line, 3);

  setLines(t, numbered(10));
  at(8);
  block(3, 4);
  copyBlock(t, s);
  EXPECT_EQ(linesOf(t), join({numbered(7), {"3", "4", "8", "9", "10"}}));
  EXPECT_EQ(s.blockBegin, 8);
  EXPECT_EQ(s.blockEnd, 9);
}

TEST_F(Blocks, CopyIntoAFullTextStopsAtLineThreeHundred) {
  setLines(t, numbered(300));
  at(298);
  block(1, 5);
  copyBlock(t, s);
  EXPECT_EQ(t.lines[298], "1");
  EXPECT_EQ(t.lines[299], "2");
  EXPECT_EQ(t.lines[300], "3");
  EXPECT_EQ(s.blockBegin, 298);
  EXPECT_EQ(s.blockEnd, 300);
}

TEST_F(Blocks, MoveBelowAndAbove) {
  setLines(t, numbered(12));
  at(10);
  block(3, 4);
  moveBlock(t, s);
  settleWindow(s, t);
  EXPECT_EQ(linesOf(t), join({{"1", "2", "5", "6", "7", "8", "9"}, {"3", "4"}, {"10", "11", "12"}}));
  EXPECT_EQ(s.blockBegin, 8);
  EXPECT_EQ(s.blockEnd, 9);
  EXPECT_EQ(s.line, 8);

  setLines(t, numbered(10));
  at(2);
  block(5, 7);
  moveBlock(t, s);
  settleWindow(s, t);
  EXPECT_EQ(linesOf(t), join({{"1", "5", "6", "7", "2", "3", "4"}, {"8", "9", "10"}}));
  EXPECT_EQ(s.blockBegin, 2);
  EXPECT_EQ(s.blockEnd, 4);
  EXPECT_EQ(s.line, 2);
}

TEST_F(Blocks, MoveInAFullTextLosesNoLine) {
  setLines(t, numbered(300));
  at(300);
  block(1, 3);
  moveBlock(t, s);
  Lines after = linesOf(t);
  ASSERT_EQ(after.size(), 300u);
  EXPECT_EQ(after[296], "1");
  EXPECT_EQ(after[298], "3");
  EXPECT_EQ(after[299], "300");
  std::sort(after.begin(), after.end());
  Lines expected = numbered(300);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected);
}

TEST_F(Blocks, CopyMoveAndShiftNeedTheCursorOutsideTheBlock) {
  setLines(t, numbered(10));
  at(4);  // inside 3..5 (past its first line)
  block(3, 5);
  EXPECT_EQ(copyBlock(t, s), Redraw::kNothing);
  EXPECT_EQ(moveBlock(t, s), Redraw::kNothing);
  EXPECT_EQ(shiftBlockLeft(t, s), Redraw::kNothing);
  EXPECT_EQ(shiftBlockRight(t, s), Redraw::kNothing);
  EXPECT_EQ(linesOf(t), numbered(10));
  block(1, 0);  // no block
  at(8);
  EXPECT_EQ(copyBlock(t, s), Redraw::kNothing);
  EXPECT_EQ(deleteBlock(t, s), Redraw::kNothing);
}

TEST_F(Blocks, DeleteKeepsTheCursorOnItsTextAndStacksTheLines) {
  setLines(t, numbered(10));
  at(4);
  block(3, 5);
  clearDeletedLines();
  deleteBlock(t, s);
  settleWindow(s, t);
  EXPECT_EQ(linesOf(t), join({{"1", "2"}, {"6", "7", "8", "9", "10"}}));
  EXPECT_EQ(s.line, 3);  // where the block began
  EXPECT_EQ(s.blockBegin, 3);
  EXPECT_EQ(s.blockEnd, 2);
  EXPECT_EQ(popDeletedLine(), "5");
  EXPECT_EQ(popDeletedLine(), "4");

  setLines(t, numbered(10));
  at(8);
  block(3, 5);
  deleteBlock(t, s);
  settleWindow(s, t);
  EXPECT_EQ(t.lines[static_cast<size_t>(s.line)], "8");
}

TEST_F(Blocks, Shift) {
  setLines(t, {"xabc", " def", "ghi", std::string(80, 'y'), std::string(79, 'z').append(" ")});
  at(3);
  block(1, 2);
  shiftBlockLeft(t, s);  // a leading non-blank goes too
  EXPECT_EQ(linesOf(t)[0], "abc");
  EXPECT_EQ(linesOf(t)[1], "def");
  shiftBlockRight(t, s);
  shiftBlockRight(t, s);
  EXPECT_EQ(linesOf(t)[0], "  abc");
  // A line of 80 moves only when a trailing blank can make room.
  at(1);
  block(4, 5);
  shiftBlockRight(t, s);
  EXPECT_EQ(t.lines[4], std::string(80, 'y'));
  EXPECT_EQ(t.lines[5], " " + std::string(79, 'z'));
}

TEST_F(Blocks, FormatFillsJustifiesAndIndentsLikeTheLongestLine) {
  setLines(t, {"  qqqqqqqqq rrrrrrrrrr~", "aaaa bbbb cccc", "dddddd ee~", "ff", "gg"});
  formatLines(t, 1, 5);
  EXPECT_EQ(linesOf(t), (Lines{"  qqqqqqqqq rrrrrrrrrr", "  aaaa    bbbb    cccc", "  dddddd ee ff gg"}));
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(t.lineFlags[static_cast<size_t>(k)], kHardBreak);
}

TEST_F(Blocks, FormatStopsAtEmptyLines) {
  // Two paragraphs in the block: the first's last line takes nothing from the second, and the
  // empty line between them stays (a line of blanks counts as empty).
  setLines(t, {"aaaa bbbb cccc dddd", "ee", "   ", "ff gg", "hh"});
  formatLines(t, 1, 5);
  EXPECT_EQ(linesOf(t), (Lines{"aaaa bbbb cccc dddd", "ee", "", "ff gg hh"}));
}

TEST_F(Blocks, FormatEndsWhenOnlyOneCharacterWordsAreLeftToWiden) {
  // Line 2 fills to 17 of 18 with words of one character: justifying it finds no word to
  // widen, which the classic loop never leaves.
  setLines(t, {"ab c d e f g h i j", "a b", "c d e f g", "h i j k", "l m", "x", "y"});
  formatLines(t, 1, 7);
  EXPECT_EQ(linesOf(t), (Lines{"ab c d e f g h i j", "a b c d e f g h i", "j k l m x y"}));
}

TEST_F(Blocks, FormatKeepsEveryWordInOrderWithinTheWidth) {
  Lines para;
  std::string words;
  for (int i = 0; i < 40; ++i) {
    std::string w(static_cast<size_t>(1 + (i * 7) % 9), static_cast<char>('a' + i % 26));
    words += w + " ";
    if (i % 5 == 4) {
      para.push_back(words);
      words.clear();
    }
  }
  para[2] = "   " + std::string(60, 'L');  // the longest: width 60, indentation 3
  setLines(t, para);
  std::string before;
  for (const std::string& l : para) before += trimBlanks(l) + " ";
  formatLines(t, 1, static_cast<int>(para.size()));
  std::string after;
  for (int k = 1; k <= static_cast<int>(para.size()); ++k) {
    const std::string& l = t.lines[static_cast<size_t>(k)];
    if (l.empty()) continue;
    EXPECT_TRUE(l.starts_with("   ") && l[3] != ' ') << l;
    EXPECT_LE(l.size(), 63u) << l;
    after += trimBlanks(l) + " ";
  }
  auto squeeze = [](const std::string& x) {
    std::string out;
    for (size_t n = 1; !wordAt(x, n).empty(); ++n) out += std::string(wordAt(x, n)) + " ";
    return out;
  };
  EXPECT_EQ(squeeze(after), squeeze(before));
}

TEST_F(Blocks, FormatAsksFirstAndDoesNothingOnAbort) {
  setLines(t, {"one two", "three"});
  at(3);
  block(1, 2);
  scriptText("<Esc>");
  EXPECT_EQ(formatBlock(t, s), Redraw::kNothing);
  EXPECT_EQ(linesOf(t), (Lines{"one two", "three"}));
  scriptText("<Enter>");  // " Continue "
  EXPECT_EQ(formatBlock(t, s), Redraw::kWindow);
  EXPECT_EQ(linesOf(t), (Lines{"one two", "three"}));  // W is 7: "three" does not fit
  block(1, 1);  // a block of one line is not formatted
  EXPECT_EQ(formatBlock(t, s), Redraw::kNothing);
}

}  // namespace
}  // namespace kavel
