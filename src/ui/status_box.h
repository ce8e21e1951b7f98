// The one-line progress box at the left edge and the short text on the reader's status bar.
#pragma once

#include <string_view>

namespace kavel {

// ---- Status box and status bar ----
// Progress text (first 60 characters) in a framed box from column 1, row 5; it stays until the
// next StatusBox, CloseStatusBox, StatusText or a redraw of the reader closes it. It lies over
// the screen outside the window stack, so closing it never closes a window.
void StatusBox(std::string_view text);
// The same for a UTF-8 text (a text the user typed): its characters shown as they are, cut to
// the box's 60 columns in whole characters.
void statusBoxUtf8(std::string_view utf8);
void CloseStatusBox();
bool statusBoxOpen();
// Closes the status box, then writes the first 30 characters at column 2, row 6, keeping the
// colours there.
void StatusText(std::string_view text);

}  // namespace kavel
