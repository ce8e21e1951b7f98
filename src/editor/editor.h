// The full-screen editor: the text of a Message written or changed in place, below the header
// panel the caller drew.
#pragma once

#include <string_view>

namespace kavel {

struct Message;

// Edits m.text (m.header is the message's header as the panel shows it); expects the header
// panel drawn. True only when the user left with Save;
// with quitOnly (header editing) the question is "Quit edit?" and the answer always false.
// The caller redraws the screen afterwards; the editor restores only its status line.
bool EditText(Message& m, bool quitOnly);
// The next EditText starts with the cursor on this line (1..300) and screen column instead of
// the top of the text; once. The save uses it to go back to a character it cannot write.
void startEditorAt(int line, int column);

// The editor driven by raw key bytes instead of the keyboard (a character, or 0 and a scan
// code for an extended key), on the headless screen, until they run out: runs EditText again
// whenever the quit question ends it, then closes whatever the last command left open. For
// tests and fuzzing; the headless backend must be installed.
void editBytes(Message& m, std::string_view keys, bool quitOnly = false);
// The same with keys in UTF-8, as a terminal in a UTF-8 locale delivers them: each sequence is
// the character typed, 0 and the byte after it an extended key, and each byte of bad UTF-8 a
// U+FFFD typed.
void editUtf8(Message& m, std::string_view keys, bool quitOnly = false);

}  // namespace kavel
