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

using t::movesTerminalText;

// What the screen shows for U+0000..U+009F.
constexpr std::array<char32_t, 0xA0> kLowGlyphs = [] {
  std::array<char32_t, 0xA0> g{};
  for (char32_t cp = 0; cp < 0xA0; ++cp) {
    g[cp] = cp < 0x20 ? kPcControlGlyphs[cp] : cp < 0x7F ? cp : cp == 0x7F ? kPcDelGlyph
                                                                         : kControlStandIn;
  }
  return g;
}();

int tableWidth(char32_t cp) {
  const t::WidthRange* first = t::kWidthRanges;
  const t::WidthRange* last = first + t::kWidthRangeCount;
  auto it = std::upper_bound(first, last, cp,
                             [](char32_t c, const t::WidthRange& r) { return c < r.first; });
  if (it == first) return 1;
  --it;
  return cp <= it->last ? it->width : 1;
}

inline char32_t glyphOf(char32_t cp) {
  if (cp < 0xA0) return kLowGlyphs[cp];
  if (cp < 0x2028) return cp;
  if (movesTerminalText(cp)) return kControlStandIn;
  if (!isScalarValue(cp)) return kReplacementChar;
  return cp;
}

inline int widthOf(char32_t cp) {
  if (cp < 0x10000) return (t::kBmpWidths[cp >> 2] >> (2 * (cp & 3))) & 3;
  return cp <= kLastCodePoint ? tableWidth(cp) : 1;
}

}  // namespace

char32_t visibleGlyph(char32_t cp) { return glyphOf(cp); }

int columnWidth(char32_t cp) { return widthOf(cp); }

size_t layoutLine(std::u32string_view text, size_t start, size_t columns,
                  std::vector<ScreenCell>& cells) {
  cells.clear();
  if (columns == 0) return start;
  size_t i = start;
  const size_t n = text.size();
  int w = i < n ? widthOf(text[i]) : 1;  // the width of text[i]
  while (i < n) {
    // A run of plain narrow characters, one cell each. The last of the run is left to the
    // general path below when a character that is not plain follows: a mark may go with it.
    const size_t room = columns - cells.size();
    const size_t limit = std::min(n, i + room + 1);
    size_t end = i;
    while (end < limit && plainNarrow(text[end])) ++end;
    if (end < limit && end > i) --end;
    const size_t run = std::min(end - i, room);
    if (run > 0) {
      const size_t first = cells.size();
      cells.resize(first + run);
      for (size_t k = 0; k < run; ++k) {
        ScreenCell& cell = cells[first + k];
        cell.chars[0] = text[i + k];
        cell.count = 1;
        cell.source = i + k;
      }
      i += run;
      if (i == n) break;
      w = widthOf(text[i]);
    }
    char32_t shown;
    uint8_t width = 1;
    if (w == 0) {
      // A mark with nothing before it: on a no-break space, the mark itself stays in text.
      if (cells.size() + 1 > columns) break;
      shown = kNoBreakSpace;
    } else if (cells.size() + static_cast<size_t>(w) > columns) {
      if (!cells.empty()) break;
      shown = kReplacementChar;  // a wide character on a line of one column
      ++i;
    } else {
      shown = glyphOf(text[i]);
      width = static_cast<uint8_t>(w);
      ++i;
    }
    const size_t base = cells.size();
    ScreenCell& cell = cells.emplace_back();
    cell.chars[0] = shown;
    cell.count = 1;
    cell.width = width;
    cell.source = w == 0 ? i : i - 1;
    if (width == 2) {
      ScreenCell& right = cells.emplace_back();
      right.count = 0;
      right.width = 0;
      right.source = i - 1;
    }
    // The marks that follow go with it, the ones beyond the cap left off.
    for (; i < n; ++i) {
      w = widthOf(text[i]);
      if (w != 0) break;
      ScreenCell& c = cells[base];
      if (c.count < c.chars.size()) c.chars[c.count++] = text[i];
    }
  }
  return i;
}

size_t columnsAdded(char32_t cp, bool first) {
  const int w = widthOf(cp);
  // A mark with nothing before it takes the column of its no-break space.
  return w == 0 ? (first ? 1 : 0) : static_cast<size_t>(w);
}

size_t columnsOf(std::u32string_view text) {
  size_t columns = 0;
  for (size_t i = 0; i < text.size(); ++i) columns += columnsAdded(text[i], i == 0);
  return columns;
}

size_t cutToColumns(std::u32string_view text, size_t columns) {
  size_t used = 0;
  size_t i = 0;
  while (i < text.size()) {
    const size_t need = columnsAdded(text[i], i == 0);
    if (used + need > columns) break;
    used += need;
    ++i;
    while (i < text.size() && widthOf(text[i]) == 0) ++i;
  }
  return i;
}

}  // namespace kavel
