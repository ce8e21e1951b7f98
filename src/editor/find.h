// Find and find again: the find text is looked for after the cursor, without regard to case
// (folded as translate/fold.h does: Latin with accents, Cyrillic, Greek, ...), up to the last
// non-empty line (no wrap-around).
#pragma once

#include <string_view>

#include "core/msgtext.h"
#include "editor/editor_state.h"

namespace kavel {

struct TextPosition {
  int line = 0;    // 0 = not found
  int column = 0;
};
// The first match of what (UTF-8, as the lines are) after the character at column `column` of
// line `line` (from its start for column 0), then in the lines below it up to the last
// non-empty line. The column found is a screen column.
TextPosition findAfter(const MsgLines& t, int line, int column, std::string_view what);

// F7 / ^QF ask for the find text (again = false), ^L repeats the last one (again = true).
// The text is typed as characters and compared as characters. A match is put on
// window row 1 (as far as the window goes) with the cursor on its first character.
Redraw findText(MsgLines& t, EditorState& s, bool again);

}  // namespace kavel
