// The editor's key bytes: PendingKeys first (macros and the command menu play there), then the
// keyboard, a character or 0 and the scan code of an extended key.
#pragma once

#include <cstdint>

namespace kavel {

uint8_t nextKeyByte();
// The character whose first key byte is lead: a byte below 128 is itself; a UTF-8 lead takes
// the continuation bytes that are already there (never waiting for more), and a sequence
// that is not whole and well-formed gives U+FFFD.
char32_t nextKeyChar(uint8_t lead);
// True when the next byte is already there (PendingKeys or a key typed ahead): the screen is
// then drawn later, when input pauses, so a paste costs one drawing and not one per byte.
bool inputWaiting();

}  // namespace kavel
