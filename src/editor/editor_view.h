// The editor's screen: the status line on row 6 (columns 30-80) and the text window below it.
// Commands tell the view what they changed; the view draws it when input pauses.
#pragma once

#include <string_view>

#include "core/msgtext.h"
#include "editor/editor_state.h"

namespace kavel {

struct EditorView {
  Redraw pending = Redraw::kNothing;  // what is still to be drawn
  int pendingLine = 0;                // the line, when that is all
  long flushes = 0;                   // times the screen was brought up to date
  long windowDraws = 0;               // of them, with the whole window drawn
};
extern EditorView editorView;

// What a command changed: nothing, line `line`, or the window. Two different lines, or a line
// and the window, make the window.
void noteRedraw(Redraw r, int line);
// Draws what is pending, the status values and the cursor.
void flushEditorView(const EditorState& s, const MsgLines& t);
void drawEditWindow(const EditorState& s, const MsgLines& t);

// The blank window of the status line with its labels; closing restores what it covered.
void openStatusLine();
void closeStatusLine();
void drawStatusLabels();
// "^Q", "^K" or two blanks at column 78.
void showCommandPrefix(std::string_view text);
// The status values as they stand (column 35 onwards), for tests and the flush.
void drawStatusValues(const EditorState& s, const MsgLines& t);

}  // namespace kavel
