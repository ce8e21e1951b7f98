// Importing text files: every kind of line end, soft breaks, the bytes CP866 and UTF-8 need,
// the file's set (UTF-8, UTF-16 with its mark, a single-byte set), long lines, a full text, a
// huge binary file, and the command with its questions.
#include "reader/reader_state.h"
#include "editor/import.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/editor_testing.h"
#include "translate/charsets.h"
#include "translate/text_columns.h"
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

FileSet cp866() { return byteFileSet(byteTable(*charsetByName("CP866"))); }
// CP866 bytes as the UTF-8 the lines hold.
std::string fromCp866(std::string_view bytes) { return encodeUtf8(decodeText(bytes, *charsetByName("CP866"))); }

Lines importInto(const Lines& before, int at, std::string_view bytes, FileSet set = FileSet{}) {
  MsgLines t;
  setLines(t, before);
  EditorState s = stateAt(t, at, 1);
  TextImporter imp(t, s, at, set);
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
  EXPECT_EQ(importInto({}, 1, "soft\x8D\nnext\x8D\x8Alast", cp866()), (Lines{"soft~", "next~", "last"}));
  EXPECT_EQ(importInto({}, 1, "\x8D\xE0\x8A\xA0 \xD0\x9A\xD0\x8D", cp866()),
            (Lines{"НрКа ╨Ъ╨Н"}));
  // In UTF-8 both bytes are only parts of characters.
  EXPECT_EQ(importInto({}, 1, "\xD0\x9A\xD0\x8D\x8D\nx"), (Lines{"КЍ\uFFFD", "x"}));
  // A file whose lines end in LF alone: 0x8D LF is a character and a line end (CP866 "ON" at
  // the end of a line, the UTF-8 "Tokyo" with macron), unless a blank comes before it.
  struct LfCase {
    std::string bytes;
    Lines lines;
  } lfCases[] = {
      {"\x8E\x8D\nnext", {"ОН", "next"}},
      {"Toky\xC5\x8D\nnext", {fromCp866("Toky\xC5\x8D"), "next"}},
      {"soft \x8D\nnext", {"soft ~", "next"}},
  };
  for (const LfCase& c : lfCases) {
    MsgLines t;
    setLines(t, {});
    EditorState s = stateAt(t, 1, 1);
    TextImporter imp(t, s, 1, cp866());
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
    TextImporter imp(t, s, 5, FileSet{});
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
  for (const FileSet& set : {cp866(), FileSet{}}) {
    setLines(t, {});
    TextImporter imp(t, s, 1, set);
    EXPECT_FALSE(imp.feed(junk));  // full long before the end
    imp.finish();
    for (int k = 1; k <= kMaxLines; ++k) {
      const std::string& line = t.lines[static_cast<size_t>(k)];
      EXPECT_TRUE(isValidUtf8(line)) << k;
      EXPECT_LE(textColumns(line), 78) << k;
    }
    EXPECT_FALSE(t.lines[300].empty() && t.lines[299].empty());
  }
}

// Characters, not bytes: a line breaks at 77 columns, wide characters taking two; a letter
// keeps at most kMarksPerCharMax combining marks, the rest counted.
TEST_F(Import, LinesAreMeasuredInColumnsAndMarksAreBounded) {
  std::string wide;
  for (int i = 0; i < 30; ++i) wide += "日本 ";
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "日本 ";  // 75 columns; a sixteenth word would pass 77
  EXPECT_EQ(importInto({}, 1, wide), (Lines{fifteen + "~", fifteen}));
  std::string marks = "a";
  for (int i = 0; i < 10000; ++i) marks += "\xCC\x81";
  MsgLines t;
  setLines(t, {});
  EditorState s = stateAt(t, 1, 1);
  TextImporter imp(t, s, 1, FileSet{});
  imp.feed(marks + "b");
  imp.finish();
  std::string want = "a";
  for (size_t i = 0; i < kMarksPerCharMax; ++i) want += "\xCC\x81";
  EXPECT_EQ(linesOf(t), Lines{want + "b"});
  EXPECT_EQ(imp.marksLeftOut, 10000 - kMarksPerCharMax);
}

TEST(Utf16, PiecesGiveUtf8AndLoneSurrogatesGiveReplacement) {
  // "Жx😀" little-endian, fed a byte at a time: the pair and the units are cut everywhere.
  const std::string le("\x16\x04x\x00\x3D\xD8\x00\xDE", 8);
  Utf16ToUtf8 a(false);
  std::string out;
  for (char c : le) out += a.feed(std::string_view(&c, 1));
  out += a.finish();
  EXPECT_EQ(out, "Жx😀");
  Utf16ToUtf8 b(true);
  out = b.feed(std::string("\xD8\x3D\x00y\xDC\x00\x04", 7));
  out += b.finish();  // the odd byte at the end
  EXPECT_EQ(out, "\uFFFDy\uFFFD\uFFFD");
  EXPECT_EQ(fileMarkOf("\xFF\xFEx"), FileMark::kUtf16Le);
  EXPECT_EQ(fileMarkOf("\xFE\xFF"), FileMark::kUtf16Be);
  EXPECT_EQ(fileMarkOf("\xEF\xBB\xBF" "a"), FileMark::kUtf8);
  EXPECT_EQ(fileMarkOf("\xEF\xBB"), FileMark::kNone);
  Utf8Check check;
  check.feed("\xD0");
  EXPECT_FALSE(check.valid());
  EXPECT_TRUE(check.validSoFar());
  check.feed("\x96\xE2\x82");
  check.feed("\xAC");
  EXPECT_TRUE(check.valid());
  check.feed("\x8D");
  EXPECT_FALSE(check.validSoFar());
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

// A file that is not UTF-8 is in the message's set; under a translation the user may say it is
// in PC-8, the screen's set, instead. A UTF-8 or UTF-16 file is taken as it is, unasked.
TEST_F(ImportCommand, TheFilesSetDecidesItsCharacters) {
  Translation latin = identityTranslation();
  latin.name = "LATIN-1";
  setTranslationList({"none", "LATIN-1"}, {"", ""});
  setCurrentTranslation(latin);
  translateState.activeIndex = 1;
  testing::writeBytes(dir / "pc8.txt", "\xE4");                        // CP437 sigma, Latin-1 a-umlaut
  testing::writeBytes(dir / "utf8.txt", "\xEF\xBB\xBF\xD0\x96\xE2\x82\xAC");  // mark, "Ж€"
  testing::writeBytes(dir / "plain8.txt", "\xCE\xB1\xCF\x89");         // "αω" without a mark
  testing::writeBytes(dir / "le.txt", std::string("\xFF\xFE\x16\x04\r\x00\n\x00\x3D\xD8\x00\xDE", 12));
  testing::writeBytes(dir / "be.txt", std::string("\xFE\xFF\x04\x16", 4));
  testing::ScopedCwd cwd(dir.path);
  setText({});
  editorState = stateAt(readerState.shown.text, 1, 1);
  scriptText("<Ctrl-Backspace>pc8.txt<Enter><Enter>");  // "Translate "
  importFile(readerState.shown.text, editorState);
  EXPECT_EQ(readerState.shown.text.lines[1], "Σ");
  scriptText("<Ctrl-Backspace>pc8.txt<Enter><Right><Enter>");  // "  Don't   "
  importFile(readerState.shown.text, editorState);
  EXPECT_EQ(readerState.shown.text.lines[1], "ä");
  scriptText("<Ctrl-Backspace>pc8.txt<Enter><Esc>");
  EXPECT_EQ(importFile(readerState.shown.text, editorState), Redraw::kNothing);
  for (const char* name : {"utf8.txt", "plain8.txt", "le.txt", "be.txt"}) {
    scriptText(std::string("<Ctrl-Backspace>") + name + "<Enter>");
    importFile(readerState.shown.text, editorState);
    EXPECT_EQ(scriptRemaining(), 0u) << name << ": no question";
  }
  EXPECT_EQ(text(), (Lines{"Ж", "Ж", "😀", "αω", "Ж€", "ä", "Σ"}));
}

}  // namespace
}  // namespace kavel
