// The reader's keys for forward, re-send and copy as the command table runs them. Each works on
// readerState and leaves reload and redraw requests for the read loop.
#pragma once

namespace kavel {

void ForwardCommand();  // Shift-F1
void ReSendCommand();   // Shift-F2
// Shift-F4; after a complete copy the original's kill question follows.
void CopyCommand();

}  // namespace kavel
