// The reader's maintenance keys as the command table runs them, and the kill offers the
// composing flows make after a reply was saved and after a copy. Each works on the reader's
// state it is handed and leaves reload and redraw requests for the read loop.
#pragma once

#include "reader/reader_state.h"

namespace kavel {

void killCommand(ReaderState& s);           // F2: kill the message shown
void deleteCommand(ReaderState& s);         // Alt-F2: delete messages of the area
void technicalEditCommand(ReaderState& s);  // Alt-F10: the stored header in place

// After a reply to the message shown was saved (F4, Alt-F4): outside echo areas the kill
// question for the answered message follows at once, before the next key.
void offerKillAfterReply(ReaderState& s);
// After the message shown was copied (Shift-F4): its header panel is drawn again and its kill
// question follows; the message is reloaded either way (read afresh when it stays).
void offerKillAfterCopy(ReaderState& s);

}  // namespace kavel
