// The cursor-level buffer operations: moves, tab, Enter, deleting words and lines, the deleted
// line stack, the case and quote toggles, and how the window settles.
#include "editor/editing.h"

#include <gtest/gtest.h>

#include "editor/deleted_lines.h"
#include "editor/editor_testing.h"
#include "editor/line_ops.h"

namespace kavel {
namespace {

using testing::Lines;
using testing::linesOf;
using testing::setLines;
using testing::stateAt;

class Editing : public testing::EditorFixture {};

TEST_F(Editing, WordMoves) {
  struct Case {
    int line, column;
    bool right;
    int afterLine, afterColumn;
  };
  // "one two  three": words start at 1, 5 and 10.
  const Case cases[] = {
      {1, 14, false, 1, 10}, {1, 10, false, 1, 5}, {1, 5, false, 1, 1},
      {2, 1, false, 1, 10},  // to the previous line, last word start before its end
      {1, 1, true, 1, 5},    {1, 5, true, 1, 10}, {1, 10, true, 1, 15},
      {1, 14, true, 2, 7},   // on the last character: the next line, its first word passed over
      {3, 1, true, 4, 6},    // no word after the first on the next line: its end
  };
  MsgLines t;
  setLines(t, {"one two  three", "alpha beta", "x", "alpha"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.column) + (c.right ? " right" : " left"));
    EditorState s = stateAt(t, c.line, c.column);
    s.top = 1;
    s.windowRow = c.line;
    if (c.right) wordRight(t, s);
    else wordLeft(t, s);
    settleWindow(s, t);
    EXPECT_EQ(s.line, c.afterLine);
    EXPECT_EQ(s.column, c.afterColumn);
  }
}

TEST_F(Editing, LeftAndRightCrossLineEnds) {
  MsgLines t;
  setLines(t, {"abc", "de"});
  EditorState s = stateAt(t, 2, 1);
  s.top = 1;
  s.windowRow = 2;
  moveLeft(t, s);
  settleWindow(s, t);
  EXPECT_EQ(s.line, 1);
  EXPECT_EQ(s.column, 4);
  moveRight(t, s);
  settleWindow(s, t);
  EXPECT_EQ(s.line, 2);
  EXPECT_EQ(s.column, 1);
}

TEST_F(Editing, TabStops) {
  EXPECT_EQ(nextTabStop(1), 9);
  EXPECT_EQ(nextTabStop(64), 65);
  EXPECT_EQ(nextTabStop(65), 74);
  EXPECT_EQ(nextTabStop(73), 74);
  EXPECT_EQ(nextTabStop(74), 0);

  MsgLines t;
  setLines(t, {std::string(65, 'a')});
  EditorState s = stateAt(t, 1, 66);
  EXPECT_EQ(tab(t, s), Redraw::kLine);
  EXPECT_EQ(t.lines[1], std::string(65, 'a') + std::string(8, ' '));
  EXPECT_EQ(s.column, 74);
  setLines(t, {std::string(69, 'a')});
  s = stateAt(t, 1, 70);
  s.column = 74;  // as if the line were longer: from 74 on nothing happens
  EXPECT_EQ(tab(t, s), Redraw::kNothing);
  // A tab that makes the line longer than 77 wraps it instead of cutting its end off.
  const std::string head = "word " + std::string(59, 'b');
  setLines(t, {head + "ccccc"});
  s = stateAt(t, 1, 65);
  EXPECT_EQ(tab(t, s), Redraw::kWindow);
  settleWindow(s, t);
  EXPECT_EQ(linesOf(t), (Lines{head + std::string(9, ' ') + "~", "ccccc"}));
  EXPECT_EQ(s.line, 2);
  EXPECT_EQ(s.column, 1);
  // Overwrite mode moves eight columns and pads a short line with blanks.
  setLines(t, {"ab"});
  s = stateAt(t, 1, 3);
  s.insertMode = false;
  tab(t, s);
  settleWindow(s, t);
  EXPECT_EQ(t.lines[1], "ab" + std::string(8, ' '));
  EXPECT_EQ(s.column, 11);
}

TEST_F(Editing, EnterSplitsAndKeepsTheFlagOnTheSecondPart) {
  MsgLines t;
  setLines(t, {"    indented text here~", "next"});
  EditorState s = stateAt(t, 1, 14);
  splitLine(t, s);
  settleWindow(s, t);
  EXPECT_EQ(linesOf(t), (Lines{"    indented ", "text here~", "next"}));
  EXPECT_EQ(s.line, 2);
  EXPECT_EQ(s.column, 1);
  // Indent mode prefixes the tail with the line's indentation and puts the cursor after it.
  setLines(t, {"    indented text here"});
  s = stateAt(t, 1, 14);
  s.indentMode = true;
  splitLine(t, s);
  settleWindow(s, t);
  EXPECT_EQ(linesOf(t), (Lines{"    indented ", "    text here"}));
  EXPECT_EQ(s.column, 5);
}

TEST_F(Editing, DeletingWordsAndLineParts) {
  struct Case {
    const char* name;
    Redraw (*op)(MsgLines&, EditorState&);
    int column;
    std::string after;
    int afterColumn;
  };
  const Case cases[] = {
      {"^T to the next word", deleteWordRight, 5, "one three", 5},
      {"^T in the last word to the end", deleteWordRight, 11, "one two  t", 11},
      {"Ctrl-Backspace from the blank before the word", deleteWordLeft, 15, "one two ", 9},
      {"Ctrl-Backspace with no word start before it clears to the start", deleteWordLeft, 3, "e two  three", 1},
      {"^Q Del through the character under the cursor", deleteToLineStart, 5, "wo  three", 1},
      {"^Q Del after the end clears the line", deleteToLineStart, 15, "", 1},
      {"^QY from the cursor to the end", deleteToLineEnd, 4, "one", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MsgLines t;
    setLines(t, {"one two  three"});
    EditorState s = stateAt(t, 1, c.column);
    c.op(t, s);
    settleWindow(s, t);
    EXPECT_EQ(t.lines[1], c.after);
    EXPECT_EQ(s.column, c.afterColumn);
  }
}

TEST_F(Editing, DeletedLinesComeBackInReverseOrderInFrontOfTheCursor) {
  MsgLines t;
  setLines(t, {"one", "two", "three", "four"});
  EditorState s = stateAt(t, 1, 1);
  for (int i = 0; i < 3; ++i) deleteCurrentLine(t, s);
  EXPECT_EQ(linesOf(t), Lines{"four"});
  for (int i = 0; i < 3; ++i) restoreDeletedLine(t, s);
  EXPECT_EQ(linesOf(t), (Lines{"one", "two", "three", "four"}));
  EXPECT_EQ(restoreDeletedLine(t, s), Redraw::kNothing);  // the stack is empty now
  // The stack holds 100; the oldest goes.
  clearDeletedLines();
  for (int i = 1; i <= 105; ++i) pushDeletedLine("line " + std::to_string(i));
  EXPECT_EQ(deletedLines.count, 100);
  std::string last;
  while (deletedLines.count > 0) last = popDeletedLine();
  EXPECT_EQ(last, "line 6");
}

TEST_F(Editing, DeleteLineAboveKeepsTheCursorOnItsText) {
  MsgLines t;
  setLines(t, {"one", "two", "three"});
  EditorState s = stateAt(t, 3, 2);
  s.top = 1;
  s.windowRow = 3;
  deleteLineAbove(t, s);
  settleWindow(s, t);
  EXPECT_EQ(linesOf(t), (Lines{"one", "three"}));
  EXPECT_EQ(s.line, 2);
  EXPECT_EQ(popDeletedLine(), "two");
}

TEST_F(Editing, ToggleCaseCyclesLowerCapitalisedUpper) {
  MsgLines t;
  setLines(t, {"hello big world"});
  EditorState s = stateAt(t, 1, 1);
  toggleCase(t, s);
  EXPECT_EQ(t.lines[1], "Hello big world");
  toggleCase(t, s);
  EXPECT_EQ(t.lines[1], "HELLO big world");
  toggleCase(t, s);
  EXPECT_EQ(t.lines[1], "hello big world");
  // In the line's last word the range stops before the last character.
  s.column = 11;
  toggleCase(t, s);
  EXPECT_EQ(t.lines[1], "hello big World");
}

TEST_F(Editing, QuoteKindExchangesTheMarkerBothWays) {
  EXPECT_EQ(initialsMarker("Bob Receiver"), "BR> ");
  EXPECT_EQ(initialsMarker("Bob"), "B> ");
  EXPECT_EQ(initialsMarker(""), "> ");
  EXPECT_EQ(initialsMarker("Жора Кузнецов"), "ЖК> ");
  EXPECT_EQ(initialsMarker("王 小明"), "王小> ");  // wide initials keep their "> "
  MsgLines t;
  setLines(t, {" > quoted", "BR> theirs", "plain", " > " + std::string(77, 'x')});
  toggleQuoteKind(t, "Bob Receiver");
  EXPECT_EQ(linesOf(t), (Lines{"BR> quoted", " > theirs", "plain", " > " + std::string(77, 'x')}));
}

TEST_F(Editing, WindowSettlesWithinTheText) {
  MsgLines t;
  setLines(t, {});
  EditorState s = stateAt(t, 1, 1);
  moveRows(s, -1);  // Up at line 1
  EXPECT_FALSE(settleWindow(s, t));
  EXPECT_EQ(s.line, 1);
  moveRows(s, kPageRows * 30);
  EXPECT_TRUE(settleWindow(s, t));
  EXPECT_EQ(s.line, 300);
  EXPECT_EQ(s.top, 283);
  EXPECT_EQ(s.windowRow, 18);
  // ^W at the top does nothing; elsewhere it keeps the row at most 15.
  s = stateAt(t, 40, 1);
  s.windowRow = 18;
  s.top = 23;
  scrollDown(s);
  settleWindow(s, t);
  EXPECT_EQ(s.top, 22);
  EXPECT_EQ(s.windowRow, 15);
  s = stateAt(t, 1, 1);
  EXPECT_EQ(scrollDown(s), Redraw::kNothing);
}

TEST_F(Editing, EndOfTextCommands) {
  MsgLines t;
  Lines lines(40, "x");
  setLines(t, lines);
  EditorState s = stateAt(t, 1, 1);
  textEnd(t, s);
  settleWindow(s, t);
  EXPECT_EQ(s.line, 40);
  EXPECT_EQ(s.windowRow, 18);
  textEndRowFifteen(t, s);
  settleWindow(s, t);
  EXPECT_EQ(s.line, 40);
  EXPECT_EQ(s.windowRow, 15);
  // Near line 300 the window cannot go further: the row follows the line.
  setLines(t, Lines(299, "y"));
  textEndRowFifteen(t, s);
  settleWindow(s, t);
  EXPECT_EQ(s.line, 299);
  EXPECT_EQ(s.top, 283);
  EXPECT_EQ(s.windowRow, 17);
}

TEST_F(Editing, MarksFollowOpenAndDelete) {
  MsgLines t;
  setLines(t, Lines(20, "x"));
  EditorState s;
  s.blockBegin = 5;
  s.blockEnd = 7;
  deleteLine(t, s, 5);  // the block's first line: the begin moves up too
  EXPECT_EQ(s.blockBegin, 4);
  EXPECT_EQ(s.blockEnd, 6);
  s.blockBegin = 5;
  s.blockEnd = 5;
  openLineAfter(t, s, 5);  // after the one-line block's line: no block any more
  EXPECT_EQ(s.blockBegin, 6);
  EXPECT_EQ(s.blockEnd, 5);
  s.blockBegin = 5;
  s.blockEnd = 8;
  openLineAfter(t, s, 2);
  EXPECT_EQ(s.blockBegin, 6);
  EXPECT_EQ(s.blockEnd, 9);
  openLineAfter(t, s, 20);  // below the block
  EXPECT_EQ(s.blockEnd, 9);
  // Line 1 and line 300 bound the marks.
  s.blockBegin = 1;
  s.blockEnd = 3;
  deleteLine(t, s, 1);
  EXPECT_EQ(s.blockBegin, 1);
  EXPECT_EQ(s.blockEnd, 2);
  s.blockBegin = 290;
  s.blockEnd = 300;
  openLineAfter(t, s, 100);
  EXPECT_EQ(s.blockEnd, 300);
  openLineAfter(t, s, 300);  // nothing opens after line 300
  EXPECT_EQ(s.blockBegin, 291);
}

}  // namespace
}  // namespace kavel
