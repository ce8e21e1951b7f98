// Word wrap with paragraph re-flow, and the joins of delete and backspace at a line's end.
// They work on (MsgLines, EditorState) and move the cursor with the text it stands on, by
// moving the window row; the view settles the window afterwards. Nothing here draws.
#pragma once

#include "core/msgtext.h"
#include "editor/editor_state.h"

namespace kavel {

// Line k is longer than WrapWidth after typing: its last word goes on to the next line (a new
// one at a paragraph's end, or the paragraph is re-flowed), the cursor following when it stood
// in the carried text. A carry that would need line 301 is dropped.
void wrapLine(MsgLines& t, EditorState& s, int k);

// A soft line end after a blank parts two words; one after a letter joins them (the break of
// a word too long for a line), and that is how the text is saved and read. When an edit leaves
// soft-ended line k with no blank at its end but with one before, its last word has run into
// the first word of line k + 1: that word goes on to line k + 1, which is re-flowed, so the
// screen shows the words as they will be read. The cursor goes with its text. False when
// nothing moved.
bool carryJoinedWord(MsgLines& t, EditorState& s, int k);

// Joins line k + 1 to line k as delete at the end of a line does: with room = limit - len(k),
// a next line shorter than room comes up whole (and is deleted), else as much of it as ends at
// a word boundary within room (room characters when no word starts there). False when nothing
// could be joined (line 300, or no room).
bool joinNextLine(MsgLines& t, EditorState& s, int k, int limit);

}  // namespace kavel
