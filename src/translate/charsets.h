// Message text in its character set decoded to Unicode code points, and code points encoded
// back into a set. The single-byte sets are the ones of charset_names.h, with tables the build
// generates from iconv; UTF-8 goes through utf8.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavel {

// A set text can be in: a single-byte set (its index in kCharsetNames) or UTF-8.
struct Charset {
  static constexpr uint8_t kUtf8Id = 0xFF;
  uint8_t id = kUtf8Id;  // a Charset made without a set is UTF-8

  static Charset utf8() { return Charset{kUtf8Id}; }
  bool isUtf8() const { return id == kUtf8Id; }
  bool operator==(const Charset&) const = default;
};

// The set a name stands for, as a CHRS or CHARSET line gives it (its name, an alias such as
// IBMPC or PC-8, or iconv's name such as ISO-8859-1), without regard to case; UTF-8 (or
// UTF8). Nothing for a name KAVEL does not know.
std::optional<Charset> charsetByName(std::string_view name);
// The name a CHRS line gives the set ("CP866", "UTF-8").
std::string_view charsetName(Charset cs);
// Every single-byte set, in the order of kCharsetNames.
std::vector<Charset> singleByteCharsets();

// What each byte of a single-byte set stands for (U+FFFD where the set defines nothing;
// control bytes stand for themselves). UTF-8 has none: asked for it, this gives CP437's.
const std::array<char32_t, 256>& byteTable(Charset cs);

// Text of a set decoded (appended to out). A byte the set leaves undefined, and each byte of
// a bad UTF-8 sequence, gives U+FFFD.
void decodeText(std::string_view bytes, Charset cs, std::u32string& out);
std::u32string decodeText(std::string_view bytes, Charset cs);

// The byte a single-byte set gives a code point; nothing when the set cannot hold it.
std::optional<uint8_t> encodeChar(char32_t cp, Charset cs);

// How many code points of the text fit in maxBytes once encoded in the set, in whole
// characters (a UTF-8 sequence is never cut): for a header field of fixed size.
size_t cutToBytes(std::u32string_view text, Charset cs, size_t maxBytes);

constexpr size_t kNoFailure = static_cast<size_t>(-1);

// Code points encoded into a set. Each one the set cannot hold is written as '?' and counted;
// the first is named with its index, so a caller can say which character on which line.
struct Encoded {
  std::string bytes;
  size_t failures = 0;
  size_t firstFailure = kNoFailure;  // index in the text
  char32_t firstFailureChar = 0;
  bool ok() const { return failures == 0; }
};
Encoded encodeText(std::u32string_view text, Charset cs);

// A character the set cannot hold, written as the nearest characters it can (to holds those
// bytes); "?" when there is none.
struct Replacement {
  size_t index;  // in the text
  char32_t from;
  std::string to;
};
struct NearestEncoded {
  std::string bytes;
  std::vector<Replacement> replaced;
  size_t unresolved = 0;  // replacements that are only "?"
};
// Code points encoded into a set; each one the set cannot hold is replaced by its nearest
// characters: typographic quotes, dashes and marks by their ASCII forms (’ -> ', “ -> ",
// — -> -, € -> EUR, … -> ...), and only when nothing else serves a letter with accents by
// its plain letter (ő -> o, ß -> ss).
NearestEncoded encodeNearest(std::u32string_view text, Charset cs);

}  // namespace kavel
