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
    const uint8_t page = t::kBmpFoldPageOf[cp >> 8];
    return page == 0 ? cp : t::kBmpFoldPages[page - 1][cp & 0xFF];
  }
  const t::FoldPair* first = t::kFold;
  const t::FoldPair* last = first + t::kFoldCount;
  auto it = std::lower_bound(first, last, cp,
                             [](const t::FoldPair& p, char32_t c) { return p.from < c; });
  return it != last && it->from == cp ? it->to : cp;
}

std::u32string foldCase(std::u32string_view text) {
  std::u32string out(text.size(), 0);
  for (size_t i = 0; i < text.size(); ++i) out[i] = foldCase(text[i]);
  return out;
}

const std::array<char32_t, 256>& foldedByteTable(Charset cs) {
  return allFoldedTables()[cs.id < kCharsetCount ? cs.id : 0];
}

size_t findFolded(std::string_view bytes, Charset cs, std::u32string_view foldedNeedle) {
  if (foldedNeedle.empty()) return 0;
  if (!cs.isUtf8() && cs.id < kCharsetCount) {
    // One byte, one code point: compare through the folded table in place.
    const std::array<char32_t, 256>& fold = foldedByteTable(cs);
    const size_t n = foldedNeedle.size();
    if (bytes.size() < n) return kNotFound;
    const char32_t first = foldedNeedle[0];
    for (size_t i = 0; i + n <= bytes.size(); ++i) {
      if (fold[static_cast<uint8_t>(bytes[i])] != first) continue;
      size_t k = 1;
      while (k < n && fold[static_cast<uint8_t>(bytes[i + k])] == foldedNeedle[k]) ++k;
      if (k == n) return i;
    }
    return kNotFound;
  }
  // UTF-8: each code point compared as it is decoded, nothing held.
  for (size_t i = 0; i < bytes.size();) {
    const size_t begin = i;
    if (foldCase(decodeUtf8At(bytes, i)) != foldedNeedle[0]) continue;
    size_t at = i, k = 1;
    while (k < foldedNeedle.size() && at < bytes.size() &&
           foldCase(decodeUtf8At(bytes, at)) == foldedNeedle[k])
      ++k;
    if (k == foldedNeedle.size()) return begin;
  }
  return kNotFound;
}

}  // namespace kavel
