// Writes the C++ source of the character tables of src/translate (see
// translate/unicode_tables.h), asking the C library of the build machine: iconv for the
// single-byte sets and for the transliteration of accented letters, wcwidth, towlower and
// towupper under the C.UTF-8 locale for widths and case folding. Run by the build:
//
//   make_unicode_tables OUTPUT.cc
//
// Exits 1 with a message when iconv lacks a set or the C.UTF-8 locale is missing.
#include <wchar.h>
#include <wctype.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/iconv_converter.h"
#include "translate/charset_names.h"
#include "translate/unicode_tables.h"

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kReplacement = 0xFFFD;

bool isSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

std::string hex(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(cp));
  return buf;
}

bool fail(const std::string& text) {
  std::fprintf(stderr, "make_unicode_tables: %s\n", text.c_str());
  return false;
}

bool writeCharsets(std::ostream& out) {
  out << "const char32_t kDecode[kCharsetCount][256] = {\n";
  std::ostringstream encodeArrays;
  for (size_t s = 0; s < kavel::kCharsetCount; ++s) {
    const std::string name(kavel::kCharsetNames[s].iconvName);
    kavel::IconvConverter toUnicode(kavel::kIconvUnicode, name);
    kavel::IconvConverter fromUnicode(name, kavel::kIconvUnicode);
    if (!toUnicode.ok() || !fromUnicode.ok()) {
      return fail("the C library's iconv does not know " + name +
                  " (are the gconv modules installed?)");
    }
    out << "  {  // " << kavel::kCharsetNames[s].name << "\n   ";
    for (int b = 0; b < 256; ++b) {
      std::optional<std::string> u = toUnicode.convert(std::string(1, static_cast<char>(b)));
      char32_t cp = u && u->size() == 4 ? kavel::fromUtf32le(*u) : kReplacement;
      out << " " << hex(cp) << ",";
      if (b % 12 == 11) out << "\n   ";
    }
    out << "\n  },\n";
    // Every code point of the Basic Multilingual Plane iconv writes as one byte: no
    // single-byte set reaches beyond it.
    encodeArrays << "const EncodePair kEncode" << s << "[] = {\n";
    size_t count = 0;
    for (char32_t cp = 0; cp <= 0xFFFF; ++cp) {
      if (isSurrogate(cp)) continue;
      std::optional<std::string> b = fromUnicode.convert(kavel::toUtf32le(cp));
      if (!b || b->size() != 1) continue;
      encodeArrays << "  {" << hex(cp) << ", " << static_cast<unsigned>(static_cast<uint8_t>((*b)[0]))
                   << "},\n";
      ++count;
    }
    encodeArrays << "};\n";
    if (count == 0) return fail(name + " holds no character");
  }
  out << "};\n\n" << encodeArrays.str();
  out << "const EncodePair* const kEncode[kCharsetCount] = {";
  for (size_t s = 0; s < kavel::kCharsetCount; ++s) out << "kEncode" << s << ", ";
  out << "};\nconst size_t kEncodeCount[kCharsetCount] = {";
  for (size_t s = 0; s < kavel::kCharsetCount; ++s) out << "std::size(kEncode" << s << "), ";
  out << "};\n\n";
  return true;
}

// What the screen shows a control code (or a character that moves terminal text) as is one
// column wide, whatever wcwidth says of it.
int widthOf(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return 1;
  if (kavel::unicode_tables::movesTerminalText(cp)) return 1;
  int w = wcwidth(static_cast<wchar_t>(cp));
  return w == 0 || w == 2 ? w : 1;
}

void writeWidths(std::ostream& out) {
  out << "const WidthRange kWidthRanges[] = {\n";
  char32_t cp = 0;
  while (cp <= kLastCodePoint) {
    int w = widthOf(cp);
    if (w == 1) {
      ++cp;
      continue;
    }
    char32_t first = cp;
    while (cp + 1 <= kLastCodePoint && widthOf(cp + 1) == w) ++cp;
    out << "  {" << hex(first) << ", " << hex(cp) << ", " << w << "},\n";
    ++cp;
  }
  out << "};\nconst size_t kWidthRangeCount = std::size(kWidthRanges);\n\n";
  // The Basic Multilingual Plane again as 2 bits a code point, for a look-up without search.
  out << "const uint8_t kBmpWidths[0x10000 / 4] = {";
  for (char32_t base = 0; base < 0x10000; base += 4) {
    unsigned packed = 0;
    for (char32_t k = 0; k < 4; ++k) packed |= static_cast<unsigned>(widthOf(base + k)) << (2 * k);
    if (base % 64 == 0) out << "\n ";
    out << " " << packed << ",";
  }
  out << "\n};\n\n";
}

char32_t foldOnce(char32_t cp) {
  return static_cast<char32_t>(towlower(towupper(static_cast<wint_t>(cp))));
}

char32_t folded(char32_t cp) {
  if (isSurrogate(cp)) return cp;
  char32_t f = cp;
  for (int i = 0; i < 4; ++i) {
    char32_t next = foldOnce(f);
    if (next == f) break;
    f = next;
  }
  return f;
}

bool writeFolds(std::ostream& out) {
  out << "const FoldPair kFold[] = {\n";
  for (char32_t cp = 0; cp <= kLastCodePoint; ++cp) {
    const char32_t f = folded(cp);
    if (f != cp) out << "  {" << hex(cp) << ", " << hex(f) << "},\n";
  }
  out << "};\nconst size_t kFoldCount = std::size(kFold);\n\n";
  // The Basic Multilingual Plane again in pages of 256: the pages where something folds, and
  // for each page its number in that list plus one (0: nothing folds there).
  std::vector<char32_t> pages;
  std::vector<unsigned> pageOf(256, 0);
  for (char32_t page = 0; page < 256; ++page) {
    bool any = false;
    for (char32_t k = 0; k < 256; ++k) any = any || folded(page * 256 + k) != page * 256 + k;
    if (!any) continue;
    pages.push_back(page);
    pageOf[page] = static_cast<unsigned>(pages.size());
  }
  out << "const uint8_t kBmpFoldPageOf[256] = {";
  for (unsigned p : pageOf) out << p << ",";
  out << "};\nconst char16_t kBmpFoldPages[][256] = {\n";
  for (char32_t page : pages) {
    out << "  {";
    for (char32_t k = 0; k < 256; ++k) {
      const char32_t f = folded(page * 256 + k);
      if (f > 0xFFFF) return fail("a BMP code point folds beyond it: " + hex(page * 256 + k));
      out << hex(f) << ",";
    }
    out << "},\n";
  }
  out << "};\n\n";
  return true;
}

bool writeBaseLetters(std::ostream& out) {
  kavel::IconvConverter toAscii("ASCII//TRANSLIT", kavel::kIconvUnicode);
  if (!toAscii.ok()) return fail("iconv cannot transliterate to ASCII");
  out << "const BaseLetter kBaseLetters[] = {\n";
  const char32_t ranges[][2] = {{0x00C0, 0x024F}, {0x1E00, 0x1EFF}};
  for (const auto& r : ranges) {
    for (char32_t cp = r[0]; cp <= r[1]; ++cp) {
      if (!iswalpha(static_cast<wint_t>(cp))) continue;
      std::optional<std::string> a = toAscii.convert(kavel::toUtf32le(cp), true);
      if (!a || a->empty() || a->size() > 2) continue;
      bool letters = true;
      for (char c : *a) letters = letters && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
      if (letters) out << "  {" << hex(cp) << ", \"" << *a << "\"},\n";
    }
  }
  out << "};\nconst size_t kBaseLetterCount = std::size(kBaseLetters);\n\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_unicode_tables OUTPUT.cc\n");
    return 2;
  }
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) {
    fail("the C.UTF-8 locale is missing (Debian's libc-bin provides it)");
    return 1;
  }
  std::ostringstream out;
  out << "// Generated by tools/unicode_tables/make_unicode_tables from the C library of the "
         "build machine.\n"
         "#include <iterator>\n\n#include \"translate/unicode_tables.h\"\n\n"
         "namespace kavel::unicode_tables {\n\n";
  if (!writeCharsets(out)) return 1;
  writeWidths(out);
  if (!writeFolds(out)) return 1;
  if (!writeBaseLetters(out)) return 1;
  out << "}  // namespace kavel::unicode_tables\n";
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << out.str();
  file.close();
  if (!file) {
    fail(std::string("cannot write ") + argv[1]);
    return 1;
  }
  return 0;
}
