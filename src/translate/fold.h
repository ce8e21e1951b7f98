// Case folding for finding text without regard to case: Latin letters with their accents,
// Cyrillic, Greek (final sigma as sigma) and the other scripts with case, from the C
// library's case tables. Folding keeps accents: É finds é, not e.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "translate/charsets.h"

namespace kavel {

// The folded form of a code point (folding twice gives the same).
char32_t foldCase(char32_t cp);
std::u32string foldCase(std::u32string_view text);

// The folded code point of each byte of a single-byte set: a message in that set is searched
// through this table without being decoded first.
const std::array<char32_t, 256>& foldedByteTable(Charset cs);

constexpr size_t kNotFound = static_cast<size_t>(-1);

// Where a needle (folded by foldCase) first occurs in text of a set, without regard to case:
// the byte offset of the start of the match, kNotFound when there is none. An empty needle is
// found at 0.
size_t findFolded(std::string_view bytes, Charset cs, std::u32string_view foldedNeedle);

}  // namespace kavel
