// The read loop: KAVEL's main screen. One message of the current area at a time, one command
// per key, until the user quits; the last-read pointer of every area it leaves is saved.
#pragma once

#include <cstdint>

namespace kavel {

// Runs until Alt-X, Esc answered Yes or the menu's Quit row; writes the last-read pointer of
// the area it was in before returning.
void ReadLoop();

// The Available Commands menu (F1): gives the KeyCode of the chosen row, 0 without a choice.
uint8_t CommandsMenu();

// Number of rows of the Available Commands menu.
constexpr int kCommandRows = 47;
struct CommandRow {
  const char* label;  // 25 characters
  uint8_t key;        // 0 = separator
};
extern const CommandRow kCommandTable[kCommandRows];

// Writes the last-read pointer of the area being read; safe from the hang-up/terminate path
// (does nothing when the loop is not running).
void SaveReadingPosition();

// Handles one key as the loop would (also the menu's choice); exposed for the nav commands'
// cross-area continuations and for tests.
void DispatchKey(uint8_t key);

}  // namespace kavel
