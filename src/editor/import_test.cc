// Importing text files: every kind of line end, soft breaks, the bytes CP866 and UTF-8 need,
// long lines, a full text, a huge binary file, and the command with its questions.
#include "reader/reader_state.h"
#include "editor/import.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/editor_testing.h"
#include "translate/translate.h"
#include "ui/dialog_box.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel {
namespace {

using testing::Lines;
using testing::linesOf;
using testing::setLines;
using testing::stateAt;

Lines importInto(const Lines& before, int at, std::string_view bytes, bool translate = false) {
  MsgLines t;
  setLines(t, before);
  EditorState s = stateAt(t, at, 1);
  TextImporter imp(t, s, at, translate);
  imp.feed(bytes);
  imp.finish();
  return linesOf(t);
}

class Import : public testing::EditorFixture {};

TEST_F(Import, EveryLineEndGivesOneLine) {
  const Lines expected{"one", "two", "", "three", "before", "after"};
  EXPECT_EQ(importInto({"before", "after"}, 1, "one\r\ntwo\r\n\r\nthree"), expected);
  EXPECT_EQ(importInto({"before", "after"}, 1, "one\ntwo\n\nthree"), expected);
  EXPECT_EQ(importInto({"before", "after"}, 1, "one\rtwo\r\rthree"), expected);
  // A file that ends in a line end: the text that was there follows on a line of its own.
  EXPECT_EQ(importInto({"after"}, 1, "one\r\n"), (Lines{"one", "", "after"}));
}

TEST_F(Import, SoftBreaksAndTheBytesOtherCodePagesNeed) {
  // 0x8D LF and 0x8D 0x8A are soft line ends; a lone 0x8D or 0x8A is a letter (CP866 "Н", "К").
  EXPECT_EQ(importInto({}, 1, "soft\x8D\nnext\x8D\x8Alast"), (Lines{"soft~", "next~", "last"}));
  EXPECT_EQ(importInto({}, 1, "\x8D\xE0\x8A\xA0 \xD0\x9A\xD0\x8D"), (Lines{"\x8D\xE0\x8A\xA0 \xD0\x9A\xD0\x8D"}));
  // A file whose lines end in LF alone: 0x8D LF is a character and a line end (CP866 "ON" at
  // the end of a line, the UTF-8 "Tokyo" with macron), unless a blank comes before it.
  struct LfCase {
    std::string bytes;
    Lines lines;
  } lfCases[] = {
      {"\x8E\x8D\nnext", {"\x8E\x8D", "next"}},
      {"Toky\xC5\x8D\nnext", {"Toky\xC5\x8D", "next"}},
      {"soft \x8D\nnext", {"soft ~", "next"}},
  };
  for (const LfCase& c : lfCases) {
    MsgLines t;
    setLines(t, {});
    EditorState s = stateAt(t, 1, 1);
    TextImporter imp(t, s, 1, false);
    imp.lfEndsLines = true;
    imp.feed(c.bytes);
    imp.finish();
    EXPECT_EQ(linesOf(t), c.lines) << c.bytes;
  }
  // NUL is dropped; Tab fills up to the next stop.
  EXPECT_EQ(importInto({}, 1, std::string("a\0b\tc", 5)), (Lines{"ab      c"}));
}

TEST_F(Import, LongLinesBreakAtTheirLastBlankWithSoftEnds) {
  std::string longLine;
  for (int i = 0; i < 20; ++i) longLine += "word" + std::to_string(i % 10) + " ";
  longLine += "end";  // 123 characters
  Lines got = importInto({}, 1, longLine + "\r\nnext");
  ASSERT_GE(got.size(), 3u);
  for (size_t i = 0; i + 1 < got.size(); ++i) EXPECT_LE(got[i].size(), 79u) << got[i];
  // The blank at the break stays with the line: saved and read back the words stay apart.
  EXPECT_EQ(got[0], "word0 word1 word2 word3 word4 word5 word6 word7 word8 word9 word0 word1 word2 ~");
  EXPECT_EQ(got[1], "word3 word4 word5 word6 word7 word8 word9 end");
  EXPECT_EQ(got[2], "next");
  // A line without a blank stays whole at 78 and goes on in a new line.
  got = importInto({}, 1, std::string(100, 'x'));
  EXPECT_EQ(got, (Lines{std::string(78, 'x').append("~"), std::string(22, 'x')}));
}

TEST_F(Import, AFullTextStopsTheImportAndKeepsEveryLine) {
  Lines text(290, "old");
  text[289] = "last old line";
  std::string file;
  for (int i = 0; i < 50; ++i) file += "new " + std::to_string(i) + "\r\n";
  Lines got = importInto(text, 5, file);
  ASSERT_EQ(got.size(), 300u);
  EXPECT_EQ(got[4], "new 0");
  EXPECT_EQ(got[13], "new 9");
  EXPECT_EQ(got[14], "old");
  EXPECT_EQ(got[299], "last old line");
  // The lines that did not fit are counted, the one cut at the limit among them.
  {
    MsgLines t;
    setLines(t, text);
    EditorState s = stateAt(t, 5, 1);
    TextImporter imp(t, s, 5, false);
    EXPECT_FALSE(imp.feed(file.substr(0, 100)));
    imp.feed(file.substr(100));
    imp.finish();
    EXPECT_EQ(imp.linesLeftOut(), 40);
    EXPECT_EQ(imp.linesImported(), 10);
  }
  // Nothing is imported into a text that is full already.
  Lines full(300, "x");
  EXPECT_EQ(importInto(full, 1, "new\r\n"), full);
}

TEST_F(Import, TenMegabytesOfBinaryStopAtLineThreeHundred) {
  std::string junk(10u << 20, '\0');
  uint32_t x = 12345;
  for (char& c : junk) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  MsgLines t;
  setLines(t, {});
  EditorState s = stateAt(t, 1, 1);
  TextImporter imp(t, s, 1, false);
  EXPECT_FALSE(imp.feed(junk));  // full long before the end
  imp.finish();
  for (int k = 1; k <= kMaxLines; ++k) EXPECT_LE(t.lines[static_cast<size_t>(k)].size(), 78u);
  EXPECT_FALSE(t.lines[300].empty() && t.lines[299].empty());
}

class ImportCommand : public testing::EditorFixture {
 protected:
  testing::TempDir dir{"kavel-import"};
};

TEST_F(ImportCommand, ATypedFileNameIsReadAtTheCursorLine) {
  testing::writeBytes(dir / "note.txt", "imported\nlines\n");
  testing::ScopedCwd cwd(dir.path);
  setText({"first", "second"});
  editorState = stateAt(readerState.shown.text, 2, 1);
  scriptText("<Ctrl-Backspace>note.txt<Enter>");
  EXPECT_EQ(importFile(readerState.shown.text, editorState), Redraw::kWindow);
  EXPECT_EQ(text(), (Lines{"first", "imported", "lines", "", "second"}));
  EXPECT_EQ(openWindowCount(), 0);
}

TEST_F(ImportCommand, AFileThatDoesNotFitSaysHowManyOfItsLinesWereLeftOut) {
  std::string file;
  for (int i = 1; i <= 20; ++i) file += "new " + std::to_string(i) + "\n";
  testing::writeBytes(dir / "long.txt", file);
  testing::ScopedCwd cwd(dir.path);
  Lines text(295, "old");
  setText(text);
  editorState = stateAt(readerState.shown.text, 10, 1);
  scriptText("<Ctrl-Backspace>long.txt<Enter>");
  EXPECT_THROW(importFile(readerState.shown.text, editorState), ScriptExhausted);  // the notice waits
  EXPECT_NE(screenDump().find("The text is full: 300 lines"), std::string::npos) << screenDump();
  EXPECT_NE(screenDump().find("15 lines of the file left out"), std::string::npos) << screenDump();
  while (openWindowCount() > 0) CloseWindow();
  EXPECT_EQ(readerState.shown.text.lines[14], "new 5");
  EXPECT_EQ(readerState.shown.text.lines[15], "old");
  EXPECT_EQ(readerState.shown.text.lines[300], "old");
}

TEST_F(ImportCommand, TheFieldOffersTheCurrentDirectoryAndAnythingElseGoesToThePicker) {
  testing::writeBytes(dir / "empty.txt", "");
  testing::writeBytes(dir / "picked.txt", "from the picker");
  testing::ScopedCwd cwd(dir.path);
  setText({"x"});
  editorState = stateAt(readerState.shown.text, 1, 1);
  // The mask as offered lists the directory: "..", empty.txt, picked.txt.
  scriptText("<Enter>");
  EXPECT_THROW(importFile(readerState.shown.text, editorState), ScriptExhausted);
  std::string offered = dir.path + "*.*";
  if (offered.size() <= kFindTextMax) {
    EXPECT_NE(screenDump().find(offered), std::string::npos);
  }
  EXPECT_NE(screenDump().find("picked.txt"), std::string::npos) << screenDump();
  while (openWindowCount() > 0) CloseWindow();
  scriptText("<Enter><Down><Down><Enter>");
  EXPECT_EQ(importFile(readerState.shown.text, editorState), Redraw::kWindow);
  EXPECT_EQ(text(), (Lines{"from the picker", "x"}));
  // An empty file is not read: the picker opens on its name; Esc there ends the command.
  scriptText("<Ctrl-Backspace>empty.txt<Enter><Esc>");
  EXPECT_EQ(importFile(readerState.shown.text, editorState), Redraw::kNothing);
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(text(), (Lines{"from the picker", "x"}));
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), dir.path));
  // Esc in the field: nothing at all.
  scriptText("<Esc>");
  EXPECT_EQ(importFile(readerState.shown.text, editorState), Redraw::kNothing);
  EXPECT_EQ(openWindowCount(), 0);
}

TEST_F(ImportCommand, AFileThatCannotBeOpenedIsNamedInTheDosErrorBox) {
  // A file the picker lists but this process may not read (a directory's name would not be
  // listed as a file; a file without read permission is, unless we are root).
  testing::writeBytes(dir / "locked.txt", "secret");
  std::filesystem::permissions(dir / "locked.txt", std::filesystem::perms::none);
  if (testing::readFile(dir / "locked.txt")) GTEST_SKIP() << "running as root: every file is readable";
  testing::ScopedCwd cwd(dir.path);
  setText({"x"});
  editorState = stateAt(readerState.shown.text, 1, 1);
  scriptText("<Ctrl-Backspace>locked.txt<Enter>");
  EXPECT_THROW(importFile(readerState.shown.text, editorState), ScriptExhausted);  // the box waits for Ok
  std::string screen = screenDump();
  EXPECT_NE(screen.find("Can't open the file"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Dos Error : 5"), std::string::npos) << screen;
  EXPECT_EQ(text(), Lines{"x"});
}

TEST_F(ImportCommand, UnderATranslationTheFileMayBeTranslatedOrLeftAlone) {
  Translation upper = identityTranslation();
  upper.name = "UPPER";
  for (int c = 'a'; c <= 'z'; ++c) upper.typing[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 32);
  setTranslationList({"none", "UPPER"}, {"", ""});
  setCurrentTranslation(upper);
  translateState.activeIndex = 1;
  testing::writeBytes(dir / "pc8.txt", "abc");
  testing::ScopedCwd cwd(dir.path);
  setText({});
  editorState = stateAt(readerState.shown.text, 1, 1);
  scriptText("<Ctrl-Backspace>pc8.txt<Enter><Enter>");  // "Translate "
  importFile(readerState.shown.text, editorState);
  EXPECT_EQ(readerState.shown.text.lines[1], "ABC");
  scriptText("<Ctrl-Backspace>pc8.txt<Enter><Right><Enter>");  // "  Don't   "
  importFile(readerState.shown.text, editorState);
  EXPECT_EQ(readerState.shown.text.lines[1], "abc");
  scriptText("<Ctrl-Backspace>pc8.txt<Enter><Esc>");
  EXPECT_EQ(importFile(readerState.shown.text, editorState), Redraw::kNothing);
  EXPECT_EQ(text(), (Lines{"abc", "ABC"}));
}

}  // namespace
}  // namespace kavel
