// Store (Shift-F5): copies messages into the store area (KAVEL_STORE, keyword STOREAREA) with
// the area they came from noted in a first text line. The copy holds the message's body as
// its file holds it, however long: never the reader's cut or re-wrapped text.
#pragma once

#include "reader/reader_state.h"

namespace kavel {

// Shift-F5: the current message, or with marks in the area the current, the marked or the
// unmarked ones. Nothing without a store area, in an empty area, or in the store area itself.
// A failed store is shown, and ends a batch.
void storeCommand(ReaderState& s);

// Stores the current message (the header the reader shows, the body from the message base) as
// a new message of the store area. Gives 0 or the DOS code (also when the message's body cannot
// be read: then nothing is stored).
int storeCurrentMessage(ReaderState& s);

}  // namespace kavel
