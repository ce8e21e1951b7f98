// The full-screen editor: the body of a message in MsgLines written or changed in place, below
// the header panel the caller drew.
#pragma once

#include <string_view>

namespace kavel {

// Expects MsgLines filled and the header panel drawn. True only when the user left with Save;
// with quitOnly (header editing) the question is "Quit edit?" and the answer always false.
// The caller redraws the screen afterwards; the editor restores only its status line.
bool EditText(bool quitOnly);

// The editor driven by raw key bytes instead of the keyboard (a character, or 0 and a scan
// code for an extended key), on the headless screen, until they run out: runs EditText again
// whenever the quit question ends it, then closes whatever the last command left open. For
// tests and fuzzing; the headless backend must be installed.
void EditBytes(std::string_view keys, bool quitOnly = false);

}  // namespace kavel
