#include "translate/width.h"

#include <gtest/gtest.h>

#include "translate/utf8.h"

namespace kavel {
namespace {

TEST(Width, CodePointsTakeZeroOneOrTwoColumns) {
  struct Case {
    char32_t cp;
    int width;
  };
  const Case cases[] = {
      {U'A', 1},    {U'é', 1},    {U'Ж', 1},    {U'Ω', 1},    {U'╔', 1},   {0x01, 1},
      {0x1B, 1},    {0x9B, 1},    {0x0301, 0},  {0x0483, 0},  {0x200B, 0}, {U'中', 2},
      {U'한', 2},   {0xFF21, 2},  {U'😀', 2},   {0x202E, 1},  {0xFFFD, 1}, {0x110000, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(columnWidth(c.cp), c.width) << std::hex << static_cast<uint32_t>(c.cp);
}

TEST(Width, ControlsShowAsVisibleGlyphsOfOneColumn) {
  struct Case {
    char32_t cp;
    char32_t glyph;
  };
  const Case cases[] = {{0x00, U' '},     {0x01, U'☺'},     {0x0D, U'♪'},     {0x1B, U'←'},
                        {0x1F, U'▼'},     {0x7F, U'⌂'},     {0x85, U'▯'},     {0x9B, U'▯'},
                        {0x202E, U'▯'},   {0x2028, U'▯'},   {0xD800, 0xFFFD}, {0x110000, 0xFFFD},
                        {U'A', U'A'},     {U'Ж', U'Ж'}};
  for (const Case& c : cases) EXPECT_EQ(visibleGlyph(c.cp), c.glyph) << std::hex << static_cast<uint32_t>(c.cp);
  for (char32_t cp = 0; cp < 0xA0; ++cp) {
    const char32_t g = visibleGlyph(cp);
    EXPECT_TRUE(g >= 0xA0 || (g >= 0x20 && g < 0x7F)) << std::hex << static_cast<uint32_t>(cp);
    EXPECT_EQ(columnWidth(g), 1) << std::hex << static_cast<uint32_t>(cp);
  }
}

// What every laid-out line must hold, whatever its text.
void checkLine(const std::vector<ScreenCell>& cells, size_t columns) {
  ASSERT_LE(cells.size(), columns);
  for (size_t i = 0; i < cells.size(); ++i) {
    const ScreenCell& c = cells[i];
    if (c.width == 0) {
      ASSERT_TRUE(i > 0 && cells[i - 1].width == 2) << "right half without its left at " << i;
      continue;
    }
    ASSERT_GE(c.count, 1);
    ASSERT_LE(c.count, c.chars.size());
    EXPECT_EQ(columnWidth(c.chars[0]), c.width);
    EXPECT_EQ(visibleGlyph(c.chars[0]), c.chars[0]) << "a control reaches the screen";
    if (c.width == 2) {
      ASSERT_TRUE(i + 1 < cells.size() && cells[i + 1].width == 0);
    }
  }
}

// The text laid out line after line: the cells each line takes.
std::vector<size_t> layoutAll(std::u32string_view text, size_t columns,
                              std::vector<std::vector<ScreenCell>>* lines = nullptr) {
  std::vector<size_t> widths;
  std::vector<ScreenCell> cells;
  for (size_t at = 0; at < text.size();) {
    const size_t next = layoutLine(text, at, columns, cells);
    checkLine(cells, columns);
    EXPECT_GT(next, at) << "no progress";
    if (next <= at) break;
    widths.push_back(cells.size());
    if (lines != nullptr) lines->push_back(cells);
    at = next;
  }
  return widths;
}

TEST(Width, LinesOfWideCharactersNeverPassTheEdgeNorSplitOne) {
  // Narrow letters fill each line to its last column.
  EXPECT_EQ(layoutAll(std::u32string(200, U'ж'), 80), (std::vector<size_t>{80, 80, 40}));
  // 2 000 wide characters: 40 to a line of 80.
  EXPECT_EQ(layoutAll(std::u32string(2000, U'中'), 80), std::vector<size_t>(50, 80));
  // One narrow character first: the 40th wide one does not fit column 80 and goes on.
  std::u32string shifted(1, U'a');
  shifted.append(40, U'日');
  EXPECT_EQ(layoutAll(shifted, 80), (std::vector<size_t>{79, 2}));
  // A wide character on a line of one column shows as U+FFFD instead of never fitting.
  std::vector<std::vector<ScreenCell>> lines;
  EXPECT_EQ(layoutAll(U"中a", 1, &lines), (std::vector<size_t>{1, 1}));
  EXPECT_EQ(lines[0][0].chars[0], kReplacementChar);
  std::vector<ScreenCell> cells;
  EXPECT_EQ(layoutLine(U"abc", 0, 0, cells), 0u);
  EXPECT_TRUE(cells.empty());
}

TEST(Width, CombiningMarksStayWithTheirLetterUpToTheCap) {
  // 10 000 marks on one letter: one cell, kMaxMarksPerCell of them kept, all of them read.
  std::u32string text(1, U'e');
  text.append(10000, 0x0301).push_back(U'x');
  std::vector<ScreenCell> cells;
  EXPECT_EQ(layoutLine(text, 0, 80, cells), text.size());
  checkLine(cells, 80);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].count, 1 + kMaxMarksPerCell);
  EXPECT_EQ(cells[1].chars[0], U'x');
  EXPECT_EQ(cells[1].source, text.size() - 1);
  // The mark after the last column goes with its letter, not to the next line.
  text.assign(80, U'a').append(U"\u0301b");
  EXPECT_EQ(layoutLine(text, 0, 80, cells), 81u);
  EXPECT_EQ(cells[79].count, 2);
  // A mark with nothing before it sits on a no-break space; one on a wide letter stays on it.
  EXPECT_EQ(layoutLine(U"\u0301a中\u0308", 0, 80, cells), 4u);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0].chars[0], 0x00A0);
  EXPECT_EQ(cells[0].chars[1], 0x0301);
  EXPECT_EQ(cells[2].count, 2);
  EXPECT_EQ(cells[2].chars[1], 0x0308);
  // Control codes show as their glyphs.
  EXPECT_EQ(layoutLine(U"\x1B[2J", 0, 80, cells), 4u);
  EXPECT_EQ(cells[0].chars[0], U'←');
}

TEST(Width, CutsAndCountsAreInWholeCharacters) {
  struct Case {
    std::u32string_view text;
    size_t columns;
    size_t kept;
  };
  const Case cases[] = {
      {U"abc", 2, 2},         {U"abc", 9, 3},           {U"a中b", 2, 1},
      {U"a中b", 3, 2},         {U"e\u0301\u0301x", 1, 3}, {U"\u0301x", 1, 1},
      {U"", 5, 0},            {U"中", 1, 0},             {U"Привет", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(encodeUtf8(c.text) + " in " + std::to_string(c.columns));
    EXPECT_EQ(cutToColumns(c.text, c.columns), c.kept);
    EXPECT_LE(columnsOf(c.text.substr(0, c.kept)), c.columns);
    // What layoutLine puts on a line of that width is what the cut keeps.
    std::vector<ScreenCell> cells;
    if (c.columns >= 2) {
      EXPECT_EQ(layoutLine(c.text, 0, c.columns, cells), c.kept);
    }
  }
  EXPECT_EQ(columnsOf(U"a中b"), 4u);
  EXPECT_EQ(columnsOf(U"\u0301a\u0301"), 2u);
}

}  // namespace
}  // namespace kavel
