// The one-line text field behind every typed prompt.
#pragma once

#include <cstdint>
#include <string>

namespace kavel {

// Edits text in place on one row. The caller has drawn the prompt. fg/bg colour the field
// (callers pass slots 8 and 9). With translate, typed characters go through the typing table
// and the text is shown through the showing table; with mask every character shows as '*'.
// Enter stores the edited text (escaped = 0); Esc leaves text unchanged (escaped = 1).
void LineInput(int column, int row, int width, int fg, int bg, bool translate, bool mask,
               std::string& text, uint16_t& escaped);
// The same; true when the user pressed Enter.
bool LineInput(int column, int row, int width, int fg, int bg, bool translate, bool mask,
               std::string& text);

constexpr uint8_t kFieldFill = 176;  // the fill character "\260" behind the text

// Help from inside a field (Ctrl-F1): the help viewer (ShowHelp), which does nothing without a
// help file. A hook set here runs in its place (tests); nullptr goes back to the viewer.
using HelpHook = void (*)();
void setHelpHook(HelpHook hook);
void callHelpHook();

}  // namespace kavel
