// The one-line text field behind every typed prompt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavel {

// Edits text in place on one row. The caller has drawn the prompt. fg/bg colour the field
// (callers pass slots 8 and 9). The text is UTF-8 (bytes that are not become U+FFFD), edited
// by characters (a combining mark goes with its letter) and shown by columns (a wide character
// takes two); width is in columns and the text is cut to it in whole characters. Characters
// are kept as typed: with translate, a character whose screen byte the typing table cannot
// type (entry 0) is refused, and nothing else changes; with mask every character shows as '*'.
// Enter stores the edited text (escaped = 0); a text no key changed comes back as it was
// given, cut to the field, bytes that are not UTF-8 included. Esc leaves text unchanged
// (escaped = 1).
void LineInput(int column, int row, int width, int fg, int bg, bool translate, bool mask,
               std::string& text, uint16_t& escaped);
// The same; true when the user pressed Enter.
bool LineInput(int column, int row, int width, int fg, int bg, bool translate, bool mask,
               std::string& text);

// Field text as bytes of the screen code page ('?' for a character the page lacks), for a
// caller that still works in those bytes.
std::string screenBytesOf(std::string_view text);

constexpr uint8_t kFieldFill = 176;  // the fill character "\260" behind the text

// Help from inside a field (Ctrl-F1): the help viewer (ShowHelp), which does nothing without a
// help file. A hook set here runs in its place (tests); nullptr goes back to the viewer.
using HelpHook = void (*)();
void setHelpHook(HelpHook hook);
void callHelpHook();

}  // namespace kavel
