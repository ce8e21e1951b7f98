// Case folding for finding text without regard to case: Latin letters with their accents,
// Cyrillic, Greek (final sigma as sigma) and the other scripts with case, from the C
// library's case tables. Folding keeps accents: É finds é, not e.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "translate/charsets.h"

namespace kavel {

// The folded form of a code point (folding twice gives the same).
char32_t foldCase(char32_t cp);
std::u32string foldCase(std::u32string_view text);

// The folded code point of each byte of a single-byte set: a message in that set is searched
// through this table without being decoded first.
const std::array<char32_t, 256>& foldedByteTable(Charset cs);

constexpr size_t kNotFound = static_cast<size_t>(-1);

// What each byte stands for when only ASCII is known: a-z and A-Z folded, every other byte
// its own symbol that no code point equals (a byte from 0x80 on matches only itself).
const std::array<char32_t, 256>& asciiFoldTable();

// A needle of folded code points prepared for text of one byte per character, each byte
// standing for the symbol `symbols` gives it (foldedByteTable of a set, or asciiFoldTable):
// Boyer-Moore-Horspool over the symbols, so most of a text is passed over without looking at
// every byte. A needle with a code point no byte stands for can never be found (holdable()
// false), and is then not looked for at all.
class FoldedFinder {
 public:
  FoldedFinder() = default;
  FoldedFinder(std::u32string_view foldedNeedle, const std::array<char32_t, 256>& symbols);
  // The byte offset of the first match in text, kNotFound when there is none; an empty needle
  // is found at 0.
  size_t find(std::string_view text) const;
  bool holdable() const { return holdable_; }
  size_t length() const { return pattern_.size(); }

 private:
  // The class of each byte: 0 for one that stands for no code point of the needle, else 1 +
  // the index of its code point among the needle's distinct ones.
  std::array<uint16_t, 256> class_{};
  std::u16string pattern_;      // the class of each needle position
  std::vector<size_t> shift_;   // Horspool's shift for the class of a window's last byte
  bool holdable_ = true;
};

// Where a needle (folded by foldCase) first occurs in text of a set, without regard to case:
// the byte offset of the start of the match, kNotFound when there is none. An empty needle is
// found at 0.
size_t findFolded(std::string_view bytes, Charset cs, std::u32string_view foldedNeedle);

}  // namespace kavel
