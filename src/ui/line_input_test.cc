#include "ui/line_input.h"

#include <gtest/gtest.h>

#include "translate/text_columns.h"
#include "translate/translate.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel {
namespace {

class LineInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headlessStart();
    resetTranslateState();
    setHelpHook(nullptr);
  }
  void TearDown() override {
    resetTranslateState();
    setHelpHook(nullptr);
  }

  struct Outcome {
    std::string text;
    uint16_t escaped;
    int cursor;  // 1-based position in the field when the last key came
  };
  // Edits text in a field at column 10, row 5; keys in script notation.
  Outcome edit(std::string text, int width, std::string_view keys, bool translate = false,
               bool mask = false) {
    clearScript();
    scriptText(keys);
    uint16_t escaped = 7;
    LineInput(10, 5, width, 15, 0, translate, mask, text, escaped);
    EXPECT_EQ(scriptRemaining(), 0u);
    return {text, escaped, CursorColumn() - 10 + 1};
  }
};

TEST_F(LineInputTest, EditingKeys) {
  struct Case {
    const char* initial;
    int width;
    const char* keys;
    const char* result;
    int cursor;
  };
  const Case cases[] = {
      {"", 10, "abc<Enter>", "abc", 4},
      {"hello", 10, "<Home>X<Enter>", "Xhello", 2},
      {"hello", 10, "<Left><Left>X<Enter>", "helXlo", 5},
      {"hello", 10, "<Home><Left><Enter>", "hello", 1},            // Left stops at 1
      {"hello", 10, "<Right><Right><Enter>", "hello", 6},          // Right stops after the text
      {"hello", 10, "<Home><End><Enter>", "hello", 6},
      {"hello", 5, "<Home><End><Enter>", "hello", 5},              // full: End is width
      {"hello", 10, "<Home><Del><Enter>", "ello", 1},
      {"hello", 10, "<Del><Enter>", "hello", 6},                   // nothing under the cursor
      {"hello", 10, "<Backspace><Backspace><Enter>", "hel", 4},
      {"hello", 10, "<Home><Backspace><Enter>", "hello", 1},
      {"hello", 10, "<CtrlBackspace>x<Enter>", "x", 2},
      {"hello", 10, "<Home><Ins>XY<Enter>", "XYllo", 3},            // overwrite
      {"hi", 10, "<Ins><Left>XYZ<Enter>", "hXYZ", 5},               // overwrite appends at the end
      {"hello", 10, "<Tab><Ctrl-A><Up><F1><MouseLeftButton><Enter>", "hello", 6},  // ignored
      // Bytes of the screen code page are typed as their characters, held as UTF-8.
      {"", 10, "<c:132><c:255><c:128>~<Enter>", "\xC3\xA4\xC2\xA0\xC3\x87~", 5},
      {"", 10, "<c:127><c:31><Enter>", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.initial) + " / " + c.keys);
    Outcome o = edit(c.initial, c.width, c.keys);
    EXPECT_EQ(o.text, c.result);
    EXPECT_EQ(o.escaped, 0);
    EXPECT_EQ(o.cursor, c.cursor);
  }
}

TEST_F(LineInputTest, FullFieldInsertRefusesOverwriteReplacesLast) {
  Outcome o = edit("abcde", 5, "X<Enter>");
  EXPECT_EQ(o.text, "abcde");
  EXPECT_EQ(o.cursor, 5);
  o = edit("abcde", 5, "<Ins>X<Enter>");
  EXPECT_EQ(o.text, "abcdX");
  EXPECT_EQ(o.cursor, 5);
  o = edit("abcd", 5, "XY<Enter>");  // the fifth goes in, the cursor stays on 5, then full
  EXPECT_EQ(o.text, "abcdX");
  EXPECT_EQ(o.cursor, 5);
}

TEST_F(LineInputTest, WordMoves) {
  struct Case {
    const char* keys;
    int cursor;
  };
  // "one two  three": positions o1 n2 e3 _4 t5 w6 o7 _8 _9 t10 ... e14, length 14.
  const Case cases[] = {
      {"<Home><Right><Ctrl-Right><Enter>", 4},            // from inside a word: the space after it
      {"<Home><Ctrl-Right><Ctrl-Right><Enter>", 8},
      {"<Home><Ctrl-Right><Ctrl-Right><Ctrl-Right><Enter>", 15},  // stops at length + 1
      {"<Ctrl-Right><Enter>", 15},                        // at the end: nothing
      {"<Ctrl-Left><Enter>", 9},                          // after the end counts as a space
      {"<Ctrl-Left><Ctrl-Left><Enter>", 4},
      {"<Ctrl-Left><Ctrl-Left><Ctrl-Left><Enter>", 1},    // never below 1
      {"<Home><Ctrl-Left><Enter>", 1},
      {"<Left><Left><Ctrl-Left><Enter>", 9},              // from inside "three"
  };
  for (const Case& c : cases) {
    Outcome o = edit("one two  three", 20, c.keys);
    EXPECT_EQ(o.cursor, c.cursor) << c.keys;
  }
  // Ctrl-Right stops at the width.
  EXPECT_EQ(edit("abcdefgh", 5, "<Home><Ctrl-Right><Enter>").cursor, 5);
}

TEST_F(LineInputTest, PositionCorrections) {
  std::string text = "x";
  scriptText("<Enter>");
  LineInput(70, 5, 20, 15, 0, false, false, text);
  EXPECT_EQ(charAt(61, 5), 'x');  // 81 - 20
  EXPECT_EQ(charAt(60, 5), ' ');
  scriptText("<Esc>");
  LineInput(0, 30, 5, 15, 0, false, false, text);
  EXPECT_EQ(charAt(1, 1), 'x');   // column 0 and row 30 of 25 become 1
  headlessStart(50, 50);
  scriptText("<Enter>");
  LineInput(5, 40, 5, 15, 0, false, false, text);  // a row the taller screen has
  EXPECT_EQ(charAt(5, 40), 'x');
}

TEST_F(LineInputTest, DrawingFillAndFinalPadding) {
  clearScript();
  std::string text = "ab";
  try {
    LineInput(10, 5, 6, 14, 1, false, false, text);
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(utf8At(10, 5, 6), "ab░░░░");
  EXPECT_EQ(attrAt(15, 5), makeAttr(14, 1));
  EXPECT_EQ(CursorColumn(), 12);
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_TRUE(CursorVisible());
  edit("ab", 6, "c<Enter>");
  EXPECT_EQ(textAt(10, 5, 6), "abc   ");
}

TEST_F(LineInputTest, LongTextIsCutEnterStoresItEscKeepsTheOriginal) {
  Outcome o = edit("abcdefghij", 4, "<Enter>");
  EXPECT_EQ(o.text, "abcd");
  EXPECT_EQ(o.cursor, 4);
  o = edit("abcdefghij", 4, "<Esc>");
  EXPECT_EQ(o.text, "abcdefghij");
  EXPECT_EQ(o.escaped, 1);
}

TEST_F(LineInputTest, EscAfterEditsShowsTheTextAsPassedIn) {
  HideCursor();
  Outcome o = edit("keep", 8, "<CtrlBackspace>changed<Esc>");
  EXPECT_EQ(o.text, "keep");
  EXPECT_EQ(o.escaped, 1);
  EXPECT_EQ(textAt(10, 5, 8), "keep    ");
  EXPECT_FALSE(CursorVisible());  // the caller's cursor state comes back
}

TEST_F(LineInputTest, MaskShowsAsterisks) {
  Outcome o = edit("", 8, "secret<Enter>", false, true);
  EXPECT_EQ(o.text, "secret");
  EXPECT_EQ(textAt(10, 5, 8), "******  ");
  o = edit("pw", 8, "x<Esc>", false, true);
  EXPECT_EQ(textAt(10, 5, 8), "**      ");  // Esc does not reveal the old text either
}

// The field holds characters, not bytes of a set: with translate the typing table only refuses
// what it cannot type (a 0 entry); it never changes a character, and showing is not applied.
TEST_F(LineInputTest, TranslationRefusesWhatTheTypingTableCannotType) {
  Translation t = identityTranslation();
  t.typing['a'] = 'b';
  t.typing['q'] = 0;     // q cannot be typed
  t.showing['a'] = 'B';
  setCurrentTranslation(t);
  Outcome o = edit("", 8, "aqz<Enter>", true);
  EXPECT_EQ(o.text, "az");
  EXPECT_EQ(textAt(10, 5, 8), "az      ");
  o = edit("", 8, "aq<Enter>", false);  // without translate the tables are not used
  EXPECT_EQ(o.text, "aq");
}

// Characters, not bytes: the cursor moves over a character with its marks, a wide one takes
// two columns, and the field is cut to its width in whole characters.
TEST_F(LineInputTest, UnicodeTextIsEditedByCharactersAndShownByColumns) {
  struct Case {
    const char* initial;
    int width;
    const char* keys;
    const char* result;
    int cursor;  // column in the field
  };
  const Case cases[] = {
      {"", 10, "Жж€<Enter>", "Жж€", 4},
      {"", 10, "日本<Enter>", "日本", 5},                                   // two columns each
      {"日本", 10, "<Left>x<Enter>", "日x本", 4},
      {"e\u0301a", 10, "<Home><Right><Del><Enter>", "e\u0301", 2},        // é is one character
      {"e\u0301a", 10, "<Left><Backspace><Enter>", "a", 1},               // its mark goes with it
      {"e", 10, "<U+301><U+302><Enter>", "e\u0301\u0302", 2},            // marks join the letter
      {"", 10, "<U+1F600>x<Enter>", "\U0001F600x", 4},                    // outside the BMP
      {"abcd", 5, "日<Enter>", "abcd", 5},                                 // no room for two columns
      {"abc", 5, "日<Enter>", "abc日", 4},                                 // the cursor on it, full
      {"日本語", 5, "<Enter>", "日本", 5},                                  // cut in whole characters
      {"ab", 10, "<Home><Ins>日<Enter>", "日b", 3},                        // overwrite by character
      {"\xff\xfe" "ab", 10, "<Enter>", "\xff\xfe" "ab", 5},                   // untouched: as given
      {"\xff\xfe" "ab", 10, "x<Enter>", "\uFFFD\uFFFD" "abx", 6},           // edited: bad bytes U+FFFD
      {"\x8f\xe0\xa8\xa2\xa5\xe2", 3, "<Left><Right><Enter>", "\x8f\xe0\xa8\xa2\xa5", 3},  // cut, kept
      {"", 10, "<U+85><U+9B>x<Enter>", "x", 2},                            // C1 controls are not text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.initial) + " / " + c.keys);
    Outcome o = edit(c.initial, c.width, c.keys);
    EXPECT_EQ(o.text, c.result);
    EXPECT_EQ(o.cursor, c.cursor);
  }
  edit("", 6, "a日<U+301>b<Esc>");
  EXPECT_EQ(utf8At(10, 5, 6), "      ") << "Esc shows the text it started with";
  edit("x", 6, "日<Enter>");
  EXPECT_EQ(utf8At(10, 5, 6), "x日   ");
}

TEST_F(LineInputTest, AThousandMarksOnOneLetterStopAtTheLimit) {
  std::string keys = "a";
  for (int i = 0; i < 1000; ++i) keys += "<U+301>";
  Outcome o = edit("", 10, keys + "b<Enter>");
  std::string want = "a";
  for (size_t i = 0; i < kMarksPerCharMax; ++i) want += "\u0301";
  EXPECT_EQ(o.text, want + "b");
  EXPECT_EQ(o.cursor, 3);
}

int helpCalls = 0;
void countingHelp() {
  ++helpCalls;
  OpenWindow(1, 1, 30, 10, 7, 1, kFrameSingle);  // help draws over the field, then closes
  CloseWindow();
}

TEST_F(LineInputTest, CtrlF1CallsTheHelpHookAndEditingGoesOn) {
  Outcome o = edit("ab", 8, "<Ctrl-F1>c<Enter>");  // no hook: nothing
  EXPECT_EQ(o.text, "abc");
  helpCalls = 0;
  setHelpHook(countingHelp);
  o = edit("ab", 8, "<Ctrl-F1>c<Enter>");
  EXPECT_EQ(helpCalls, 1);
  EXPECT_EQ(o.text, "abc");
}

}  // namespace
}  // namespace kavel
