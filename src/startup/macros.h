// Keyboard macros bound to Alt keys, filled by the MACRO keyword while the configuration is
// read and played by the editor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavel {

constexpr size_t kMaxMacros = 20;
constexpr size_t kMacroTextMax = 50;

struct Macro {
  char key = 0;          // the Alt key's character, upper case
  uint8_t scanCode = 0;  // its scan code
  std::string text;      // at most 50, caret notation already turned into control codes
};

extern std::vector<Macro> macroTable;

// Scan code of the Alt key for c (upper case), 0 when c cannot carry a macro (X, for one).
uint8_t altScanCode(char c);
// Adds a macro when fewer than 20 exist, more than 200 bytes are free and c has an Alt key.
void addMacro(char c, std::string_view text);
// The text bound to the Alt key with that scan code, empty when none.
std::string macroFor(uint8_t scanCode);

void resetMacroState();

}  // namespace kavel
