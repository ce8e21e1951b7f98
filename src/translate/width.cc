#include "translate/width.h"

#include <algorithm>

#include "translate/unicode_tables.h"
#include "translate/utf8.h"

namespace kavel {

namespace {

namespace t = unicode_tables;

constexpr char32_t kNoBreakSpace = 0x00A0;

// The glyphs the IBM PC shows for 0x00..0x1F.
constexpr char32_t kPcControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kPcDelGlyph = 0x2302;  // ⌂

// Line and paragraph separators, bidirectional embeddings and overrides, and isolates.
constexpr bool movesTerminalText(char32_t cp) {
  return (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

int tableWidth(char32_t cp) {
  const t::WidthRange* first = t::kWidthRanges;
  const t::WidthRange* last = first + t::kWidthRangeCount;
  auto it = std::upper_bound(first, last, cp,
                             [](char32_t c, const t::WidthRange& r) { return c < r.first; });
  if (it == first) return 1;
  --it;
  return cp <= it->last ? it->width : 1;
}

}  // namespace

char32_t visibleGlyph(char32_t cp) {
  if (cp < 0x20) return kPcControlGlyphs[cp];
  if (cp < 0x7F) return cp;
  if (cp == 0x7F) return kPcDelGlyph;
  if (cp <= 0x9F || movesTerminalText(cp)) return kControlStandIn;
  if (!isScalarValue(cp)) return kReplacementChar;
  return cp;
}

int columnWidth(char32_t cp) {
  if (cp < 0x300) return 1;  // Latin, controls shown as glyphs: no zero-width or wide ones
  if (movesTerminalText(cp) || !isScalarValue(cp)) return 1;
  return tableWidth(cp);
}

size_t layoutLine(std::u32string_view text, size_t start, size_t columns,
                  std::vector<ScreenCell>& cells) {
  cells.clear();
  if (columns == 0) return start;
  size_t i = start;
  const size_t n = text.size();
  while (i < n) {
    const char32_t cp = text[i];
    const int w = columnWidth(cp);
    ScreenCell cell;
    cell.source = i;
    cell.count = 1;
    if (w == 0) {
      // A mark with nothing before it: on a no-break space, the mark itself stays in text.
      if (cells.size() + 1 > columns) break;
      cell.chars[0] = kNoBreakSpace;
    } else if (cells.size() + static_cast<size_t>(w) > columns) {
      if (!cells.empty()) break;
      cell.chars[0] = kReplacementChar;  // a wide character on a line of one column
      ++i;
    } else {
      cell.chars[0] = visibleGlyph(cp);
      cell.width = static_cast<uint8_t>(w);
      ++i;
    }
    const size_t base = cells.size();
    cells.push_back(cell);
    if (cell.width == 2) {
      ScreenCell right;
      right.count = 0;
      right.width = 0;
      right.source = cell.source;
      cells.push_back(right);
    }
    // The marks that follow go with it, the ones beyond the cap left off.
    for (; i < n && columnWidth(text[i]) == 0; ++i) {
      ScreenCell& c = cells[base];
      if (c.count < c.chars.size()) c.chars[c.count++] = text[i];
    }
  }
  return i;
}

size_t columnsOf(std::u32string_view text) {
  size_t columns = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int w = columnWidth(text[i]);
    // A mark with nothing before it takes the column of its no-break space.
    columns += w == 0 ? (i == 0 ? 1 : 0) : static_cast<size_t>(w);
  }
  return columns;
}

size_t cutToColumns(std::u32string_view text, size_t columns) {
  size_t used = 0;
  size_t i = 0;
  while (i < text.size()) {
    const int w = columnWidth(text[i]);
    const size_t need = w == 0 ? (i == 0 ? 1 : 0) : static_cast<size_t>(w);
    if (used + need > columns) break;
    used += need;
    ++i;
    while (i < text.size() && columnWidth(text[i]) == 0) ++i;
  }
  return i;
}

}  // namespace kavel
