// UTF-8 text as the screen shows it, one character at a time: a character is a code point that
// takes columns (one, or two for a wide one) with the zero-width code points after it (its
// combining marks); zero-width code points with nothing before them make a character of one
// column (the screen puts them on a no-break space). This is how layoutLine counts, so a text
// edited by these characters lines up with what the screen draws. Bytes of bad UTF-8 are a
// character of one column each (U+FFFD).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavel {

// Zero-width code points a character takes at most when text is typed; more are refused, so
// that a line of 80 columns stays a few hundred bytes however long a paste of marks is.
constexpr size_t kMarksPerCharMax = 8;

struct TextChar {
  size_t end = 0;    // the byte after the character (after its marks)
  int columns = 0;   // 1 or 2; 0 only at the end of the text
  size_t marks = 0;  // zero-width code points after the first
};

// The character whose first byte is at `at` (at the end of the text: end = at, columns 0).
TextChar textCharAt(std::string_view text, size_t at);

// Walks the characters of a text from a byte where one starts, decoding each code point once
// (the loops of the editor go through every line this way).
class CharWalk {
 public:
  explicit CharWalk(std::string_view text, size_t at = 0) : text_(text), next_(at) { step(); }
  bool done() const { return start_ >= text_.size(); }
  size_t start() const { return start_; }  // the character's first byte
  size_t end() const { return next_; }     // the byte after its marks
  int columns() const { return columns_; }
  size_t marks() const { return marks_; }
  // Whether the character is the one byte b (a blank, say).
  bool is(char b) const { return next_ == start_ + 1 && text_[start_] == b; }
  void advance() { step(); }

 private:
  void step();
  std::string_view text_;
  size_t start_ = 0, next_ = 0, marks_ = 0;
  int columns_ = 0;
};
// The first byte of the character before the one at `at` (0 at the start).
size_t previousCharStart(std::string_view text, size_t at);
// The bytes of ASCII the text starts with (all of it for an ASCII text).
size_t asciiPrefix(std::string_view text);
// The columns of the whole text.
int textColumns(std::string_view text);
// The bytes of the longest start of the text, in whole characters, that takes at most
// `columns` columns.
size_t bytesWithinColumns(std::string_view text, int columns);
// The byte where the character that covers column c (1-based) starts: for the right half of a
// wide character, its left half; past the end, the text's size.
inline size_t byteOfColumn(std::string_view text, int column) {
  return bytesWithinColumns(text, column - 1);
}
// The column (1-based) of the character that starts at byte `at`.
inline int columnOfByte(std::string_view text, size_t at) {
  return textColumns(text.substr(0, at)) + 1;
}
// Column c moved to the start of the character that covers it (at most one past the end).
inline int characterColumn(std::string_view text, int column) {
  return columnOfByte(text, byteOfColumn(text, column));
}

// The text with each byte of bad UTF-8 replaced by U+FFFD: what a line must be before the
// editor works on it.
std::string validUtf8(std::string_view text);

}  // namespace kavel
