// Screen cells as Unicode: the program's bytes as their glyphs in either screen code page,
// code points laid out by their columns, and wide characters that never shift a row, whatever
// writes over them or comes back from a window or a save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translate/charsets.h"

#include "translate/utf8.h"
#include "translate/width.h"
#include "ui/cp437.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel {
namespace {

class ScreenUnicode : public ::testing::Test {
 protected:
  void SetUp() override { headlessStart(); }
  void TearDown() override { setScreenCodePage(kScreenCp437); }
};

std::string row(int r) { return rowUtf8(r); }
std::string blanks(size_t n) { return std::string(n, ' '); }
std::string blanksThen(size_t n, std::string_view tail) {
  std::string s(n, ' ');
  s += tail;
  return s;
}

// Every row of the screen holds whole characters only: each left half is followed by its
// right half and each right half follows its left half; no cell holds a control code.
void expectWholeCharacters() {
  for (int r = 1; r <= ScreenRows(); ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell cell = cellAt(c, r);
      if (cell.width == 2) {
        ASSERT_LT(c, kScreenColumns) << "row " << r;
        EXPECT_EQ(cellAt(c + 1, r).width, 0) << "row " << r << " column " << c;
      }
      if (cell.width == 0) {
        ASSERT_GT(c, 1) << "row " << r;
        EXPECT_EQ(cellAt(c - 1, r).width, 2) << "row " << r << " column " << c;
      } else {
        EXPECT_EQ(visibleGlyph(cell.ch), cell.ch) << "row " << r << " column " << c;
        EXPECT_FALSE(cell.ch >= 0x80 && cell.ch < 0xA0);
      }
    }
  }
}

TEST_F(ScreenUnicode, BytesOfTheProgramShowAsTheGlyphsOfTheScreenCodePage) {
  struct Case {
    std::string bytes;
    int cp;
    std::string utf8;       // rowUtf8 of the written cells
    std::string rowText;    // RowText of them (the bytes, mapped back)
  };
  const Case cases[] = {
      {"\xC9\xCD\xBB\xB3\xB0\xDB", 437, "╔═╗│░█", "\xC9\xCD\xBB\xB3\xB0\xDB"},
      {"\xC9\xCD\xBB\xB3\xB0\xDB", 866, "╔═╗│░█", "\xC9\xCD\xBB\xB3\xB0\xDB"},
      {"\x01\x10\x11\x18\x19\x1A\x1B\x7F", 437, "☺►◄↑↓→←⌂", "\x01\x10\x11\x18\x19\x1A\x1B\x7F"},
      {"\x01\x1B\x7F", 866, "☺←⌂", "\x01\x1B\x7F"},
      {"\xE0\xE1\x81\x9C", 437, "αßü£", "\xE0\xE1\x81\x9C"},
      {"\x8F\xE0\xA8\xF0", 866, "ПриЁ", "\x8F\xE0\xA8\xF0"},
      {std::string("a\0b", 3), 437, "a b", "a b"},  // NUL shows as a blank
      {"\xFF", 437, "\xC2\xA0", "\xFF"},             // the no-break space of byte 255
  };
  for (const Case& c : cases) {
    headlessStart();
    ASSERT_TRUE(setScreenCodePage(c.cp));
    WriteText(1, 1, 7, 0, c.bytes);
    const std::string tail = blanks(kScreenColumns - c.bytes.size());
    EXPECT_EQ(row(1), c.utf8 + tail) << c.cp << " " << c.utf8;
    EXPECT_EQ(RowText(1), c.rowText + tail) << c.cp << " " << c.utf8;
    // The same bytes through every other way of writing them.
    FillRect(1, 2, 1, 2, 7, 0, static_cast<uint8_t>(c.bytes[0]));
    WriteChars(1, 3, c.bytes);
    EXPECT_EQ(cellChar(1, 2), cellChar(1, 1));
    EXPECT_EQ(row(3), row(1));
  }
  // A character the screen code page lacks reads back as '?' in the bytes.
  setScreenCodePage(kScreenCp437);
  writeUnicode(1, 4, 7, 0, U"Жa");
  EXPECT_EQ(RowText(4).substr(0, 2), "?a");
}

TEST_F(ScreenUnicode, WideCharactersTakeTwoCellsAndNeverPassColumn80) {
  writeUnicode(1, 1, 7, 0, U"漢字x");
  EXPECT_EQ(cellChar(1, 1), U'漢');
  EXPECT_EQ(cellAt(1, 1).width, 2);
  EXPECT_EQ(cellAt(2, 1).width, 0);
  EXPECT_EQ(cellChar(2, 1), U'\0');
  EXPECT_EQ(cellChar(3, 1), U'字');
  EXPECT_EQ(cellChar(5, 1), U'x');
  EXPECT_EQ(row(1), "漢字x" + blanks(75));
  EXPECT_EQ(RowText(1).size(), 80u);

  writeUnicode(79, 2, 7, 0, U"漢");  // fits exactly in 79..80
  EXPECT_EQ(cellAt(79, 2).width, 2);
  writeUnicode(80, 3, 7, 0, U"漢");  // alone in one column: the replacement character
  writeUnicode(79, 4, 7, 0, U"a漢b");  // 漢 would take 80..81
  EXPECT_EQ(row(3), blanksThen(79, "\uFFFD"));
  EXPECT_EQ(row(4), blanksThen(78, "a "));
  // Starting before column 1: what falls before it is dropped, half a character is a blank.
  writeUnicode(0, 5, 7, 0, U"漢字");
  EXPECT_EQ(row(5), " 字" + blanks(77));
  writeUnicode(81, 6, 7, 0, U"x");
  EXPECT_EQ(row(6), blanks(80));
  expectWholeCharacters();
}

TEST_F(ScreenUnicode, WritingOverEitherHalfBlanksTheOtherAndNothingMoves) {
  auto fresh = [] {
    FillRect(1, 1, 80, 1, 7, 0, ' ');
    writeUnicode(10, 1, 14, 1, U"漢字");  // columns 10..13
  };
  fresh();
  WriteText(11, 1, 7, 0, "x");  // the right half of 漢
  EXPECT_EQ(row(1), blanks(9) + " x字" + blanks(67));
  EXPECT_EQ(attrAt(10, 1), makeAttr(14, 1));  // the blank keeps the colours
  fresh();
  WriteChars(12, 1, "y");  // the left half of 字
  EXPECT_EQ(row(1), blanks(9) + "漢y " + blanks(67));
  fresh();
  FillRect(11, 1, 12, 1, 7, 0, '-');
  EXPECT_EQ(row(1), blanks(9) + " -- " + blanks(67));
  fresh();
  writeUnicode(11, 1, 7, 0, U"字");  // a wide character over two halves of two others
  EXPECT_EQ(row(1), blanks(9) + " 字 " + blanks(67));
  fresh();
  SetAttributes(11, 1, 11, 1, 2, 0);  // colours alone leave the character whole
  EXPECT_EQ(row(1), blanks(9) + "漢字" + blanks(67));
  expectWholeCharacters();
}

TEST_F(ScreenUnicode, CombiningMarksStayOnTheirLetter) {
  writeUnicode(1, 1, 7, 0, U"e\u0301a\u0308\u0323b");
  EXPECT_EQ(cellChar(1, 1), U'e');
  EXPECT_EQ(cellAt(1, 1).marks[0], U'\u0301');
  EXPECT_EQ(cellChar(2, 1), U'a');
  EXPECT_EQ(cellChar(3, 1), U'b');
  EXPECT_EQ(row(1), "e\u0301a\u0308\u0323b" + blanks(77));
  WriteText(1, 1, 7, 0, "z");  // a new character takes no mark from the old one
  EXPECT_EQ(row(1).substr(0, 1 + 2), "za\xCC");
}

TEST_F(ScreenUnicode, BadTextKeepsTheLayout) {
  // Ten thousand marks on one letter: one cell, two of the marks kept.
  std::u32string marks = U"a";
  marks.append(10000, U'\u0301');
  marks += U"b";
  writeUnicode(1, 1, 7, 0, marks);
  EXPECT_EQ(row(1), "a\u0301\u0301b" + blanks(78));
  // Two thousand wide characters: forty of them fill the row exactly.
  std::u32string wide(2000, U'字');
  writeUnicode(1, 2, 7, 0, wide);
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "字";
  EXPECT_EQ(row(2), forty);
  // Values that are no character, controls and what would move a terminal's text: glyphs.
  const std::u32string bad = {0x110000, 0xD800, 0x1B, 0x9B, 0x85, 0x202E, 0x2028, 0x7F, 0x07, 0};
  writeUnicode(1, 3, 7, 0, bad);
  EXPECT_EQ(row(3), "\uFFFD\uFFFD←▯▯▯▯⌂• " + blanks(70));
  // A mark that is a control never rides on a letter.
  writeUnicode(1, 4, 7, 0, std::u32string{U'a', 0x200B, U'b'});
  EXPECT_EQ(cellChar(2, 4), U'b');
  expectWholeCharacters();
}

// Text in a set written straight from its bytes gives the cells, and the column after them,
// that the same text decoded first gives: over rows that already hold wide characters at the
// edges of what is written, from any column, in UTF-8 and in single-byte sets.
TEST_F(ScreenUnicode, BytesWrittenInOneStepGiveTheCellsOfTheDecodedText) {
  std::string manyMarks = "a";
  for (int i = 0; i < 9; ++i) manyMarks += "\xCC\x81";
  manyMarks += "z";
  std::string pastTheEdge(100, 'w');
  pastTheEdge += "\xCC\x81";
  std::string wideRow;
  for (int i = 0; i < 45; ++i) wideRow += "\xE5\xAD\x97";
  const std::string lines[] = {
      "",
      "plain ASCII text of a message line",
      "Gr\xC3\xBC\xC3\x9F" "e, \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82! "
      "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \xE2\x95\x94\xE2\x95\x90",
      "e\xCC\x81" "a\xCC\x88\xCC\xA3" "b",     // marks on their letters
      "\xCC\x81\xCC\x88x",                       // marks with nothing before them
      manyMarks,                                   // more marks than a cell keeps
      "a\xE2\x80\x8B\xE2\x80\xAE" "b",           // zero-width and direction controls
      "\x01\x1B[2J\x7F\xC2\x85\xC2\x9B",          // controls as glyphs
      "\xC3\x28\xE0\x80\xAF\xED\xA0\x80\xF4\x90\x80\x80\xE6\x97",  // bad bytes
      std::string("x\0y", 3),
      wideRow,                                     // passes column 80 in wide characters
      pastTheEdge,                                 // a mark beyond the last column
      "\xC9\xCD\xBB\xB3\xB0\xDB \x81\xE1\x94\x82\xFF\x8F\xE0",  // bytes of single-byte sets
  };
  std::vector<Charset> sets = {Charset::utf8()};
  for (std::string_view name : {"CP437", "CP866", "KOI8-R", "LATIN-1"}) sets.push_back(*charsetByName(name));
  auto background = [](int r) {
    FillRect(1, r, kScreenColumns, r, 3, 0, ' ');
    for (int c = 1; c < kScreenColumns; c += 3) writeUnicode(c, r, 2, 0, U"\u5B57");
  };
  // Given fewer columns than the row has left (two at least), what the text cut to them in
  // whole characters shows.
  const size_t widths[] = {SIZE_MAX, 2, 7, 49};
  for (Charset cs : sets) {
    for (const std::string& line : lines) {
      for (int column : {-3, 0, 1, 2, 40, 78, 79, 80, 81}) {
        for (size_t columns : widths) {
          if (columns != SIZE_MAX && (column < 1 || columns > static_cast<size_t>(81 - column))) continue;
          background(1);
          background(2);
          std::u32string decoded = decodeText(line, cs);
          if (columns != SIZE_MAX) decoded.resize(cutToColumns(decoded, columns));
          const int general = writeUnicode(column, 1, 14, 1, decoded);
          const int direct = writeDecoded(column, 2, 14, 1, line, cs, columns);
          const std::string where = std::string(charsetName(cs)) + " " + line + " at " +
                                    std::to_string(column) + " in " + std::to_string(columns);
          EXPECT_EQ(direct, general) << where;
          for (int c = 1; c <= kScreenColumns; ++c) ASSERT_EQ(cellAt(c, 2), cellAt(c, 1)) << where << ", column " << c;
        }
      }
    }
  }
  expectWholeCharacters();
}

TEST_F(ScreenUnicode, WindowsSavesAndScrollsGiveWideCharactersBackWhole) {
  const std::string line = "ab漢字cd";
  writeUnicode(1, 3, 7, 0, U"ab漢字cd");  // 漢 in 3..4, 字 in 5..6
  writeUnicode(1, 4, 7, 0, U"ab漢字cd");
  SaveScreen(2);
  // A window whose left edge falls on the right half of 漢 and right edge on the left of 字.
  OpenWindow(4, 2, 5, 5, 7, 1, kFrameSingle);
  expectWholeCharacters();
  EXPECT_EQ(cellChar(3, 3), U' ');
  CloseWindow();
  EXPECT_EQ(row(3), line + blanks(72));
  EXPECT_EQ(row(4), line + blanks(72));

  FillRect(1, 1, 80, 25, 7, 0, 'x');
  RestoreScreen(2);
  EXPECT_EQ(row(3), line + blanks(72));

  // A scroll of columns 4..10 cuts 漢 in both rows: its left halves must not stay alone.
  ScrollRect(0, 4, 3, 10, 4);
  expectWholeCharacters();
  EXPECT_EQ(cellChar(1, 3), U'a');
  EXPECT_EQ(cellChar(5, 3), U'字');
}

}  // namespace
}  // namespace kavel
