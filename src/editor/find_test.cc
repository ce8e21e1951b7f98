// Find and find again: case ignored (beyond A-Z too), only after the cursor, no wrap-around,
// columns as on the screen.
#include "reader/reader_state.h"
#include "editor/find.h"

#include <gtest/gtest.h>

#include "editor/editor_testing.h"
#include "translate/translate.h"
#include "ui/headless.h"
#include "ui/screen.h"
#include "ui/status_box.h"

namespace kavel {
namespace {

using testing::setLines;
using testing::stateAt;

class Find : public testing::EditorFixture {};

TEST_F(Find, MatchesIgnoreCaseAndLookOnlyAfterTheCursor) {
  MsgLines t;
  setLines(t, {"xx abc here", "no", "ABC", "aBc"});
  TextPosition p = findAfter(t, 1, 1, "abc");
  EXPECT_EQ(p.line, 1);
  EXPECT_EQ(p.column, 4);
  p = findAfter(t, 1, 4, "abc");  // the match under the cursor is passed over
  EXPECT_EQ(p.line, 3);
  EXPECT_EQ(p.column, 1);
  p = findAfter(t, 3, 1, "abc");
  EXPECT_EQ(p.line, 4);
  p = findAfter(t, 4, 1, "abc");  // no wrap-around to the top
  EXPECT_EQ(p.line, 0);
  EXPECT_EQ(findAfter(t, 1, 0, "").line, 0);
}

TEST_F(Find, FoundLineGoesToTheTopOfTheWindow) {
  testing::Lines lines(299, "filler");
  lines[49] = "the Needle is here";
  lines[298] = "needle near the end";
  setText(lines);
  editorState = stateAt(readerState.shown.text, 1, 1);
  scriptText("needle<Enter>");
  EXPECT_EQ(findText(readerState.shown.text, editorState, false), Redraw::kWindow);
  settleWindow(editorState, readerState.shown.text);
  EXPECT_EQ(editorState.line, 50);
  EXPECT_EQ(editorState.top, 50);
  EXPECT_EQ(editorState.windowRow, 1);
  EXPECT_EQ(editorState.column, 5);
  // ^L: again, no question; near the end the window goes only as far as it can.
  EXPECT_EQ(findText(readerState.shown.text, editorState, true), Redraw::kWindow);
  settleWindow(editorState, readerState.shown.text);
  EXPECT_EQ(editorState.line, 299);
  EXPECT_EQ(editorState.top, 283);
  EXPECT_EQ(editorState.windowRow, 17);
  EXPECT_FALSE(statusBoxOpen());
}

TEST_F(Find, FindAgainWithNoFindTextDoesNothing) {
  setText({"text"});
  editorState = stateAt(readerState.shown.text, 1, 1);
  EXPECT_EQ(findText(readerState.shown.text, editorState, true), Redraw::kNothing);
  scriptText("<Esc>");
  EXPECT_EQ(findText(readerState.shown.text, editorState, false), Redraw::kNothing);
}

// Case is folded beyond a..z, columns count as the screen shows them, and the find text is
// characters: a translation in force changes nothing.
TEST_F(Find, CyrillicGreekAndAccentsAreFoundWithoutRegardToCase) {
  MsgLines t;
  setLines(t, {"日本 Привет, МИР", "ΟΔΥΣΣΕΥΣ ΚΑΙ Käse", "e\u0301te ÉTÉ"});
  struct Case {
    const char* what;
    int line, column;
  } cases[] = {
      {"мир", 1, 14},       // after two wide characters: column 14, not byte 22
      {"ПРИВЕТ", 1, 6},
      {"οδυσσευς", 2, 1},   // final sigma folds like sigma
      {"KÄSE", 2, 14},
      {"été", 3, 5},        // É finds é, accents kept (the decomposed "éte" is no match)
      {"xyz", 0, 0},
  };
  for (const Case& c : cases) {
    TextPosition p = findAfter(t, 1, 0, c.what);
    EXPECT_EQ(p.line, c.line) << c.what;
    EXPECT_EQ(p.column, c.column) << c.what;
  }
  // From the cursor on a wide character, the search starts after all of it.
  EXPECT_EQ(findAfter(t, 1, 1, "本").line, 1);
  EXPECT_EQ(findAfter(t, 1, 3, "本").line, 0);
}

TEST_F(Find, TheFindTextIsCharactersWhateverTheTranslation) {
  Translation latin = identityTranslation();
  latin.name = "LATIN-1";
  latin.typing[0x84] = 0xE4;
  setTranslationList({"none", "LATIN-1"}, {"", ""});
  setCurrentTranslation(latin);
  translateState.activeIndex = 1;
  setText({"plain", "Kдse", "Käse und Brot"});
  editorState = stateAt(readerState.shown.text, 1, 1);
  scriptText("<c:132>SE<Enter>");
  findText(readerState.shown.text, editorState, false);
  settleWindow(editorState, readerState.shown.text);
  EXPECT_EQ(editorState.line, 3);
  EXPECT_EQ(editorState.column, 2);
}

}  // namespace
}  // namespace kavel
