/*
 * Folds case through generated tables and searches encoded text for a needle that is already
 * folded. For a single-byte set, the byte table is folded once and FoldedFinder compares bytes
 * through it, so the text is never decoded. UTF-8 is decoded and folded one code point at a time
 * during the search. Both ways give byte offsets.
 */
#include "translate/fold.h"

#include <algorithm>
#include <cstdint>

#include "translate/unicode_tables.h"
#include "translate/utf8.h"

namespace kavel {

namespace {

namespace t = unicode_tables;

const std::array<std::array<char32_t, 256>, kCharsetCount>& allFoldedTables() {
  static const auto tables = [] {
    std::array<std::array<char32_t, 256>, kCharsetCount> out{};
    for (Charset cs : singleByteCharsets()) {
      const std::array<char32_t, 256>& bytes = byteTable(cs);
      for (size_t b = 0; b < 256; ++b) out[cs.id][b] = foldCase(bytes[b]);
    }
    return out;
  }();
  return tables;
}

}  // namespace

char32_t foldCase(char32_t cp) {
  if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp;
  if (cp < 0x10000) {
    // Page 0 means that nothing in this block of 256 code points folds; other numbers are one more
    // than the index.
    const uint8_t page = t::kBmpFoldPageOf[cp >> 8];
    return page == 0 ? cp : t::kBmpFoldPages[page - 1][cp & 0xFF];
  }
  const t::FoldPair* first = t::kFold;
  const t::FoldPair* last = first + t::kFoldCount;
  // The binary search needs kFold sorted by from, and may stop at a larger entry, hence the
  // equality check.
  auto it = std::lower_bound(first, last, cp,
                             [](const t::FoldPair& p, char32_t c) { return p.from < c; });
  return it != last && it->from == cp ? it->to : cp;
}

std::u32string foldCase(std::u32string_view text) {
  // Folding is one to one, so an index in the result is the same index in the text.
  std::u32string out(text.size(), 0);
  for (size_t i = 0; i < text.size(); ++i) out[i] = foldCase(text[i]);
  return out;
}

const std::array<char32_t, 256>& foldedByteTable(Charset cs) {
  // UTF-8 and unknown ids get the table of set 0.
  return allFoldedTables()[cs.id < kCharsetCount ? cs.id : 0];
}

const std::array<char32_t, 256>& asciiFoldTable() {
  static const std::array<char32_t, 256> table = [] {
    std::array<char32_t, 256> out{};
    // Code points end at 0x10FFFF, so byte 0xE9 becomes 0x1100E9 and equals none of them.
    for (size_t b = 0; b < 256; ++b)
      out[b] = b < 0x80 ? foldCase(static_cast<char32_t>(b)) : static_cast<char32_t>(0x110000 + b);
    return out;
  }();
  return table;
}

FoldedFinder::FoldedFinder(std::u32string_view foldedNeedle,
                           const std::array<char32_t, 256>& symbols) {
  std::u32string distinct;
  pattern_.reserve(foldedNeedle.size());
  for (char32_t cp : foldedNeedle) {
    size_t at = distinct.find(cp);
    if (at == std::u32string::npos) {
      at = distinct.size();
      distinct.push_back(cp);
    }
    pattern_.push_back(static_cast<char16_t>(at + 1));
  }
  // Several bytes may share a class, as A and a do; one is enough to make a code point holdable.
  std::vector<bool> held(distinct.size(), false);
  for (size_t b = 0; b < 256; ++b) {
    const size_t at = distinct.find(symbols[b]);
    if (at == std::u32string::npos) continue;
    class_[b] = static_cast<uint16_t>(at + 1);
    held[at] = true;
  }
  holdable_ = std::all_of(held.begin(), held.end(), [](bool h) { return h; });
  const size_t m = pattern_.size();
  shift_.assign(distinct.size() + 1, m == 0 ? 1 : m);
  // The last position is left out, or its shift would be 0 and the search would stand still. Later
  // positions overwrite earlier ones: "abab" gives a 1, b 2 and other bytes 4.
  for (size_t j = 0; j + 1 < m; ++j) shift_[pattern_[j]] = m - 1 - j;
}

size_t FoldedFinder::find(std::string_view text) const {
  const size_t m = pattern_.size();
  if (m == 0) return 0;
  // The length check must come before the subtraction below, which would wrap around.
  if (!holdable_ || text.size() < m) return kNotFound;
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  const char16_t* p = pattern_.data();
  const char16_t last = p[m - 1];
  const size_t end = text.size() - m;  // the last window start
  if (m == 1) {
    for (size_t i = 0; i <= end; ++i)
      if (class_[t[i]] == last) return i;
    return kNotFound;
  }
  // For "abd" in "xyzabcabd", z and c are not in the needle, so the window goes from 0 to 3 to 6
  // and matches.
  for (size_t i = 0; i <= end;) {
    const uint16_t c = class_[t[i + m - 1]];
    if (c == last) {
      size_t k = 0;
      while (k + 1 < m && class_[t[i + k]] == p[k]) ++k;
      if (k + 1 == m) return i;
    }
    i += shift_[c];
  }
  return kNotFound;
}

size_t findFolded(std::string_view bytes, Charset cs, std::u32string_view foldedNeedle) {
  if (foldedNeedle.empty()) return 0;
  if (!cs.isUtf8() && cs.id < kCharsetCount) {
    // One byte, one code point: compared through the folded table in place.
    return FoldedFinder(foldedNeedle, foldedByteTable(cs)).find(bytes);
  }
  // UTF-8: each code point compared as it is decoded, nothing held.
  for (size_t i = 0; i < bytes.size();) {
    const size_t begin = i;
    if (foldCase(decodeUtf8At(bytes, i)) != foldedNeedle[0]) continue;
    // After a failed try the outer loop goes on from i, the second character, so overlapping
    // starts are not missed.
    size_t at = i, k = 1;
    while (k < foldedNeedle.size() && at < bytes.size() &&
           foldCase(decodeUtf8At(bytes, at)) == foldedNeedle[k])
      ++k;
    if (k == foldedNeedle.size()) return begin;
  }
  return kNotFound;
}

}  // namespace kavel
