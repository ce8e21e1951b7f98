// The headless backend for tests: keys come from a script, the screen is read back through
// screen.h (RowText, attrAt, ...). A script that runs out of keys throws ScriptExhausted, so a
// test fails instead of hanging. resetUiState() installs it with an empty script.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "ui/keys.h"

namespace kavel {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("key script ran out of keys") {}
};

// Installs the headless backend: the screen gets rows rows (25, 43 or 50), the "terminal" can
// show maxRows (HasEgaVga when 43 or more), and whether it shows colours.
void headlessStart(int rows = 25, int maxRows = 25, bool colour = true);

// Appends keys to the script.
void scriptKeys(std::initializer_list<KeyCode> keys);
void scriptKeys(const std::vector<KeyCode>& keys);
void scriptEvents(const std::vector<KeyEvent>& events);
// A small notation: plain characters stand for themselves; <Name> is a named key (Enter, Esc,
// Tab, Backspace, CtrlBackspace, Space, Left, Right, Up, Down, Home, End, PgUp, PgDn, Ins, Del,
// F1..F12, Shift-F1, Ctrl-F1, Alt-F1, Alt-X, Alt-1, Ctrl-Left, Ctrl-A, MouseUp, MouseDown,
// MouseLeft, MouseRight, MouseLeftButton, MouseRightButton, ...); <#n> is KeyCode n; <c:n> the
// character byte n; <U+hex> the typed character with that code point; <s:n> the extended key
// with scan code n; "<<" is a '<'. A UTF-8 sequence is the character it encodes; any other
// byte of 128 and more is a byte of the screen code page. Throws
// std::invalid_argument on a name it does not know.
void scriptText(std::string_view notation);
std::vector<KeyEvent> parseKeyScript(std::string_view notation);
size_t scriptRemaining();
void clearScript();

// Milliseconds passed to Pause since the backend was installed.
long headlessPausedMs();
// Number of times the screen was mirrored (updateScreen and the bounded-rate form).
long headlessUpdates();

}  // namespace kavel
