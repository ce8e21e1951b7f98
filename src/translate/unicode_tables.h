// The tables the build generates (tools/unicode_tables) from the C library: iconv for the
// single-byte sets and transliteration, wcwidth and towlower/towupper under C.UTF-8 for column
// widths and case folding. Only src/translate reads them, through charsets.h, width.h and
// fold.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "translate/charset_names.h"

namespace kavel::unicode_tables {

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
// 2: East Asian wide and fullwidth, emoji), sorted, not overlapping.
struct WidthRange {
  char32_t first;
  char32_t last;
  uint8_t width;
};
extern const WidthRange kWidthRanges[];
extern const size_t kWidthRangeCount;

// Code points whose case fold differs from themselves, sorted: the lower case of their upper
// case (so final sigma folds like sigma), applied until it holds still.
struct FoldPair {
  char32_t from;
  char32_t to;
};
extern const FoldPair kFold[];
extern const size_t kFoldCount;

// Latin letters with diacritics and their plain ASCII letters (é -> e, ß -> ss, Æ -> AE),
// sorted: the last resort of a nearest-character replacement.
struct BaseLetter {
  char32_t cp;
  char base[3];  // one or two letters, NUL-terminated
};
extern const BaseLetter kBaseLetters[];
extern const size_t kBaseLetterCount;

}  // namespace kavel::unicode_tables
