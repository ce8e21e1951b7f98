// The editor's key bytes: PendingKeys first (macros and the command menu play there), then the
// keyboard, a character or 0 and the scan code of an extended key.
#pragma once

#include <cstdint>

namespace kavel {

uint8_t nextKeyByte();
// True when the next byte is already there (PendingKeys or a key typed ahead): the screen is
// then drawn later, when input pauses, so a paste costs one drawing and not one per byte.
bool inputWaiting();

}  // namespace kavel
