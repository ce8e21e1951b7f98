// The tables the build generates (tools/unicode_tables) from the C library: iconv for the
// single-byte sets and transliteration, wcwidth and towlower/towupper under C.UTF-8 for column
// widths and case folding. Only src/translate reads them, through charsets.h, width.h and
// fold.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "translate/charset_names.h"

namespace kavel::unicode_tables {

// Characters that move a terminal's text or its direction: line and paragraph separators,
// bidirectional embeddings and overrides, and isolates. The screen shows a stand-in of one
// column for each.
constexpr bool movesTerminalText(char32_t cp) {
  return (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// What each byte of each set of kCharsetNames stands for; U+FFFD for a byte the set leaves
// undefined. Control bytes stand for themselves.
extern const char32_t kDecode[kCharsetCount][256];

// Every code point a set holds and its byte, sorted by code point (a code point some sets
// give two bytes for keeps the one iconv writes).
struct EncodePair {
  char32_t cp;
  uint8_t byte;
};
extern const EncodePair* const kEncode[kCharsetCount];
extern const size_t kEncodeCount[kCharsetCount];

// Runs of code points whose width is not 1 (0: combining and other zero-width characters;
// 2: East Asian wide and fullwidth, emoji), sorted, not overlapping. Control codes and the
// characters that move terminal text are 1: the screen shows a glyph for each.
struct WidthRange {
  char32_t first;
  char32_t last;
  uint8_t width;
};
extern const WidthRange kWidthRanges[];
extern const size_t kWidthRangeCount;
// The same widths for U+0000..U+FFFF, 2 bits each, four to a byte from the lowest bits up.
extern const uint8_t kBmpWidths[0x10000 / 4];

// Code points whose case fold differs from themselves, sorted: the lower case of their upper
// case (so final sigma folds like sigma), applied until it holds still.
struct FoldPair {
  char32_t from;
  char32_t to;
};
extern const FoldPair kFold[];
extern const size_t kFoldCount;
// The same folds for U+0000..U+FFFF in pages of 256: kBmpFoldPageOf[cp >> 8] is 0 where
// nothing on the page folds, else one more than the index of its page in kBmpFoldPages.
extern const uint8_t kBmpFoldPageOf[256];
extern const char16_t kBmpFoldPages[][256];

// Latin letters with diacritics and their plain ASCII letters (é -> e, ß -> ss, Æ -> AE),
// sorted: the last resort of a nearest-character replacement.
struct BaseLetter {
  char32_t cp;
  char base[3];  // one or two letters, NUL-terminated
};
extern const BaseLetter kBaseLetters[];
extern const size_t kBaseLetterCount;

}  // namespace kavel::unicode_tables
