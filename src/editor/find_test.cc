// Find and find again: case of A-Z ignored, only after the cursor, no wrap-around, and the find
// text typed under a translation compared as message characters.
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

TEST_F(Find, TheFindTextIsTypedThroughTheTypingTable) {
  // A Latin-1 message shown on a CP437 screen: screen 0x84 "ä" is message 0xE4.
  Translation latin = identityTranslation();
  latin.name = "LATIN-1";
  latin.typing[0x84] = 0xE4;
  latin.showing[0xE4] = 0x84;
  setTranslationList({"none", "LATIN-1"}, {"", ""});
  setCurrentTranslation(latin);
  translateState.activeIndex = 1;
  setText({"plain", "K\xE4se und Brot"});
  editorState = stateAt(readerState.shown.text, 1, 1);
  scriptText("<c:132>se<Enter>");
  findText(readerState.shown.text, editorState, false);
  settleWindow(editorState, readerState.shown.text);
  EXPECT_EQ(editorState.line, 2);
  EXPECT_EQ(editorState.column, 2);
  // Without the translation the same screen character is not in this text.
  setCurrentTranslation(identityTranslation());
  editorState = stateAt(readerState.shown.text, 1, 1);
  findText(readerState.shown.text, editorState, true);
  settleWindow(editorState, readerState.shown.text);
  EXPECT_EQ(editorState.line, 1);
}

}  // namespace
}  // namespace kavel
