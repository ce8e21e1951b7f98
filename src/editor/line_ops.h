// The two line operations every editor command builds on, and the block marks that follow
// them; plus small helpers over a line's words. Nothing here draws.
#pragma once

#include <string>

#include "core/msgtext.h"
#include "editor/editor_state.h"

namespace kavel {

// An empty line (flag 0) after line k, 0 <= k <= 299: lines k + 1 .. 299 move down one and
// line 300 is lost. Nothing for k >= 300: no line is ever written past 300. The marks follow:
// a mark at or below the new line moves down with its text (the end mark no further than 300).
void openLineAfter(MsgLines& t, EditorState& s, int k);
// Line k (1..300) deleted: it goes to DeletedLines, lines k + 1 .. 300 move up, line 300
// becomes empty with flag 0. Marks at or below k move up (never above line 1).
void deleteLine(MsgLines& t, EditorState& s, int k);

// The last non-empty line of t, 0 when all are empty.
int lastLineOf(const MsgLines& t);
// The columns of line k (its characters as the screen shows them; the lines hold UTF-8).
int lineLength(const MsgLines& t, int k);

// Positions are columns, counted from 1. A word starts at p when a non-blank character starts
// there and a blank stands before it (position 1 never counts: nothing stands before it).
bool wordStartsAt(const std::string& line, int p);
// The last word start in 2..limit, 0 when there is none.
int lastWordStart(const std::string& line, int limit);
// The first word start in from..len, 0 when there is none.
int firstWordStart(const std::string& line, int from);
// One walk over a line: its columns and its last word start in 2..limit (0 when none) with
// the byte where that word starts.
struct LineScan {
  int columns = 0;
  int wordStart = 0;
  size_t wordStartByte = 0;
};
LineScan scanLine(const std::string& line, int limit);
// The columns of the character at column c (1 or 2; 0 past the end).
int charColumns(const std::string& line, int column);

}  // namespace kavel
