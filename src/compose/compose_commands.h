// The reader's composing keys as the command table runs them: F3, Shift-F3, F4 and Alt-F4.
// Each works on readerState and leaves reload and redraw requests for the read loop.
#pragma once

namespace kavel {

void NewCommand();         // F3: a new message in the area being read
void AnotherCommand();     // Shift-F3: another message to the addressee of the message shown
void ReplyCommand();       // F4: reply to the message shown
void CrossReplyCommand();  // Alt-F4: reply in an area chosen from the area list

}  // namespace kavel
