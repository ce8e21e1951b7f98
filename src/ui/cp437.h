// The screen's code page: the bytes the program draws with (frames, arrows, markers, texts)
// and the Unicode glyphs they become in screen memory. CP437 is the default; CP866
// (KAVEL_SCREEN_CP=866) shows Cyrillic. Both have the same frames, shades, arrows and markers
// at the same bytes, so every window looks the same in both; they differ in the letters from
// 0x80 on. The glyphs come from the generated tables of translate/charsets.h.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kavel {

constexpr int kScreenCp437 = 437;
constexpr int kScreenCp866 = 866;

// The glyph of a CP437 byte; every byte, control bytes included, has a visible glyph (0 and
// 255 show as blanks), so nothing on the screen can reach the terminal as a control code.
char32_t cp437ToUnicode(uint8_t byte);
// The CP437 byte of a typed character, or -1 when CP437 has none. Code points below 128 are
// themselves.
int unicodeToCp437(char32_t ch);
// The same for CP866 (bytes 0..127 show as in CP437).
char32_t cp866ToUnicode(uint8_t byte);
int unicodeToCp866(char32_t ch);

// The code page of the screen: the terminal shows the bytes of screen memory in it and typed
// characters arrive as its bytes. 437 until set.
int screenCodePage();
// 437 or 866; false (and nothing changes) for any other number.
bool setScreenCodePage(int cp);
char32_t screenToUnicode(uint8_t byte);
int unicodeToScreen(char32_t ch);
// The glyph of every byte of the screen code page (what screenToUnicode gives).
const std::array<char32_t, 256>& screenGlyphs();
// The byte of the screen code page that shows a glyph, control bytes included (the blank is
// 0x20, not NUL); -1 when the page has none.
int screenByteOfGlyph(char32_t glyph);

// The value of KAVEL_SCREEN_CP: empty gives 437, otherwise "437" or "866" (blanks around
// allowed); false for anything else.
bool parseScreenCodePage(std::string_view text, int& cp);

}  // namespace kavel
