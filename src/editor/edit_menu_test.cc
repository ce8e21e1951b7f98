// The F1 menu: its 36 rows and the bytes each plays, the choices running as their keys would,
// the letter search, the remembered row and the scrolling on a 25-row screen.
#include "reader/reader_state.h"
#include "editor/edit_menu.h"

#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/editor_commands.h"
#include "editor/editor_testing.h"
#include "ui/colors.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel {
namespace {

using testing::Lines;

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

class EditMenu : public testing::EditorFixture {};

TEST_F(EditMenu, RowsAndTheKeysTheyPlay) {
  const std::pair<const char*, std::string> expected[] = {
      {" Help System      CtrlF1 ", bytes({0, 94})},  {" Quit Edit           ESC ", bytes({27})},
      {" This Menu            F1 ", bytes({0, 59})},  {" Dos Shell      ShiftF10 ", bytes({0, 93})},
      {" ---- Insert/Delete ---- ", bytes({0, 0})},   {" Insert A Row      F3/^N ", bytes({14})},
      {" Delete Row        F4/^Y ", bytes({25})},     {" Delete Row Above     F5 ", bytes({0, 63})},
      {" Del Line Start  ^Q[Del] ", bytes({17, 0, 83})}, {" Restore Del Lines   ^QL ", bytes({17, 12})},
      {" Enter Ctrl Char      ^P ", bytes({16})},     {" --- Block Commands ---- ", bytes({0, 0})},
      {" Block Begin   AltF3/^KB ", bytes({11, 2})},  {" Block End     AltF4/^KK ", bytes({11, 11})},
      {" Block Copy    AltF5/^KC ", bytes({11, 3})},  {" Block Move    AltF6/^KV ", bytes({11, 22})},
      {" Block Delete  AltF7/^KY ", bytes({11, 25})}, {" Block Transl. SftF9/^KT ", bytes({11, 20})},
      {" Format Block      AltF8 ", bytes({0, 111})}, {" Move Block Left     ^KU ", bytes({11, 21})},
      {" Move Block Right    ^KI ", bytes({11, 9})},  {" ---- Import/Export -----", bytes({0, 0})},
      {" Print Block         ^KP ", bytes({11, 16})}, {" Export Block        ^KW ", bytes({11, 23})},
      {" Import File          F2 ", bytes({0, 60})},  {" ------ Cryption ------- ", bytes({0, 0})},
      {" Encrypt Block AltF9/^KE ", bytes({11, 5})},  {" Decrypt Message     ^KD ", bytes({11, 4})},
      {" -------- Find --------- ", bytes({0, 0})},   {" Find String      F7/^QF ", bytes({17, 6})},
      {" Find Again           ^L ", bytes({12})},     {" ---- Miscellanous ----- ", bytes({0, 0})},
      {" List Macro        AltF2 ", bytes({0, 105})}, {" Toggle Case Word     F6 ", bytes({0, 64})},
      {" Toggle Quote Kind    F8 ", bytes({0, 66})},  {" Toggle Indent Mode  ^QI ", bytes({17, 9})},
  };
  std::vector<EditMenuRow> rows = editMenuRows();
  ASSERT_EQ(rows.size(), static_cast<size_t>(kEditMenuRows));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].label);
    EXPECT_EQ(rows[i].label, expected[i].first);
    EXPECT_EQ(rows[i].label.size(), 25u);
    EXPECT_EQ(rows[i].keys, expected[i].second);
  }
  // The row's keys run the row's own command (no other row of the table takes the key first).
  for (const EditorCommand& c : editorCommands()) {
    if (c.label == nullptr || c.family == KeyFamily::kSeparator) continue;
    EXPECT_EQ(findEditorCommand(c.family, c.first), &c) << c.label;
  }
}

TEST_F(EditMenu, ChoosingFormatBlockFormatsTheBlock) {
  setText({"one two three four", "five six", "seven", "eight"});
  // ^KB on line 1, ^KK on line 5, then F1, F for "Format Block", Enter, and " Continue ".
  editBytes(readerState.shown, bytes({11, 'b', 0, 80, 0, 80, 0, 80, 0, 80, 11, 'k', 0, 59, 'F', 13, 13}));
  EXPECT_EQ(text(), (Lines{"one two three four", "five   six   seven", "eight"}));
}

TEST_F(EditMenu, ChoosingQuitEditAsksTheQuitQuestion) {
  scriptText("<F1>Q<Enter>");
  EXPECT_THROW(EditText(readerState.shown, false), ScriptExhausted);
  EXPECT_NE(screenDump().find("Quit edit"), std::string::npos) << screenDump();
  EXPECT_NE(screenDump().find("Don't Save"), std::string::npos);
}

TEST_F(EditMenu, LettersStepThroughTheRowsThatBeginWithThemWithoutWrapping) {
  const char* expected[] = {" Block Begin   AltF3/^KB ", " Block End     AltF4/^KK ",
                            " Block Copy    AltF5/^KC ", " Block Move    AltF6/^KV ",
                            " Block Delete  AltF7/^KY ", " Block Transl. SftF9/^KT ",
                            " Block Transl. SftF9/^KT "};
  for (const char* label : expected) {
    scriptText("<F1>B<Esc>");
    EXPECT_THROW(EditText(readerState.shown, false), ScriptExhausted);
    EXPECT_EQ(editMenuRows()[static_cast<size_t>(editMenuState.selected - 1)].label, label);
    while (openWindowCount() > 0) CloseWindow();
  }
}

TEST_F(EditMenu, TheSelectionStaysForTheNextRunAndTheListScrolls) {
  // Down past the separator at row 5, then Enter (Insert A Row); the next run starts there.
  setText({"text"});
  scriptText("<F1><Down><Down><Down><Down><Enter><Esc>D");
  EditText(readerState.shown, false);
  EXPECT_EQ(editMenuState.selected, 6);
  EXPECT_EQ(text(), (Lines{"", "text"}));
  // On 25 rows the window shows rows 7 to 23: 17 of the 36 rows.
  scriptText("<F1>");
  EXPECT_THROW(EditText(readerState.shown, false), ScriptExhausted);
  EXPECT_EQ(textAt(53, 7, 25), " Help System      CtrlF1 ");
  EXPECT_EQ(textAt(53, 23, 25), " Block Delete  AltF7/^KY ");
  EXPECT_EQ(textAt(54, 6, 23), "Available Edit Commands");
  EXPECT_EQ(attrAt(53, 12), makeAttr(colorSlot(kSlotSelectedText), colorSlot(kSlotSelectedBack)));
  EXPECT_FALSE(CursorVisible());
  // PgDn to the end keeps the selection in view.
  scriptText("<PgDn><PgDn><PgDn><PgDn>");
  EXPECT_THROW(EditCommandMenu(), ScriptExhausted);
  EXPECT_EQ(textAt(53, 23, 25), " Toggle Indent Mode  ^QI ");
}

}  // namespace
}  // namespace kavel
