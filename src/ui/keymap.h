// How terminal input becomes KeyEvents. The terminal backend hands over what curses reports
// (a key's terminfo/curses name, or a typed character, and whether an Esc came just before it:
// Esc + key = Alt); the rules live here, apart from curses, so they can be tested directly.
#pragma once

#include <string_view>

#include "ui/keys.h"

namespace kavel {

// A named key ("KEY_LEFT", "KEY_F(13)", "kLFT5", ...). False for a key KAVEL has no use for.
bool mapTerminalKeyName(std::string_view name, bool alt, KeyEvent& out);
// A typed character (a Unicode code point; control characters as they arrive) becomes its
// character event (unicodeKey): its byte in the screen's code page where one exists, else its
// code point; only a value that is no character (a surrogate) gives false. With alt, only
// Alt combinations are accepted (letters, digits, "-", "="); false otherwise, and the caller
// gives Esc and the character as two keys.
bool mapTerminalChar(char32_t ch, bool alt, KeyEvent& out);

}  // namespace kavel
