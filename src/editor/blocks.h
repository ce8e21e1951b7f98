// The marked block: copy, move, delete, shift and format of the whole lines
// blockBegin..blockEnd. The editor decides when a command may run (copy, move and the shifts
// only with the cursor outside the block); each works on (MsgLines, EditorState) and says what
// it changed. Only formatBlock asks and shows something.
#pragma once

#include "core/msgtext.h"
#include "editor/editor_state.h"

namespace kavel {

// The copy goes in front of the cursor's line and becomes the block. A copy that reaches past
// line 300 ends there.
Redraw copyBlock(MsgLines& t, EditorState& s);
// The block goes in front of the cursor's line, marked. The text keeps its number of lines, so
// nothing is lost even in a full text.
Redraw moveBlock(MsgLines& t, EditorState& s);
// The block's lines go to DeletedLines; no block afterwards, the cursor on the same text.
Redraw deleteBlock(MsgLines& t, EditorState& s);
Redraw shiftBlockLeft(MsgLines& t, EditorState& s);
// A blank in front of every block line; a line of 80 loses a trailing blank for it, and one
// that has none stays as it is.
Redraw shiftBlockRight(MsgLines& t, EditorState& s);

// Lines first..last filled and justified as one paragraph: the fill width is the longest line
// (at most 77) and every line takes that line's indentation; all get hard ends.
void formatLines(MsgLines& t, int first, int last);
// Alt-F8: "Format Mark Block" asked, then formatLines over the block (two lines at least).
Redraw formatBlock(MsgLines& t, EditorState& s);

}  // namespace kavel
