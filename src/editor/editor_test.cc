// The editor run on the headless screen, family by family: the status line, the quit question
// in both forms, typing, moving, deleting, blocks, find, macros, the toggles, the calls out, and
// input taken in bursts.
#include "reader/reader_state.h"
#include "editor/editor.h"

#include <gtest/gtest.h>

#include "core/header.h"
#include "editor/deleted_lines.h"
#include "editor/editor_testing.h"
#include "editor/editor_view.h"
#include "platform/overrides.h"
#include "platform/process.h"
#include "platform/text.h"
#include "startup/macros.h"
#include "translate/translate.h"
#include "ui/colors.h"
#include "ui/headless.h"
#include "ui/help_file.h"
#include "ui/help_viewer.h"
#include "ui/screen.h"

namespace kavel {
namespace {

using testing::Lines;

std::string row(int r) { return RowText(r); }
uint8_t valueAttr() { return makeAttr(colorSlot(kSlotBarValue), colorSlot(kSlotBarBack)); }

class Editor : public testing::EditorFixture {
 protected:
  // Runs the editor until the keys run out; the screen then shows it waiting for the next key.
  void runUntilKeysRunOut(std::string_view keys, bool quitOnly = false) {
    scriptText(keys);
    EXPECT_THROW(EditText(readerState.shown, quitOnly), ScriptExhausted);
  }
  // Runs the editor over keys that end it.
  bool run(std::string_view keys, bool quitOnly = false) {
    scriptText(keys);
    bool saved = EditText(readerState.shown, quitOnly);
    EXPECT_EQ(scriptRemaining(), 0u) << "the editor ended before its keys did";
    return saved;
  }
};

TEST_F(Editor, StatusLineShowsTheCharacterPositionAndModes) {
  setText({"Hello"});
  runUntilKeysRunOut("");
  std::string status(51, ' ');
  auto put = [&](int column, std::string_view v) { status.replace(static_cast<size_t>(column - 30), v.size(), v); };
  put(30, "Ch :");
  put(35, "72 ");
  put(39, "Row :      Col : ");
  put(45, "1  ");
  put(56, "1  ");
  put(70, "Insert");
  EXPECT_EQ(textAt(30, 6, 51), status);
  EXPECT_EQ(attrAt(30, 6), makeAttr(colorSlot(kSlotBarLabel), colorSlot(kSlotBarBack)));
  EXPECT_EQ(attrAt(35, 6), valueAttr());
  EXPECT_EQ(row(7).substr(0, 6), "Hello ");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 7);
  EXPECT_TRUE(CursorVisible());

  testing::resetEverything();
  resetEditorState();
  setText({"Hello"});
  runUntilKeysRunOut("<End><Ins><Ctrl-Q>i");
  EXPECT_EQ(textAt(35, 6, 3), "EOL");
  EXPECT_EQ(textAt(60, 6, 6), "Indent");
  EXPECT_EQ(textAt(70, 6, 6), "      ");
  EXPECT_EQ(textAt(56, 6, 3), "6  ");
  // The prefix shows while the second key of ^Q or ^K is awaited.
  while (openWindowCount() > 0) CloseWindow();
  runUntilKeysRunOut("<Ctrl-K>");
  EXPECT_EQ(textAt(78, 6, 2), "^K");
}

TEST_F(Editor, QuitQuestionInBothForms) {
  WriteText(30, 6, 7, 0, "what the reader had here");
  setText({"text"});
  EXPECT_TRUE(run("!<Esc>S"));
  EXPECT_EQ(text(), Lines{"!text"});
  EXPECT_EQ(textAt(30, 6, 24), "what the reader had here");  // the status line is closed
  EXPECT_FALSE(CursorVisible());
  EXPECT_FALSE(run("<F10>D"));
  // Abort (or Esc) goes on editing with nothing changed.
  EXPECT_TRUE(run("<Esc>A<Esc><Esc><Esc>S"));
  EXPECT_EQ(text(), Lines{"!text"});
  // Header editing asks "Quit edit?" and never reports Save.
  runUntilKeysRunOut("<Esc>", true);
  EXPECT_NE(screenDump().find("Quit edit?"), std::string::npos);
  EXPECT_NE(screenDump().find("   Quit   "), std::string::npos);
  while (openWindowCount() > 0) CloseWindow();
  EXPECT_FALSE(run("x<Esc>E<Esc>Q", true));
  EXPECT_EQ(text(), Lines{"x!text"});
}

TEST_F(Editor, TypingWrapsWhileTheSentenceGoesOn) {
  std::string sentence;
  for (int i = 0; i < 30; ++i) sentence += "word" + std::to_string(i) + " ";
  EXPECT_TRUE(run(sentence + "<Enter>end<Esc>S"));
  Lines t = text();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].back(), '~');
  EXPECT_LE(t[0].size(), 78u);
  EXPECT_EQ(t[3], "end");
  std::string joined;
  for (int i = 0; i < 3; ++i) joined += t[static_cast<size_t>(i)].substr(0, t[static_cast<size_t>(i)].size() - (t[static_cast<size_t>(i)].back() == '~'));
  EXPECT_EQ(joined, sentence);
  EXPECT_EQ(row(10).substr(0, 3), "end");
  EXPECT_NE(charAt(80, 7), ' ');  // the soft end's mark on a wrapped line
  EXPECT_EQ(charAt(80, 9), ' ');
}

TEST_F(Editor, MovingKeys) {
  testing::Lines lines;
  for (int i = 1; i <= 60; ++i) lines.push_back("line " + std::to_string(i));
  setText(lines);
  struct Case {
    const char* keys;
    int line, column, windowRow;
  };
  const Case cases[] = {
      {"<Ctrl-X><Ctrl-X><Ctrl-D><Ctrl-D>", 3, 3, 3},
      {"<Down><Right><Up><Left><Ctrl-E>", 1, 1, 1},
      {"<PgDn><Ctrl-C>", 27, 1, 18},
      {"<PgDn><PgUp><Ctrl-R>", 1, 1, 1},
      {"<End><Home>", 1, 1, 1},
      {"<End>", 1, 7, 1},
      {"<Ctrl-End>", 18, 1, 18},
      {"<Ctrl-End><Ctrl-Home>", 1, 1, 1},
      {"<Ctrl-PgDn>", 60, 1, 18},
      {"<Ctrl-PgDn><Ctrl-PgUp>", 1, 1, 1},
      {"<Ctrl-Q>c", 60, 1, 15},
      {"<Ctrl-Q>C<Ctrl-Q>r", 1, 1, 1},
      {"<Ctrl-Q>x", 15, 1, 15},
      {"<Ctrl-Q>x<Ctrl-Q><Ctrl-E>", 1, 1, 1},
      {"<PgDn><PgDn><Ctrl-W>", 23, 1, 15},
      {"<PgDn><PgDn><Ctrl-Z>", 27, 1, 17},
      {"<Ctrl-F><Ctrl-F><Ctrl-A>", 2, 1, 2},
      {"<Ctrl-Right><Ctrl-Left>", 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    resetEditorState();
    while (openWindowCount() > 0) CloseWindow();
    runUntilKeysRunOut(c.keys);
    EXPECT_EQ(editorState.line, c.line);
    EXPECT_EQ(editorState.column, c.column);
    EXPECT_EQ(editorState.windowRow, c.windowRow);
    EXPECT_EQ(CursorRow(), c.windowRow + 6);
  }
}

TEST_F(Editor, FixedRowFifteenAndTheLastRowOnFiftyRows) {
  testing::resetEverything(50, 50);
  resetEditorState();
  setText(Lines(100, "x"));
  runUntilKeysRunOut("<Ctrl-Q>x");
  EXPECT_EQ(editorState.windowRow, 15);
  EXPECT_EQ(CursorRow(), 21);
  while (openWindowCount() > 0) CloseWindow();
  runUntilKeysRunOut("<Ctrl-End>");
  EXPECT_EQ(editorState.windowRow, 43);
  EXPECT_EQ(CursorRow(), 49);
}

TEST_F(Editor, DeletingKeys) {
  struct Case {
    const char* keys;
    Lines after;
  };
  const Case cases[] = {
      {"<Ctrl-G><Del>", {"ree four", "five", "six"}},
      {"<End><Backspace><Backspace>", {"three fo", "five", "six"}},
      {"<Down><Backspace>", {"three fourfive", "six"}},
      {"<Ctrl-T>", {"four", "five", "six"}},
      {"<End><Ctrl-Backspace>", {"three", "five", "six"}},
      {"<Ctrl-Y><F4>", {"six"}},
      {"<Down><F5>", {"five", "six"}},
      {"<Ctrl-F><Ctrl-Q>y", {"three ", "five", "six"}},
      {"<Ctrl-F><Ctrl-Q><Del>", {"our", "five", "six"}},
      {"<Ctrl-F><Ctrl-Q><Ctrl-Backspace>", {"our", "five", "six"}},
      {"<Ctrl-Y><Ctrl-Y><Ctrl-Q>l<Ctrl-Q>L", {"three four", "five", "six"}},
      {"<F3><Ctrl-N>", {"", "", "three four", "five", "six"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    resetEditorState();
    while (openWindowCount() > 0) CloseWindow();
    setText({"three four", "five", "six"});
    runUntilKeysRunOut(c.keys);
    EXPECT_EQ(text(), c.after);
  }
}

TEST_F(Editor, BlockMarksAndCommandsFromTheirKeys) {
  setText({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"});
  // ^KB on line 5, ^KK on line 10: lines 5 to 9, drawn in the block colours.
  runUntilKeysRunOut("<Down><Down><Down><Down><Ctrl-K>b<Down><Down><Down><Down><Down><Ctrl-K>k");
  EXPECT_EQ(editorState.blockBegin, 5);
  EXPECT_EQ(editorState.blockEnd, 9);
  const uint8_t block = makeAttr(colorSlot(kSlotBlockText), colorSlot(kSlotBlockBack));
  EXPECT_NE(attrAt(1, 10), block);
  EXPECT_EQ(attrAt(1, 11), block);
  EXPECT_EQ(attrAt(1, 15), block);
  EXPECT_NE(attrAt(1, 16), block);
  // Alt-F6 moves it to the cursor (line 12), Alt-F7 deletes it, ^QL brings its lines back.
  while (openWindowCount() > 0) CloseWindow();
  runUntilKeysRunOut("<Ctrl-Home><Down><Down><Down><Down><Alt-F3><Down><Down><Alt-F4>"
                     "<Down><Down><Down><Down><Down><Alt-F6>");
  EXPECT_EQ(text(), (Lines{"1", "2", "3", "4", "7", "8", "9", "10", "11", "5", "6", "12"}));
  EXPECT_EQ(editorState.line, 10);
  while (openWindowCount() > 0) CloseWindow();
  runUntilKeysRunOut("<Ctrl-Home><Down><Down><Down><Down><Down><Down><Down><Down><Down><Alt-F3>"
                     "<Down><Down><Alt-F4><Alt-F7>");
  EXPECT_EQ(text(), (Lines{"1", "2", "3", "4", "7", "8", "9", "10", "11", "12"}));
  // ^KC copies, ^KI and ^KU shift.
  while (openWindowCount() > 0) CloseWindow();
  runUntilKeysRunOut("<Ctrl-Home><Ctrl-K>b<Down><Ctrl-K>k<Ctrl-K>i<Ctrl-K>I<Ctrl-K>u<Down><Ctrl-K>c");
  EXPECT_EQ(text(), (Lines{" 1", "2", " 1", "3", "4", "7", "8", "9", "10", "11", "12"}));
}

TEST_F(Editor, PrintAndExportTakeTheBlock) {
  testing::TempDir dir("kavel-editor-export");
  testing::ScopedCwd cwd(dir.path);
  setText({"a", "second", "third", "d"});
  // Without a block neither asks anything: the keys after them are typed.
  runUntilKeysRunOut("<Ctrl-K>p<Ctrl-K>wx");
  EXPECT_EQ(text()[0], "xa");
  // ^KW: the proposed TEMP.TXT gets lines 2 and 3.
  while (openWindowCount() > 0) CloseWindow();
  const std::string markKeys = "<Down><Ctrl-K>b<Down><Down><Ctrl-K>k";
  runUntilKeysRunOut(markKeys);
  const std::string statusRow = RowText(6);
  while (openWindowCount() > 0) CloseWindow();
  runUntilKeysRunOut(markKeys + "<Ctrl-K>W<Enter>");
  std::string written = testing::readBytes(dir / "TEMP.TXT");
  EXPECT_NE(written.find("second"), std::string::npos) << written;
  EXPECT_NE(written.find("third"), std::string::npos);
  EXPECT_EQ(written.find("xa"), std::string::npos);
  EXPECT_EQ(RowText(6), statusRow);  // the status line as it was, nothing left of "Export Block"
  // ^KP asks for the printer; left with Esc, row 6 is back as it was.
  while (openWindowCount() > 0) CloseWindow();
  runUntilKeysRunOut(markKeys + "<Ctrl-K>p");
  EXPECT_NE(screenDump().find("LPT1"), std::string::npos) << screenDump();
  while (openWindowCount() > 0) CloseWindow();
  runUntilKeysRunOut(markKeys + "<Ctrl-K>p<Esc>");
  EXPECT_EQ(RowText(6), statusRow);
}

TEST_F(Editor, HelpShellAndRetranslationFromTheirKeys) {
  // Ctrl-F1: the help viewer on the help file.
  testing::TempDir dir("kavel-editor-help");
  HelpPage page;
  page.title = "Editor";
  page.items[0] = {"Editor keys, page one", kHelpItemText, 0, 3, 3};
  testing::writeBytes(dir / "KAVEL.HLP", encodeHelpPage(page));
  platformOverrides.helpPath = dir / "KAVEL.HLP";
  runUntilKeysRunOut("<Ctrl-F1>");
  EXPECT_NE(screenDump().find("Editor keys, page one"), std::string::npos) << screenDump();
  platformOverrides.helpPath.clear();
  while (openWindowCount() > 0) CloseWindow();
  // Shift-F10: the user's shell, the cursor shown afterwards.
  int shells = 0;
  platformOverrides.process = [&](const std::string&, const std::vector<std::string>&) {
    ++shells;
    return ProcessOutcome{true, 0, 0, 0};
  };
  runUntilKeysRunOut("<Shift-F10>");
  platformOverrides.process = nullptr;
  EXPECT_EQ(shells, 1);
  EXPECT_TRUE(CursorVisible());
  while (openWindowCount() > 0) CloseWindow();
  // Shift-F9 and ^KT: the translation menu for the block (Esc keeps the text); no block, no menu.
  setTranslationList({"none", "OTHER"}, {"", ""});
  setText({"a", "b"});
  runUntilKeysRunOut("<Shift-F9>x");
  EXPECT_EQ(text(), (Lines{"xa", "b"})) << "no block: Shift-F9 took no key";
  while (openWindowCount() > 0) CloseWindow();
  runUntilKeysRunOut("<Ctrl-K>b<Down><Ctrl-K>k<Shift-F9><Esc><Ctrl-K>t<Esc>y");
  EXPECT_EQ(text(), (Lines{"xa", "yb"}));
  scriptText("<Ctrl-K>b<Down><Ctrl-K>k<Shift-F9>");
  while (openWindowCount() > 0) CloseWindow();
  EXPECT_THROW(EditText(readerState.shown, false), ScriptExhausted);
  EXPECT_NE(screenDump().find("OTHER"), std::string::npos) << screenDump();
}

TEST_F(Editor, FindAndFindAgain) {
  setText({"abc one", "two ABC", "three aBc"});
  runUntilKeysRunOut("<Ctrl-L><F7>abc<Enter><Ctrl-L>");
  EXPECT_EQ(editorState.line, 3);
  EXPECT_EQ(editorState.column, 7);
  while (openWindowCount() > 0) CloseWindow();
  runUntilKeysRunOut("<Ctrl-Q>fone<Enter>");
  EXPECT_EQ(editorState.line, 1);
  EXPECT_EQ(editorState.column, 5);
  EXPECT_EQ(editorState.findText, "one");
}

TEST_F(Editor, MacrosPlayFromTheirAltKeys) {
  addMacro('Z', "hello^M^M");
  addMacro('B', "^k^b");
  addMacro('1', "one");
  addMacro('2', "two");
  setText({});
  runUntilKeysRunOut("<Alt-Z>x");
  EXPECT_EQ(text(), (Lines{"hello", "", "x"}));
  while (openWindowCount() > 0) CloseWindow();
  runUntilKeysRunOut("<Down><Alt-B>");
  EXPECT_EQ(editorState.blockBegin, 2);
  // Alt-X carries no macro; in the macro list Alt-1 picks the macro on 1 at once.
  while (openWindowCount() > 0) CloseWindow();
  setText({});
  runUntilKeysRunOut("<Alt-X><Alt-F2><Alt-2>!<Alt-F2><Down><Down><Down><Enter><Alt-F2><Esc>");
  EXPECT_EQ(text(), Lines{"two!two"});
}

TEST_F(Editor, PendingKeysHoldAtMost255Bytes) {
  EditorState s;
  appendPendingKeys(s, std::string(200, 'a'));
  appendPendingKeys(s, std::string(100, 'b'));
  EXPECT_EQ(s.pendingKeys, std::string(200, 'a') + std::string(55, 'b'));
  appendPendingKeys(s, "c");
  EXPECT_EQ(s.pendingKeys.size(), kPendingKeysMax);
}

TEST_F(Editor, TogglesAndControlCharacters) {
  readerState.shown.header.toName = "Bob Receiver";
  setText({" > quoted", "hello"});
  runUntilKeysRunOut("<F8><Down><F6>");
  EXPECT_EQ(text(), (Lines{"BR> quoted", "Hello"}));
  // ^P puts the next key in as it is; an extended key after ^P or ^K gives nothing, and its
  // scan code does not turn up later as a character.
  while (openWindowCount() > 0) CloseWindow();
  setText({});
  runUntilKeysRunOut("<Ctrl-P><Ctrl-A><Ctrl-P><F1><Ctrl-K><F2>x");
  EXPECT_EQ(text(), Lines{"\x01x"});
  // ^V: overwrite.
  while (openWindowCount() > 0) CloseWindow();
  setText({"abc"});
  runUntilKeysRunOut("<Ctrl-V>XY");
  EXPECT_EQ(text(), Lines{"XYc"});
}

// The lines hold characters: the typing table no longer turns them into bytes of a set (the
// save does that), so every character typed is kept, the screen's bytes as their characters.
TEST_F(Editor, TypedCharactersGoInAsTheyAre) {
  Translation t = identityTranslation();
  t.typing[static_cast<size_t>('q')] = 0;
  t.typing[0x84] = 0xE4;
  setCurrentTranslation(t);
  setText({});
  runUntilKeysRunOut("aq<c:132>b—“c”€’Ж日<U+1F600>");
  EXPECT_EQ(text(), Lines{"aqäb—“c”€’Ж日😀"});
}

TEST_F(Editor, ABurstOfInputIsDrawnOnceWhenItEnds) {
  std::string paste;
  for (int i = 0; i < 400; ++i) paste += "pasted " + std::to_string(i) + (i % 9 == 8 ? "\r" : " ");
  const long flushesBefore = editorView.flushes;
  runUntilKeysRunOut(paste);
  EXPECT_EQ(editorView.flushes - flushesBefore, 1);
  // Nothing lost or doubled, and the screen shows the end of it.
  std::string got;
  for (const std::string& l : text()) {
    std::string line = l;
    if (!line.empty() && line.back() == '~') line.pop_back();
    got += line + (l.back() == '~' ? "" : "\r");
  }
  std::string want = paste;
  EXPECT_EQ(got.substr(0, want.size()), want);
  EXPECT_EQ(trimRightChar(row(7 + editorState.windowRow - 1)),
            trimRightChar(readerState.shown.text.lines[static_cast<size_t>(editorState.line)]));
}

}  // namespace
}  // namespace kavel
