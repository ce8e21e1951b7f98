// The screen's character set: CP437 bytes and the Unicode glyphs that show them.
#pragma once

#include <cstdint>

namespace kavel {

// The glyph of a CP437 byte; every byte, control bytes included, has a visible glyph (0 and
// 255 show as blanks), so nothing on the screen can reach the terminal as a control code.
char32_t cp437ToUnicode(uint8_t byte);
// The CP437 byte of a typed character, or -1 when CP437 has none. Code points below 128 are
// themselves.
int unicodeToCp437(char32_t ch);

}  // namespace kavel
