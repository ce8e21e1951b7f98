// How text takes the columns of the screen: the width of each code point, what the screen
// shows for the ones a terminal must never receive raw, and the layout of a line into cells.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kavel {

// The columns a code point takes: 0 for combining marks and other zero-width characters, 2
// for East Asian wide and fullwidth characters and emoji, 1 for everything else, control
// codes included (the screen shows each as a visible glyph, see visibleGlyph).
int columnWidth(char32_t cp);

// Latin and Cyrillic letters, digits and signs of one column that show as themselves and are no
// combining mark: the bulk of most messages, laid out without a table look-up.
constexpr bool plainNarrow(char32_t cp) {
  return (cp - 0x20 < 0x5F) || (cp - 0xA0 < 0x300 - 0xA0) || (cp - 0x400 < 0x483 - 0x400);
}

// What the screen shows for a code point, so that nothing reaches the terminal as a control:
// the glyph of the IBM PC for C0 controls (0x01 ☺, 0x0D ♪, 0x1B ←, ...; NUL a blank) and DEL
// (⌂); a visible stand-in (▯) for C1 controls and for the characters that move a terminal's
// text or its direction (line and paragraph separators, bidirectional embeddings, overrides
// and isolates); U+FFFD for a value that is no character. Everything else is itself.
char32_t visibleGlyph(char32_t cp);
constexpr char32_t kControlStandIn = 0x25AF;  // ▯

// Combining marks one cell keeps on its character; further ones are left off the screen, so
// that a letter with thousands of marks costs no more than one with a few.
constexpr size_t kMaxMarksPerCell = 4;

// One column of a laid-out line.
struct ScreenCell {
  std::array<char32_t, 1 + kMaxMarksPerCell> chars{};  // the character shown, then its marks
  uint8_t count = 0;  // chars used; 0 for the right half of a wide character
  uint8_t width = 1;  // 1; 2 for the left half of a wide character, 0 for its right half
  size_t source = 0;  // index in the text of the character
};

// Lays the text out from index start into at most `columns` cells, one per column, and gives
// the index of the first code point left for the next line (text.size() when none is).
// - A wide character takes two cells; one that does not fit the last column goes to the next
//   line (this one ends a column short). On a line of one column it shows as U+FFFD.
// - Combining marks go with the character before them, however many (kMaxMarksPerCell of
//   them are kept); a mark with nothing before it goes on a no-break space.
// - Every character is shown by its visibleGlyph.
// Columns 0 lays out nothing.
size_t layoutLine(std::u32string_view text, size_t start, size_t columns,
                  std::vector<ScreenCell>& cells);

// The columns a code point adds to a line, as layoutLine counts them: its width, and the one
// column of the no-break space a mark with nothing before it (first) shows on.
size_t columnsAdded(char32_t cp, bool first);

// The columns a text takes, as layoutLine counts them.
size_t columnsOf(std::u32string_view text);
// How many code points of the text fit in `columns` in whole characters: a wide character is
// not split, and the marks after the last character that fits come with it.
size_t cutToColumns(std::u32string_view text, size_t columns);

}  // namespace kavel
