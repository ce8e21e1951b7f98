#include "translate/text_columns.h"

#include <array>
#include <cstdint>

#include "translate/unicode_tables.h"
#include "translate/utf8.h"
#include "translate/width.h"

namespace kavel {

namespace {

inline int widthOf(char32_t cp) {
  if (cp < 0x10000) return (unicode_tables::kBmpWidths[cp >> 2] >> (2 * (cp & 3))) & 3;
  return columnWidth(cp);
}

// For each byte that starts a UTF-8 sequence: whether some code point it starts takes no
// column (can be a mark). Two-byte sequences are looked at one by one: Latin, Greek and
// Cyrillic letters never are, so most lines need no second look at their next character.
struct MarkLeads {
  std::array<bool, 256> can{};
  MarkLeads() {
    for (int b = 0; b < 256; ++b) can[static_cast<size_t>(b)] = b >= 0xE0;  // three and four bytes: looked at
    for (char32_t cp = 0x80; cp < 0x800; ++cp)
      if (columnWidth(cp) == 0) can[0xC0 | (cp >> 6)] = true;
  }
};
const MarkLeads kMarkLeads;

}  // namespace

void CharWalk::step() {
  start_ = next_;
  marks_ = 0;
  if (start_ >= text_.size()) {
    columns_ = 0;
    return;
  }
  size_t p = start_;
  const uint8_t b = static_cast<uint8_t>(text_[p]);
  if (b >= 0x20 && b < 0x7F) {
    // Printable ASCII: one column, and only a byte of 0x80 or more can be a mark after it.
    ++p;
    columns_ = 1;
    if (p == text_.size() || static_cast<uint8_t>(text_[p]) < 0x80) {
      next_ = p;
      return;
    }
  } else {
    const int w = widthOf(decodeUtf8At(text_, p));
    columns_ = w == 0 ? 1 : w;  // marks with nothing before them: on a no-break space
  }
  while (p < text_.size()) {
    if (!kMarkLeads.can[static_cast<uint8_t>(text_[p])]) break;  // no ASCII, no letter is a mark
    size_t q = p;
    if (widthOf(decodeUtf8At(text_, q)) != 0) break;
    p = q;
    ++marks_;
  }
  next_ = p;
}

TextChar textCharAt(std::string_view text, size_t at) {
  const CharWalk c(text, at);
  return {c.end(), c.columns(), c.marks()};
}

size_t previousCharStart(std::string_view text, size_t at) {
  size_t start = 0;
  for (CharWalk c(text); !c.done() && c.start() < at; c.advance()) {
    if (c.end() >= at) return c.start();
    start = c.end();
  }
  return start;
}

size_t asciiPrefix(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && static_cast<uint8_t>(text[n]) < 0x80) ++n;
  return n;
}

int textColumns(std::string_view text) {
  // Every ASCII byte is a character of one column; marks and wide characters are not ASCII.
  const size_t ascii = asciiPrefix(text);
  if (ascii == text.size()) return static_cast<int>(ascii);
  const size_t from = ascii == 0 ? 0 : ascii - 1;  // the last ASCII one may have marks
  int columns = static_cast<int>(from);
  for (CharWalk c(text, from); !c.done(); c.advance()) columns += c.columns();
  return columns;
}

size_t bytesWithinColumns(std::string_view text, int columns) {
  if (columns <= 0) return 0;
  const size_t ascii = asciiPrefix(text);
  const size_t n = static_cast<size_t>(columns);
  if (n < ascii) return n;  // the character after them is ASCII too: no mark to take along
  const size_t from = ascii == 0 ? 0 : ascii - 1;
  int used = static_cast<int>(from);
  CharWalk c(text, from);
  for (; !c.done(); c.advance()) {
    if (used + c.columns() > columns) break;
    used += c.columns();
  }
  return c.start();
}

std::string validUtf8(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t p = 0; p < text.size();) appendUtf8(decodeUtf8At(text, p), out);
  return out;
}

}  // namespace kavel
