// The editor's buffer operations at the cursor: moving, typing, tab, splitting and joining
// lines, deleting, case and quote toggles. Each works on (MsgLines, EditorState), never draws,
// and says what it changed. Moves change the window row; settleWindow then brings the window
// and the cursor back in range.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/msgtext.h"
#include "editor/editor_state.h"

namespace kavel {

// After every command: a window row beyond the window scrolls it (top within 1..301 - rows),
// the current line becomes top + row - 1 and the column is kept within 1..min(len + 1, 78).
// True when top changed (the window must be drawn again).
bool settleWindow(EditorState& s, const MsgLines& t);

// ---- Moving ----
Redraw moveLeft(MsgLines& t, EditorState& s);
Redraw moveRight(MsgLines& t, EditorState& s);
Redraw moveRows(EditorState& s, int rows);       // Up, Down, page up and down
Redraw wordLeft(MsgLines& t, EditorState& s);
Redraw wordRight(MsgLines& t, EditorState& s);
Redraw lineStart(EditorState& s);                // Home
Redraw lineEnd(MsgLines& t, EditorState& s);     // End
Redraw windowTop(EditorState& s);                // Ctrl-Home, ^QE
Redraw windowBottom(EditorState& s);             // Ctrl-End
Redraw rowFifteen(EditorState& s);               // ^QX
Redraw textTop(EditorState& s);                  // Ctrl-PgUp, ^QR
Redraw textEnd(MsgLines& t, EditorState& s);     // Ctrl-PgDn: the last line on the last row
Redraw textEndRowFifteen(MsgLines& t, EditorState& s);  // ^QC
Redraw scrollDown(EditorState& s);               // ^W
Redraw scrollUp(EditorState& s);                 // ^Z

// ---- Typing ----
// A character c at the cursor (insert or overwrite a whole character), then the wrap. A line
// never takes more than 80 columns; on line 300 a character that would need a wrap is refused.
// A combining mark goes on the character before the cursor (at most kMarksPerCharMax of them).
Redraw typeCharacter(MsgLines& t, EditorState& s, char32_t c);
Redraw tab(MsgLines& t, EditorState& s);
Redraw splitLine(MsgLines& t, EditorState& s);   // Enter

// ---- Deleting ----
Redraw deleteCharacter(MsgLines& t, EditorState& s);   // ^G, Del
Redraw deleteLeft(MsgLines& t, EditorState& s);        // Backspace
Redraw deleteWordRight(MsgLines& t, EditorState& s);   // ^T
Redraw deleteWordLeft(MsgLines& t, EditorState& s);    // Ctrl-Backspace
Redraw deleteToLineStart(MsgLines& t, EditorState& s); // ^Q Del, ^Q Ctrl-Backspace
Redraw deleteToLineEnd(MsgLines& t, EditorState& s);   // ^QY
Redraw deleteCurrentLine(MsgLines& t, EditorState& s); // ^Y, F4
Redraw deleteLineAbove(MsgLines& t, EditorState& s);   // F5
Redraw insertEmptyLine(MsgLines& t, EditorState& s);   // ^N, F3
Redraw restoreDeletedLine(MsgLines& t, EditorState& s);  // ^QL

// ---- Toggles ----
Redraw toggleCase(MsgLines& t, EditorState& s);        // F6
// F8: lines beginning " > " get the initials marker of toName (UTF-8), lines beginning with
// that marker get " > " back.
Redraw toggleQuoteKind(MsgLines& t, std::string_view toName);
std::string initialsMarker(std::string_view toName);

// What keeps the buffer and the window sound after every command: at most 300 lines of valid
// UTF-8 and at most 80 columns (nothing in line 0), top, window row, line and column within
// their ranges (the column on a character's first column), the marks within 0..301 and
// PendingKeys within 255. The first one broken, or "" (for tests and
// fuzzing).
std::string brokenInvariant(const EditorState& s, const MsgLines& t, int screenRows);

// The next tab stop after column c (9, 17, ..., 65, then 74); 0 from 74 on.
int nextTabStop(int c);

}  // namespace kavel
