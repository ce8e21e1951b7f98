// Typing with word wrap and paragraph re-flow, and the joins of delete and backspace, as tables
// of texts before and after (a line ending in '~' has a soft end).
#include "editor/wrap.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/deleted_lines.h"
#include "editor/editing.h"
#include "editor/editor_testing.h"

namespace kavel {
namespace {

using testing::Lines;
using testing::linesOf;
using testing::setLines;
using testing::stateAt;

std::string rep(char c, int n) { return std::string(static_cast<size_t>(n), c); }
const std::string A = rep('a', 36), B = rep('b', 36), C = rep('c', 36), D = rep('d', 36);

struct TypingCase {
  const char* name;
  Lines before;
  int line, column;
  std::string typed;
  bool indent;
  Lines after;
  int afterLine, afterColumn;
};

class Typing : public testing::EditorFixture {};

TEST_F(Typing, WrapAndReflowTable) {
  const TypingCase cases[] = {
      {"the 78th character moves the last word on; the cursor goes with it",
       {rep('a', 72).append(" word")}, 1, 78, "s", false,
       {rep('a', 72).append(" ~"), "words"}, 2, 6},
      {"inside a paragraph the soft lines re-flow and the empty line after it stays",
       {A + " " + B + " ~", C + " " + D + " ~", "end", "", "next"}, 1, 1, "zzzz", false,
       {"zzzz" + A + " ~", B + " " + C + " ~", D + " end", "", "next"}, 1, 5},
      {"a single word of 79 characters is cut after 78",
       {}, 1, 1, rep('a', 79), false,
       {rep('a', 78).append("~"), "a"}, 2, 2},
      {"a paragraph's hard end is kept: the carry never runs into the next line",
       {A + " " + B + " ~", C + " " + D, "> quoted"}, 1, 1, "zzzz", false,
       {"zzzz" + A + " ~", B + " " + C + " ~", D + " ", "> quoted"}, 1, 5},
      {"indent mode starts the carry with the same indentation and ends the line hard",
       {"    " + A + " " + B}, 1, 78, "x", true,
       {"    " + A + " ", "    " + B + "x"}, 2, 42},
      {"indent mode with no room for the indentation wraps normally instead of cutting",
       {rep(' ', 8).append("a ") + rep('b', 69)}, 1, 78, "x", true,
       {rep(' ', 8).append("a ~"), rep('b', 67).append("xbb")}, 2, 69},
      {"a full line of 80 refuses a character in insert mode",
       {rep('e', 80)}, 1, 5, "x", false,
       {rep('e', 80)}, 1, 5},
      {"the re-flow ends in an empty line: a new line takes the carry before it",
       {A + " " + B + " ~", "", "next"}, 1, 1, "zzzz", false,
       {"zzzz" + A + " ~", B + " ", "", "next"}, 1, 5},
  };
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.name);
    MsgLines t;
    setLines(t, c.before);
    EditorState s = stateAt(t, c.line, c.column);
    s.indentMode = c.indent;
    for (char ch : c.typed) {
      typeCharacter(t, s, static_cast<uint8_t>(ch));
      settleWindow(s, t);
    }
    EXPECT_EQ(linesOf(t), c.after);
    EXPECT_EQ(s.line, c.afterLine);
    EXPECT_EQ(s.column, c.afterColumn);
  }
}

TEST_F(Typing, OverwriteReplacesAndAppendsAtTheEnd) {
  MsgLines t;
  setLines(t, {"abc"});
  EditorState s = stateAt(t, 1, 2);
  s.insertMode = false;
  for (char ch : std::string("XYZ")) typeCharacter(t, s, static_cast<uint8_t>(ch));
  EXPECT_EQ(linesOf(t), Lines{"aXYZ"});
}

TEST_F(Typing, LineThreeHundredNeverPushesTextOutOfTheBuffer) {
  MsgLines t;
  Lines full(300, "line");
  full[299] = rep('z', 77);
  setLines(t, full);
  EditorState s = stateAt(t, 300, 78);
  EXPECT_EQ(typeCharacter(t, s, 'x'), Redraw::kNothing);
  EXPECT_EQ(s.refusal, kTextFullNotice);
  EXPECT_EQ(t.lines[300], rep('z', 77));
  EXPECT_EQ(t.lines[299], "line");
  // Enter there is refused too: no line 301 to take the tail.
  s.column = 10;
  s.refusal = {};
  EXPECT_EQ(splitLine(t, s), Redraw::kNothing);
  EXPECT_EQ(s.refusal, kTextFullNotice);
  EXPECT_EQ(t.lines[300], rep('z', 77));
}

TEST_F(Typing, AReflowThatReachesLineThreeHundredEndsThere) {
  MsgLines t;
  Lines full(300, "x");
  full[297] = A + " " + B + " ~";
  full[298] = C + " " + D + " ~";
  full[299] = rep('e', 70).append(" tail");
  setLines(t, full);
  EditorState s = stateAt(t, 298, 1);
  for (char ch : std::string("zzzz")) {
    typeCharacter(t, s, static_cast<uint8_t>(ch));
    settleWindow(s, t);
  }
  EXPECT_EQ(t.lines[298], "zzzz" + A + " ");
  EXPECT_EQ(t.lines[299], B + " " + C + " ");
  // Line 300 was the paragraph's hard end: what would need line 301 asks for the command to be
  // undone (the editor does so, see line_limit_test), and nothing is written past it.
  EXPECT_EQ(s.refusal, kTextFullNotice);
  EXPECT_EQ(t.lines[300], D + " ");
  for (int k = 1; k <= kMaxLines; ++k) EXPECT_LE(t.lines[static_cast<size_t>(k)].size(), kLineMax);
}

struct JoinCase {
  const char* name;
  Lines before;
  int line, column;
  bool backspace;
  Lines after;
  int afterLine, afterColumn;
  std::string pushed;  // the line that went to DeletedLines, "" for none
};

TEST_F(Typing, JoinTable) {
  const JoinCase cases[] = {
      {"delete at the end takes a short next line whole, with its flag",
       {"hello", "world~", "more"}, 1, 6, false, {"helloworld~", "more"}, 1, 6, "world"},
      {"a longer next line gives up to the blank before its last word within room",
       {rep('a', 70), "bb cc dddd eeee"}, 1, 71, false, {rep('a', 70).append("bb cc ~"), "dddd eeee"}, 1, 71, ""},
      {"a word longer than the room stays whole on its line",
       {rep('a', 70), rep('x', 20)}, 1, 71, false, {rep('a', 70), rep('x', 20)}, 1, 71, ""},
      {"backspace never splits the next line's first word",
       {rep('a', 75).append(" "), "twelve apples"}, 2, 1, true, {rep('a', 75).append(" "), "twelve apples"}, 1, 77, ""},
      {"backspace at column 1 joins to the line above with room to 78",
       {rep('a', 70), rep('b', 7)}, 2, 1, true, {rep('a', 70) + rep('b', 7)}, 1, 71, rep('b', 7)},
      {"a line as long as the limit joins nothing",
       {rep('a', 77), "b"}, 1, 78, false, {rep('a', 77), "b"}, 1, 78, ""},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    clearDeletedLines();
    MsgLines t;
    setLines(t, c.before);
    EditorState s = stateAt(t, c.line, c.column);
    s.top = 1;
    s.windowRow = c.line;
    if (c.backspace) deleteLeft(t, s);
    else deleteCharacter(t, s);
    settleWindow(s, t);
    EXPECT_EQ(linesOf(t), c.after);
    EXPECT_EQ(s.line, c.afterLine);
    EXPECT_EQ(s.column, c.afterColumn);
    EXPECT_EQ(popDeletedLine(), c.pushed);
  }
}

// A soft end after a letter joins the words around it when the text is saved and read, so an
// edit that takes away the blank at a soft line's end carries its last word on to the next line
// (the screen shows what the reader will), and the cursor goes with it.
TEST_F(Typing, AnEditThatJoinsWordsAcrossASoftEndCarriesTheWordOn) {
  using Edit = Redraw (*)(MsgLines&, EditorState&);
  const Edit backspace = deleteLeft, del = deleteCharacter, toEnd = deleteToLineEnd;
  const Edit typeX = [](MsgLines& t, EditorState& s) { return typeCharacter(t, s, U'x'); };
  const std::string words = "слово и слово и слово и слово и слово и слово и слово и слово и слово и ";
  struct Case {
    const char* name;
    Lines before;
    int line, column;
    Edit edit;
    Lines after;
    int afterLine, afterColumn;
  };
  const Case cases[] = {
      {"backspace after the blank", {A + " " + B + " ~", C + " end"}, 1, 75, backspace,
       {A + " ~", B + C + " end"}, 2, 37},
      {"delete on the blank", {A + " " + B + " ~", C + " end"}, 1, 74, del,
       {A + " ~", B + C + " end"}, 2, 37},
      {"^QY from the blank", {A + " " + B + " ~", C + " end"}, 1, 74, toEnd,
       {A + " ~", B + C + " end"}, 2, 37},
      {"a letter typed after the blank", {A + " " + B + " ~", C + " end"}, 1, 75, typeX,
       {A + " " + B + " ~", "x" + C + " end"}, 2, 2},
      {"the joined word re-flows the paragraph up to its hard end",
       {A + " " + B + " ~", C + " " + D + " ~", "end"}, 1, 75, backspace,
       {A + " ~", B + C + " ~", D + " end"}, 2, 37},
      {"Cyrillic, by columns", {words + "~", "дом и сад"}, 1, 73, backspace,
       {words.substr(0, words.size() - 3) + "~", "идом и сад"}, 2, 2},
      {"a word the wrap cut has no blank to carry from", {rep('a', 78) + "~", "aa end"}, 1, 1, del,
       {rep('a', 77) + "~", "aa end"}, 1, 1},
      {"a hard end joins nothing", {A + " " + B + " ", C}, 1, 75, backspace,
       {A + " " + B, C}, 1, 74},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MsgLines t;
    setLines(t, c.before);
    EditorState s = stateAt(t, c.line, c.column);
    s.top = 1;
    s.windowRow = c.line;
    c.edit(t, s);
    settleWindow(s, t);
    EXPECT_EQ(linesOf(t), c.after);
    EXPECT_EQ(s.line, c.afterLine);
    EXPECT_EQ(s.column, c.afterColumn);
  }
}

TEST_F(Typing, BackspaceOnTheWindowsFirstRowDoesNothingEvenWithLinesAbove) {
  MsgLines t;
  setLines(t, {"one", "two", "three"});
  EditorState s = stateAt(t, 2, 1);  // line 2 on window row 1
  ASSERT_EQ(s.windowRow, 1);
  EXPECT_EQ(deleteLeft(t, s), Redraw::kNothing);
  EXPECT_EQ(linesOf(t), (Lines{"one", "two", "three"}));
}

}  // namespace
}  // namespace kavel
