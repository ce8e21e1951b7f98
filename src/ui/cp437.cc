#include "ui/cp437.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "translate/charsets.h"
#include "translate/width.h"

namespace kavel {

namespace {

using GlyphTable = std::array<char32_t, 256>;

// The glyph of every byte of a code page: its character from the generated table, a control
// byte by the glyph the IBM PC shows for it (NUL a blank).
GlyphTable glyphsOf(std::string_view name) {
  GlyphTable g{};
  const GlyphTable& bytes = byteTable(charsetByName(name).value_or(Charset{0}));
  for (size_t b = 0; b < 256; ++b) g[b] = visibleGlyph(bytes[b]);
  return g;
}

const GlyphTable& table437() {
  static const GlyphTable t = glyphsOf("CP437");
  return t;
}
const GlyphTable& table866() {
  static const GlyphTable t = glyphsOf("CP866");
  return t;
}

// Glyph to byte, sorted by glyph: the bytes from `from` on (128 for typed characters, 1 for
// the screen's glyphs: NUL and the blank show the same, and the blank keeps its own byte).
struct Reverse {
  std::vector<std::pair<char32_t, uint8_t>> entries;
  Reverse(const GlyphTable& glyphs, int from) {
    for (int b = from; b < 256; ++b) entries.emplace_back(glyphs[static_cast<size_t>(b)], static_cast<uint8_t>(b));
    std::sort(entries.begin(), entries.end());
  }
  int find(char32_t ch) const {
    auto it = std::lower_bound(entries.begin(), entries.end(), std::pair<char32_t, uint8_t>{ch, 0});
    if (it != entries.end() && it->first == ch) return it->second;
    return -1;
  }
};

int screenCp = kScreenCp437;

}  // namespace

char32_t cp437ToUnicode(uint8_t byte) { return table437()[byte]; }

int unicodeToCp437(char32_t ch) {
  if (ch < 128) return static_cast<int>(ch);
  static const Reverse reverse(table437(), 128);
  return reverse.find(ch);
}

char32_t cp866ToUnicode(uint8_t byte) { return table866()[byte]; }

int unicodeToCp866(char32_t ch) {
  if (ch < 128) return static_cast<int>(ch);
  static const Reverse reverse(table866(), 128);
  return reverse.find(ch);
}

int screenCodePage() { return screenCp; }

bool setScreenCodePage(int cp) {
  if (cp != kScreenCp437 && cp != kScreenCp866) return false;
  screenCp = cp;
  return true;
}

const std::array<char32_t, 256>& screenGlyphs() {
  return screenCp == kScreenCp866 ? table866() : table437();
}

char32_t screenToUnicode(uint8_t byte) { return screenGlyphs()[byte]; }

int unicodeToScreen(char32_t ch) {
  return screenCp == kScreenCp866 ? unicodeToCp866(ch) : unicodeToCp437(ch);
}

int screenByteOfGlyph(char32_t glyph) {
  if (glyph >= 0x20 && glyph < 0x7F) return static_cast<int>(glyph);
  static const Reverse reverse437(table437(), 1);
  static const Reverse reverse866(table866(), 1);
  return (screenCp == kScreenCp866 ? reverse866 : reverse437).find(glyph);
}

bool parseScreenCodePage(std::string_view text, int& cp) {
  std::string t = trimBlanks(text);
  if (t.empty() || t == "437") {
    cp = kScreenCp437;
    return true;
  }
  if (t == "866") {
    cp = kScreenCp866;
    return true;
  }
  return false;
}

}  // namespace kavel
