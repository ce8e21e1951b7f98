// The read loop: KAVEL's main screen. One message of the current area at a time, one command
// per key, until the user quits; the last-read pointer of every area it leaves is saved.
// The loop is handed its dispatch: the table of commands, which is also the F1 menu, lives
// with the program's wiring above the reader.
#pragma once

#include "reader/reader_state.h"

#include <cstdint>
#include <span>

#include "ui/keys.h"

namespace kavel {

// One row of the reader's command table. A row with a label is a row of the Available Commands
// menu (key 0 makes it a separator); a row without one is a further key for a command (Ctrl-Left
// for F7, the scroll keys). `run` is null for a command whose subsystem is not built: its key
// then does nothing. Every command is handed the reader's state: the position it works on and
// the requests it leaves for the loop.
struct ReaderCommand {
  const char* label;  // 25 characters, or nullptr
  KeyCode key;
  void (*run)(ReaderState& s);
};
using CommandTable = std::span<const ReaderCommand>;

// Runs until Alt-X, Esc answered Yes or the menu's Quit row; writes the last-read pointer of
// the area it was in before returning.
void ReadLoop(ReaderState& s, CommandTable commands);

// What tests look at from outside the loop: called after each message file read successfully,
// before the message is marked read. None by default.
void setAfterReadHook(void (*fn)());

// The Available Commands menu (F1), built from the labelled rows: gives the KeyCode of the
// chosen row, 0 without a choice.
uint8_t CommandsMenu(ReaderState& s, CommandTable commands);
// Number of labelled rows (the menu's length).
int commandMenuRows(CommandTable commands);

// Writes the last-read pointer of the area being read; safe from the hang-up/terminate path
// (does nothing when the loop is not running).
void saveReadingPosition(ReaderState& s);

// Handles one key as the loop would (also the menu's choice): a digit opens the goto field,
// any other key runs its row of the table.
void dispatchKey(ReaderState& s, CommandTable commands, uint8_t key);

}  // namespace kavel
