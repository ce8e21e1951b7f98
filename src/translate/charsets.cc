#include "translate/charsets.h"

#include <algorithm>

#include "platform/platform.h"
#include "translate/charset_names.h"
#include "translate/unicode_tables.h"
#include "translate/utf8.h"
#include "translate/width.h"

namespace kavel {

namespace {

namespace t = unicode_tables;

std::optional<Charset> setNamed(std::string_view name) {
  for (size_t i = 0; i < kCharsetCount; ++i) {
    if (equalsNoCase(name, kCharsetNames[i].name) ||
        equalsNoCase(name, kCharsetNames[i].iconvName)) {
      return Charset{static_cast<uint8_t>(i)};
    }
  }
  return std::nullopt;
}

// The nearest ASCII characters of typographic marks, for a set that cannot hold them. Kept
// to what mail commonly holds: quotes, dashes, the ellipsis, the euro and a few signs.
struct Nearest {
  char32_t cp;
  std::string_view ascii;
};
constexpr Nearest kNearest[] = {
    {0x00A0, " "},    // no-break space
    {0x00A9, "(C)"},  // ©
    {0x00AB, "\""},   // «
    {0x00AE, "(R)"},  // ®
    {0x00BB, "\""},   // »
    {0x00D7, "x"},    // ×
    {0x2010, "-"},    // hyphen
    {0x2011, "-"},    // non-breaking hyphen
    {0x2012, "-"},    // figure dash
    {0x2013, "-"},    // –
    {0x2014, "-"},    // —
    {0x2015, "-"},    // horizontal bar
    {0x2018, "'"},    // ‘
    {0x2019, "'"},    // ’
    {0x201A, "'"},    // ‚
    {0x201B, "'"},    // ‛
    {0x201C, "\""},   // “
    {0x201D, "\""},   // ”
    {0x201E, "\""},   // „
    {0x201F, "\""},   // ‟
    {0x2022, "*"},    // •
    {0x2026, "..."},  // …
    {0x2032, "'"},    // ′
    {0x2033, "\""},   // ″
    {0x2039, "'"},    // ‹
    {0x203A, "'"},    // ›
    {0x20AC, "EUR"},  // €
    {0x2116, "No"},   // №
    {0x2122, "(TM)"}, // ™
    {0x2212, "-"},    // minus sign
};

std::string_view nearestAscii(char32_t cp) {
  auto it = std::lower_bound(std::begin(kNearest), std::end(kNearest), cp,
                             [](const Nearest& n, char32_t c) { return n.cp < c; });
  if (it != std::end(kNearest) && it->cp == cp) return it->ascii;
  auto b = std::lower_bound(t::kBaseLetters, t::kBaseLetters + t::kBaseLetterCount, cp,
                            [](const t::BaseLetter& l, char32_t c) { return l.cp < c; });
  if (b != t::kBaseLetters + t::kBaseLetterCount && b->cp == cp) return b->base;
  return {};
}

const std::array<std::array<char32_t, 256>, kCharsetCount>& allByteTables() {
  static const auto tables = [] {
    std::array<std::array<char32_t, 256>, kCharsetCount> out{};
    for (size_t s = 0; s < kCharsetCount; ++s)
      std::copy(std::begin(t::kDecode[s]), std::end(t::kDecode[s]), out[s].begin());
    return out;
  }();
  return tables;
}

// Code point to byte for every set, by pages of 256 code points of the Basic Multilingual
// Plane (no single-byte set reaches beyond it). A 0 entry holds nothing: byte 0 is U+0000's
// alone, and that is found before the pages are asked.
struct EncodePages {
  std::array<uint8_t, 256> pageOf{};  // 0: no code point of that page; else page index + 1
  std::vector<std::array<uint8_t, 256>> pages;
};

const std::array<EncodePages, kCharsetCount>& allEncodePages() {
  static const auto tables = [] {
    std::array<EncodePages, kCharsetCount> out;
    for (size_t s = 0; s < kCharsetCount; ++s) {
      EncodePages& e = out[s];
      for (size_t k = 0; k < t::kEncodeCount[s]; ++k) {
        const t::EncodePair& p = t::kEncode[s][k];
        if (p.cp > 0xFFFF || p.byte == 0) continue;
        uint8_t& page = e.pageOf[p.cp >> 8];
        if (page == 0) {
          e.pages.emplace_back();
          e.pages.back().fill(0);
          page = static_cast<uint8_t>(e.pages.size());
        }
        e.pages[page - 1][p.cp & 0xFF] = p.byte;
      }
    }
    return out;
  }();
  return tables;
}

// The byte of a code point in a single-byte set, -1 when it holds none.
inline int byteOf(char32_t cp, const std::array<char32_t, 256>& decode, const EncodePages& e) {
  if (cp < 0x80 && decode[cp] == cp) return static_cast<int>(cp);
  if (cp > 0xFFFF) return -1;
  const uint8_t page = e.pageOf[cp >> 8];
  if (page == 0) return -1;
  const uint8_t b = e.pages[page - 1][cp & 0xFF];
  return b == 0 ? -1 : b;
}

}  // namespace

std::optional<Charset> charsetByName(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  if (equalsNoCase(name, kUtf8Name) || equalsNoCase(name, "UTF8")) return Charset::utf8();
  if (std::optional<Charset> cs = setNamed(name)) return cs;
  for (const CharsetAlias& a : kCharsetAliases)
    if (equalsNoCase(name, a.alias)) return setNamed(a.name);
  return std::nullopt;
}

std::string_view charsetName(Charset cs) {
  if (cs.isUtf8() || cs.id >= kCharsetCount) return kUtf8Name;
  return kCharsetNames[cs.id].name;
}

std::vector<Charset> singleByteCharsets() {
  std::vector<Charset> out;
  for (size_t i = 0; i < kCharsetCount; ++i) out.push_back(Charset{static_cast<uint8_t>(i)});
  return out;
}

const std::array<char32_t, 256>& byteTable(Charset cs) {
  return allByteTables()[cs.id < kCharsetCount ? cs.id : 0];
}

void decodeText(std::string_view bytes, Charset cs, std::u32string& out) {
  if (cs.isUtf8() || cs.id >= kCharsetCount) {
    decodeUtf8(bytes, out);
    return;
  }
  const std::array<char32_t, 256>& table = byteTable(cs);
  const size_t start = out.size();
  out.resize(start + bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) out[start + i] = table[static_cast<uint8_t>(bytes[i])];
}

std::u32string decodeText(std::string_view bytes, Charset cs) {
  std::u32string out;
  decodeText(bytes, cs, out);
  return out;
}

std::optional<uint8_t> encodeChar(char32_t cp, Charset cs) {
  if (cs.isUtf8() || cs.id >= kCharsetCount) return std::nullopt;
  const int b = byteOf(cp, byteTable(cs), allEncodePages()[cs.id]);
  if (b < 0) return std::nullopt;
  return static_cast<uint8_t>(b);
}

size_t cutToBytes(std::u32string_view text, Charset cs, size_t maxBytes) {
  if (!cs.isUtf8() && cs.id < kCharsetCount) return std::min(text.size(), maxBytes);
  size_t used = 0, i = 0;
  std::string one;
  for (; i < text.size(); ++i) {
    one.clear();
    appendUtf8(text[i], one);
    if (used + one.size() > maxBytes) break;
    used += one.size();
  }
  return i;
}

Encoded encodeText(std::u32string_view text, Charset cs) {
  Encoded out;
  if (!cs.isUtf8() && cs.id < kCharsetCount) {
    const std::array<char32_t, 256>& decode = byteTable(cs);
    const EncodePages& pages = allEncodePages()[cs.id];
    out.bytes.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      const int b = byteOf(text[i], decode, pages);
      out.bytes[i] = b < 0 ? '?' : static_cast<char>(b);
      if (b < 0 && out.failures++ == 0) {
        out.firstFailure = i;
        out.firstFailureChar = text[i];
      }
    }
    return out;
  }
  // UTF-8 holds every character; only a value that is none fails.
  out.bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t cp = text[i];
    if (isScalarValue(cp)) {
      appendUtf8(cp, out.bytes);
      continue;
    }
    out.bytes.push_back('?');
    if (out.failures++ == 0) {
      out.firstFailure = i;
      out.firstFailureChar = cp;
    }
  }
  return out;
}

NearestEncoded encodeNearest(std::u32string_view text, Charset cs) {
  NearestEncoded out;
  Encoded plain = encodeText(text, cs);
  if (plain.ok()) {
    out.bytes = std::move(plain.bytes);
    return out;
  }
  // The plain encoding holds every character it could write: the failures ('?' where the
  // text has none) are the ones to replace.
  out.bytes.reserve(plain.bytes.size() + plain.failures * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t cp = text[i];
    if (cs.isUtf8() || cs.id >= kCharsetCount) {
      appendUtf8(cp, out.bytes);  // only a value UTF-8 cannot hold gets here: U+FFFD
      if (!isScalarValue(cp)) {
        out.replaced.push_back({i, cp, "\xEF\xBF\xBD"});
        ++out.unresolved;
      }
      continue;
    }
    if (plain.bytes[i] != '?' || cp == U'?') {
      out.bytes.push_back(plain.bytes[i]);
      continue;
    }
    std::string to;
    for (char c : nearestAscii(cp)) {
      std::optional<uint8_t> b = encodeChar(static_cast<uint8_t>(c), cs);
      if (!b) {
        to.clear();
        break;
      }
      to.push_back(static_cast<char>(*b));
    }
    // A combining mark or another zero-width character the set lacks goes: its letter stays
    // (e + U+0301 -> e, as é -> e), where a "?" would put a character the text never had.
    if (to.empty() && columnWidth(cp) != 0) {
      to.push_back('?');
      ++out.unresolved;
    }
    out.bytes += to;
    out.replaced.push_back({i, cp, std::move(to)});
  }
  return out;
}

}  // namespace kavel
