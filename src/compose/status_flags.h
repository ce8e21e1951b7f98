// The status-flag window of new messages and of header editing: the ten flags a message can
// carry, toggled by F1 to F10, confirmed with Ok.
#pragma once

#include <cstdint>

#include "core/header.h"

namespace kavel {

// Shows the "Status Flags" window over columns 59 to 80, rows 6 to 18, for a message of an
// area of `kind`. True for Ok, with `attributes` holding the bits chosen; false for Esc, with
// `attributes` as it was.
bool EditStatusFlags(uint16_t& attributes, AreaKind kind);

// F1..F10 on the flag bits: the row's bit is inverted; Crash and Hold exclude each other, and so
// do File Attach, File Request, Audit Req. and Update Req. (toggling one clears the others).
uint16_t toggleStatusFlag(uint16_t attributes, uint16_t bit);

}  // namespace kavel
