// Playing the Alt-key macros of KAVEL.CFG in the editor, and the macro list of Alt-F2.
#pragma once

#include <cstdint>
#include <string>

#include "editor/editor_state.h"

namespace kavel {

// The macro bound to the Alt key with scan code s, cut to 80, added to the end of PendingKeys;
// nothing when none is bound.
void playMacro(EditorState& s, uint8_t scanCode);

// The list window: the chosen macro's text, or empty (Esc, or no macros at all). An Alt key
// that carries a macro chooses it at once.
std::string macroList();

}  // namespace kavel
