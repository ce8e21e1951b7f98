#include "translate/text_columns.h"

#include "translate/utf8.h"
#include "translate/width.h"

namespace kavel {

TextChar textCharAt(std::string_view text, size_t at) {
  TextChar c;
  c.end = at;
  if (at >= text.size()) return c;
  const int w = columnWidth(decodeUtf8At(text, c.end));
  c.columns = w == 0 ? 1 : w;  // marks with nothing before them: on a no-break space
  while (c.end < text.size()) {
    size_t next = c.end;
    if (columnWidth(decodeUtf8At(text, next)) != 0) break;
    c.end = next;
    ++c.marks;
  }
  return c;
}

size_t previousCharStart(std::string_view text, size_t at) {
  size_t start = 0;
  for (size_t p = 0; p < at && p < text.size();) {
    const size_t next = textCharAt(text, p).end;
    if (next >= at) return p;
    start = p = next;
  }
  return start;
}

int textColumns(std::string_view text) {
  int columns = 0;
  for (size_t p = 0; p < text.size();) {
    // Plain ASCII letters, the bulk of most lines, need no decoding.
    const uint8_t b = static_cast<uint8_t>(text[p]);
    if (b >= 0x20 && b < 0x7F && (p + 1 == text.size() || static_cast<uint8_t>(text[p + 1]) < 0x80)) {
      ++columns;
      ++p;
      continue;
    }
    const TextChar c = textCharAt(text, p);
    columns += c.columns;
    p = c.end;
  }
  return columns;
}

size_t bytesWithinColumns(std::string_view text, int columns) {
  int used = 0;
  size_t p = 0;
  while (p < text.size()) {
    const TextChar c = textCharAt(text, p);
    if (used + c.columns > columns) break;
    used += c.columns;
    p = c.end;
  }
  return p;
}

std::string validUtf8(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t p = 0; p < text.size();) appendUtf8(decodeUtf8At(text, p), out);
  return out;
}

}  // namespace kavel
