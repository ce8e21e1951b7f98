// The editor on Unicode text: keys typed as characters of any script, columns as the screen
// shows them (wide characters two, combining marks none and kept with their letter), wrap and
// re-flow by columns, F6 and find beyond a..z, and pastes that could break a line of UTF-8.
#include "reader/reader_state.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/editing.h"
#include "editor/editor.h"
#include "editor/editor_testing.h"
#include "editor/recovery.h"
#include "platform/overrides.h"
#include "translate/text_columns.h"
#include "translate/utf8.h"
#include "translate/width.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel {
namespace {

using testing::Lines;

std::string brokenAfterEveryCommand;
void checkBuffer() {
  if (!brokenAfterEveryCommand.empty()) return;
  brokenAfterEveryCommand = brokenInvariant(editorState, readerState.shown.text, ScreenRows());
}

class UnicodeEditing : public testing::EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    brokenAfterEveryCommand.clear();
    editorHooks.afterCommand = checkBuffer;
  }
  void TearDown() override {
    EXPECT_EQ(brokenAfterEveryCommand, "");
    EditorFixture::TearDown();
  }
  // Keys in script notation (UTF-8 characters, <U+hex>, <Name>) until they run out.
  void type(std::string_view keys) {
    scriptText(keys);
    EXPECT_THROW(EditText(readerState.shown, false), ScriptExhausted);
  }
};

TEST_F(UnicodeEditing, TypedSequencesGiveLinesAndCursorColumns) {
  struct Case {
    const char* keys;
    Lines lines;
    int column;
  };
  const Case cases[] = {
      {"Жук", {"Жук"}, 4},
      {"日本", {"日本"}, 5},                                        // two columns each
      {"日本<Left>x", {"日x本"}, 4},                                // Left goes over a whole wide one
      {"日本<Backspace>", {"日"}, 3},
      {"e<U+301>x", {"e\u0301x"}, 3},                             // the mark takes no column
      {"ab<Left><U+301>", {"a\u0301b"}, 2},                       // it goes on the letter before
      {"e<U+301>x<Home><Del>", {"x"}, 1},                         // deleting a letter takes its marks
      {"e<U+301>x<Left><Backspace>", {"x"}, 1},
      {"<Ins>日本<Home>xy", {"xy"}, 3},                            // overwrite by characters
      {"abc<Home><Ins>日", {"日bc"}, 3},
      {"<U+1F600>a", {"\U0001F600a"}, 4},                          // beyond the BMP, wide
      {"один два<Home><Ctrl-Right>", {"один два"}, 6},
      {"один два<Ctrl-Left>", {"один два"}, 6},
      {"<Ctrl-P><Ctrl-A><Ctrl-P>Ж", {"\x01Ж"}, 3},                // ^P: a control character, or any
      {"<Ctrl-K>Жx", {"x"}, 2},                                   // ^K and a letter beyond ASCII: nothing
      {"日本<Enter>x", {"日本", "x"}, 2},
      {"aa日<Home><Right><Right><Enter>", {"aa", "日"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    setText({});
    resetEditorState();
    type(c.keys);
    EXPECT_EQ(text(), c.lines);
    EXPECT_EQ(editorState.column, c.column);
  }
}

// A text handed over in its message's bytes (not decoded by its caller) is decoded in its set,
// never worked on as bytes.
TEST_F(UnicodeEditing, ATextNotInUtf8IsDecodedInItsSet) {
  setText({"\x01" "CHRS: CP866 2", "\x8f\xe0\xa8\xa2\xa5\xe2"});
  type("<Down><End>!");
  EXPECT_EQ(text(), (Lines{"\x01" "CHRS: CP866 2", "Привет!"}));
}

// Deleted lines come back whole: a line of 80 columns of Cyrillic is 160 bytes.
TEST_F(UnicodeEditing, ADeletedLineOfEightyColumnsComesBackWhole) {
  std::string cyrillic;
  for (int i = 0; i < 80; ++i) cyrillic += "ж";
  setText({cyrillic, "next"});
  type("<Ctrl-Y><Ctrl-Q>L");
  EXPECT_EQ(text(), (Lines{cyrillic, "next"}));
}

TEST_F(UnicodeEditing, TheStatusLineShowsTheCharacterUnderTheCursor) {
  setText({"aЖé"});
  type("<Right>");
  EXPECT_EQ(utf8At(35, kEditStatusRow, 3), "Ж  ");
  type("<Right><Right>");
  EXPECT_EQ(utf8At(35, kEditStatusRow, 3), "233");  // a number while it fits
}

// The same text in Cyrillic and in ASCII letters of the same widths lays out the same: the
// wrap at 77 columns, the re-flow of a paragraph typed into at its start, the cursor.
TEST_F(UnicodeEditing, CyrillicAndWideTextWrapByColumnsAsAsciiDoes) {
  auto run = [&](const std::string& words, const std::string& more) {
    setText({});
    resetEditorState();
    std::string keys;
    for (int i = 0; i < 40; ++i) keys += words;
    type(keys + "<Ctrl-PgUp>" + more);
    return std::make_pair(text(), std::make_pair(editorState.line, editorState.column));
  };
  // Each Cyrillic letter is one column, each wide character two.
  auto asAscii = [](const Lines& lines) {
    Lines out;
    for (const std::string& l : lines) {
      std::string a;
      for (char32_t cp : decodeUtf8(l)) a += cp < 128 ? std::string(1, static_cast<char>(cp)) : columnWidth(cp) == 2 ? "WW" : "c";
      out.push_back(a);
    }
    return out;
  };
  const auto cyrillic = run("слово и ", "дом ");
  const auto ascii = run("ccccc c ", "ccc ");
  EXPECT_EQ(asAscii(cyrillic.first), ascii.first);
  EXPECT_EQ(cyrillic.second, ascii.second);
  EXPECT_GT(cyrillic.first.size(), 4u);
  for (const std::string& l : cyrillic.first) EXPECT_LE(textColumns(l), 78) << l;
  const auto wide = run("日本 語 ", "家 ");
  const auto asciiWide = run("WWWW WW ", "WW ");
  EXPECT_EQ(asAscii(wide.first), asciiWide.first);
  EXPECT_EQ(wide.second, asciiWide.second);
  // A word of wide characters longer than a line is cut before the one that would cross 78.
  setText({});
  resetEditorState();
  std::string emoji;
  for (int i = 0; i < 41; ++i) emoji += "😀";
  type(emoji);
  std::string first;
  for (int i = 0; i < 39; ++i) first += "😀";
  EXPECT_EQ(text(), (Lines{first + "~", "😀😀"}));
}

TEST_F(UnicodeEditing, F6TogglesCaseBeyondAToZ) {
  struct Case {
    const char* line;
    Lines after;  // after F6 once, twice, three times
  };
  const Case cases[] = {
      {"привет мир", {"Привет мир", "ПРИВЕТ мир", "привет мир"}},
      {"σοφία και", {"Σοφία και", "ΣΟΦΊΑ και", "σοφία και"}},
      {"ÉCOLE x", {"école x", "École x", "ÉCOLE x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    setText({c.line});
    resetEditorState();
    for (const std::string& want : c.after) {
      type("<F6>");
      EXPECT_EQ(text(), Lines{want});
    }
  }
}

TEST_F(UnicodeEditing, FindFoldsCyrillicAndGreek) {
  setText({"начало", "Греческий: ΚΑΛΗΜΕΡΑ", "и снова ПРИВЕТ"});
  type("<F7>καλημέρα<Enter>");
  EXPECT_EQ(editorState.line, 1);  // the accent is kept: καλημέρα is not ΚΑΛΗΜΕΡΑ
  type("<F7>καλημερα<Enter>");
  EXPECT_EQ(editorState.line, 2);
  EXPECT_EQ(editorState.column, 12);
  type("<F7>привет<Enter>");
  EXPECT_EQ(editorState.line, 3);
  EXPECT_EQ(editorState.column, 9);
}

// What a paste can hold that would break a line of UTF-8 or grow it without end.
TEST_F(UnicodeEditing, PastesOfBadUtf8MarksAndWideTextKeepTheBufferSound) {
  editUtf8(readerState.shown, "a\xff\xc3(b\xed\xa0\x80z\xf0\x9f");
  EXPECT_EQ(text(), Lines{"a\uFFFD\uFFFD(b\uFFFD\uFFFD\uFFFDz\uFFFD\uFFFD"});

  setText({});
  resetEditorState();
  std::string marks = "a";
  for (int i = 0; i < 10000; ++i) marks += "\u0301";
  type(marks + "b<Enter>next");
  std::string kept = "a";
  for (size_t i = 0; i < kMarksPerCharMax; ++i) kept += "\u0301";
  EXPECT_EQ(text(), Lines{kept}) << "the rest of the paste is left out, and said so";
  EXPECT_NE(screenDump().find("At most 8 combining marks on a letter"), std::string::npos) << screenDump();
  EXPECT_NE(screenDump().find("2 lines of the paste left out"), std::string::npos) << screenDump();
}

TEST_F(UnicodeEditing, ThreeHundredLinesOfWideCharactersStayWhole) {
  std::string full;
  for (int i = 0; i < 40; ++i) full += "語";
  Lines lines(kMaxLines, full);
  setText(lines);
  // Typed into a full line (it would pass 80 columns): nothing; Del, then a character that
  // makes the line wrap into a text of 300 lines: refused, the text as it was after Del.
  type("x<Del>x");
  lines[0].erase(0, std::string("語").size());
  EXPECT_EQ(text(), lines);
  EXPECT_NE(screenDump().find("The text is full: 300 lines"), std::string::npos);
}

TEST_F(UnicodeEditing, TheRecoveryFileIsUtf8WhateverTheTextWasIn) {
  testing::TempDir dir{"kavel-rec"};
  platformOverrides.recoveryDir = dir.path;
  setRecoveryTarget(AreaPos{}, readerState.shown);
  setText({"\x01" "CHRS: CP866 2", "\x8f\xe0\xa8\xa2\xa5\xe2", "日本"});  // CP866 "Привет"
  readerState.shown.header.toName = "\x88\xa2\xa0\xad";             // CP866 "Иван"
  {
    HeldText held;
    ASSERT_EQ(saveRecoveryText(dir.path), dir / "KAVEL.REC");
  }
  auto written = testing::readFile(dir / "KAVEL.REC");
  ASSERT_TRUE(written);
  EXPECT_TRUE(isValidUtf8(*written));
  EXPECT_NE(written->find("Привет\n日本\n"), std::string::npos) << *written;
  platformOverrides.recoveryDir.clear();
}

}  // namespace
}  // namespace kavel
