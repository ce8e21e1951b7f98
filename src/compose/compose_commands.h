// The reader's composing keys as the command table runs them: F3, Shift-F3, F4 and Alt-F4.
// Each works on the reader's state it is handed and leaves reload and redraw requests for the
// read loop.
#pragma once

#include "reader/reader_state.h"

namespace kavel {

void newCommand(ReaderState& s);         // F3: a new message in the area being read
void anotherCommand(ReaderState& s);     // Shift-F3: another message to the addressee of the message shown
void replyCommand(ReaderState& s);       // F4: reply to the message shown
void crossReplyCommand(ReaderState& s);  // Alt-F4: reply in an area chosen from the area list

}  // namespace kavel
