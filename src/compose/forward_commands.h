// The reader's keys for forward, re-send and copy as the command table runs them. Each works on
// the reader's state they are handed and leaves reload and redraw requests for the read loop.
#pragma once

#include "reader/reader_state.h"

namespace kavel {

void forwardCommand(ReaderState& s);  // Shift-F1
void reSendCommand(ReaderState& s);   // Shift-F2
// Shift-F4; after a complete copy the original's kill question follows.
void copyCommand(ReaderState& s);

}  // namespace kavel
