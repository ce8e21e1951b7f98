#include "ui/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/text.h"

namespace kavel {

namespace {

constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// CP866: Cyrillic letters where CP437 has its accented letters and Greek, the frames and
// shades (0xB0..0xDF) exactly as in CP437, and a few marks at the end.
constexpr std::array<char16_t, 128> make866() {
  std::array<char16_t, 128> t{};
  for (int i = 0; i < 48; ++i) t[static_cast<size_t>(i)] = static_cast<char16_t>(0x0410 + i);  // A..p
  for (int i = 48; i < 96; ++i) t[static_cast<size_t>(i)] = kHigh[i];                          // frames
  for (int i = 0; i < 16; ++i) t[static_cast<size_t>(96 + i)] = static_cast<char16_t>(0x0440 + i);  // r..ya
  constexpr char16_t tail[16] = {0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
                                 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};
  for (int i = 0; i < 16; ++i) t[static_cast<size_t>(112 + i)] = tail[i];
  return t;
}
constexpr std::array<char16_t, 128> kHigh866 = make866();

struct Reverse {
  std::array<std::pair<char32_t, uint8_t>, 128> entries;
  template <typename Table>
  explicit Reverse(const Table& high) {
    for (int i = 0; i < 128; ++i) entries[i] = {high[i], static_cast<uint8_t>(128 + i)};
    std::sort(entries.begin(), entries.end());
  }
  int find(char32_t ch) const {
    auto it = std::lower_bound(entries.begin(), entries.end(), std::pair<char32_t, uint8_t>{ch, 0});
    if (it != entries.end() && it->first == ch) return it->second;
    return -1;
  }
};

char32_t lowGlyph(uint8_t byte) {
  if (byte < 32) return kLow[byte];
  if (byte == 127) return 0x2302;
  return byte;
}

int screenCp = kScreenCp437;

}  // namespace

char32_t cp437ToUnicode(uint8_t byte) {
  return byte < 128 ? lowGlyph(byte) : kHigh[byte - 128];
}

int unicodeToCp437(char32_t ch) {
  if (ch < 128) return static_cast<int>(ch);
  static const Reverse reverse(kHigh);
  return reverse.find(ch);
}

char32_t cp866ToUnicode(uint8_t byte) {
  return byte < 128 ? lowGlyph(byte) : kHigh866[byte - 128];
}

int unicodeToCp866(char32_t ch) {
  if (ch < 128) return static_cast<int>(ch);
  static const Reverse reverse(kHigh866);
  return reverse.find(ch);
}

int screenCodePage() { return screenCp; }

bool setScreenCodePage(int cp) {
  if (cp != kScreenCp437 && cp != kScreenCp866) return false;
  screenCp = cp;
  return true;
}

char32_t screenToUnicode(uint8_t byte) {
  return screenCp == kScreenCp866 ? cp866ToUnicode(byte) : cp437ToUnicode(byte);
}

int unicodeToScreen(char32_t ch) {
  return screenCp == kScreenCp866 ? unicodeToCp866(ch) : unicodeToCp437(ch);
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
