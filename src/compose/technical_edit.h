// Technical Edit: the 190 stored header bytes of a message file edited directly, its sixteen
// attribute bits and seven raw numbers, and written back in place without touching the text.
#pragma once

#include <cstdint>

#include "core/area_pos.h"

namespace kavel {

// Edits the stored header of message `number` of `area`. True when the changed header was
// written back (the area then counts as written); false when nothing was written: no current
// message, a file that cannot be read or is shorter than a header (nothing is shown then),
// Esc without a change, "Don't Save", or a write that failed (reported as a DOS error).
bool TechnicalEdit(AreaPos area, uint16_t number);

}  // namespace kavel
