// UTF-8 to code points and back. Decoding never fails: each byte that does not belong to a
// well-formed sequence (a stray continuation byte, an over-long form, a surrogate, a value
// beyond U+10FFFF, a sequence cut short by another byte or by the end) gives one U+FFFD, and
// the byte after it is read afresh, so a bad byte never swallows the valid ones that follow.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavel {

constexpr char32_t kReplacementChar = 0xFFFD;
constexpr char32_t kLastCodePoint = 0x10FFFF;

constexpr bool isSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }
// A code point UTF-8 can hold: at most U+10FFFF and no surrogate.
constexpr bool isScalarValue(char32_t cp) { return cp <= kLastCodePoint && !isSurrogate(cp); }

// A decoder that reads in pieces: a sequence cut at the end of one piece goes on at the start
// of the next. Decoding a text in any split gives what decoding it whole gives.
class Utf8Decoder {
 public:
  // Appends the code points of the whole sequences in bytes; an unfinished one at the end
  // waits for the next piece.
  void feed(std::string_view bytes, std::u32string& out);
  // The end of the text: the bytes of an unfinished sequence give one U+FFFD each.
  void finish(std::u32string& out);
  // Whether bytes of an unfinished sequence wait.
  bool pending() const { return count_ != 0; }

  // One byte at a time, for text measured as it arrives: kChar when the byte ends a character
  // (its code point in cp), kMore while the sequence it opens or goes on with is unfinished,
  // kBad when it can neither go on with the open sequence nor start one (the text is no
  // well-formed UTF-8 from here; the decoder is empty again).
  enum Step : uint8_t { kChar, kMore, kBad };
  Step step(uint8_t b, char32_t& cp);
  // Empty again, nothing pending.
  void clear() { count_ = 0; }

 private:
  void flushPending(std::u32string& out);
  char32_t value_ = 0;
  uint8_t count_ = 0;   // bytes of the sequence read so far
  uint8_t needed_ = 0;  // bytes of the whole sequence
  uint8_t low_ = 0x80;  // the range the next continuation byte must lie in
  uint8_t high_ = 0xBF;
};

// The code point whose sequence starts at bytes[at], at moved past it: past the whole
// sequence, or past one byte (giving U+FFFD) when no well-formed sequence starts there.
// at must be before the end. Reading a text this way gives what Utf8Decoder gives.
inline char32_t decodeUtf8At(std::string_view bytes, size_t& at);

// A whole text decoded (appended to out).
void decodeUtf8(std::string_view bytes, std::u32string& out);
std::u32string decodeUtf8(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 throughout, and whether they hold a character of
// more than one byte; one pass, runs of ASCII eight bytes at a time.
struct Utf8Scan {
  bool valid = true;
  bool multibyte = false;
};
Utf8Scan scanUtf8(std::string_view bytes);
// Whether the bytes are well-formed UTF-8 throughout.
bool isValidUtf8(std::string_view bytes);
// A body with no charset line is taken for UTF-8 when it is well-formed UTF-8 and holds at
// least one character of more than one byte (plain ASCII is left to the default set).
bool looksLikeUtf8(std::string_view bytes);

// A field cut to maxChars characters: a well-formed UTF-8 text by its characters (a sequence is
// never cut), any other text by its bytes.
std::string cutChars(std::string_view text, size_t maxChars);

// The UTF-8 bytes of a code point (appended); one that UTF-8 cannot hold gives U+FFFD's.
void appendUtf8(char32_t cp, std::string& out);
std::string encodeUtf8(std::u32string_view text);

// ---- Inline, for the loops that read a code point at a time ----

namespace utf8_detail {

// Sequences of three and four bytes and bad bytes (utf8.cc).
char32_t decodeUtf8Long(std::string_view bytes, size_t& at);

}  // namespace utf8_detail

inline char32_t decodeUtf8At(std::string_view bytes, size_t& at) {
  const uint8_t b = static_cast<uint8_t>(bytes[at]);
  if (b < 0x80) {
    ++at;
    return b;
  }
  if (b >= 0xC2 && b <= 0xDF && bytes.size() - at >= 2) {
    // Two bytes, the form of Latin, Greek and Cyrillic letters.
    const uint8_t c = static_cast<uint8_t>(bytes[at + 1]);
    if ((c & 0xC0) == 0x80) {
      at += 2;
      return (static_cast<char32_t>(b & 0x1F) << 6) | (c & 0x3F);
    }
  }
  if ((b & 0xF0) == 0xE0 && bytes.size() - at >= 3) {
    // Three bytes, the form of CJK, box drawing and most signs: well-formed when both go on
    // the sequence and the value is neither over-long nor a surrogate.
    const uint8_t c = static_cast<uint8_t>(bytes[at + 1]), d = static_cast<uint8_t>(bytes[at + 2]);
    const char32_t v = (static_cast<char32_t>(b & 0x0F) << 12) | (static_cast<char32_t>(c & 0x3F) << 6) | (d & 0x3F);
    if ((c & 0xC0) == 0x80 && (d & 0xC0) == 0x80 && v >= 0x800 && !isSurrogate(v)) {
      at += 3;
      return v;
    }
  }
  return utf8_detail::decodeUtf8Long(bytes, at);
}

}  // namespace kavel
