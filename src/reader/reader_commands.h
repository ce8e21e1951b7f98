// The reader's own commands, one function each, as the command table runs them: quitting,
// scrolling, moving between messages, areas, marks and the display toggles. Each works on
// the reader's state they are handed and leaves reload and redraw requests for the loop.
#pragma once

#include "reader/reader_state.h"

#include <cstdint>

namespace kavel {

void quitAskCommand(ReaderState& s);       // Esc: "Quit KAVEL?"
void quitCommand(ReaderState& s);          // Alt-X
void scrollUpCommand(ReaderState& s);      // Up, mouse up
void scrollDownCommand(ReaderState& s);    // Down, mouse down
void pageUpCommand(ReaderState& s);
void pageDownCommand(ReaderState& s);
void previousMessageCommand(ReaderState& s);
void nextMessageCommand(ReaderState& s);
void firstMessageCommand(ReaderState& s);
void lastMessageCommand(ReaderState& s);
void readOriginalCommand(ReaderState& s);  // F7, Ctrl-Left
void readReplyCommand(ReaderState& s);     // F8, Ctrl-Right
void gotoCommand(ReaderState& s);          // F6
void messageListCommand(ReaderState& s);   // Alt-F6
void nextUnreadCommand(ReaderState& s);    // Alt-F7
void nextToSysopCommand(ReaderState& s);   // Alt-F8
void changeAreaCommand(ReaderState& s);    // F5
void scanAreasCommand(ReaderState& s);     // Ctrl-F5: "Scan the areas?"
void markCommand(ReaderState& s);          // F9
void groupMarkCommand(ReaderState& s);     // Ctrl-F9
void nextMarkedCommand(ReaderState& s);    // Ctrl-F7
void toggleRowsCommand(ReaderState& s);    // Ctrl-F3
void toggleKludgesCommand(ReaderState& s); // Ctrl-F4
void akaListCommand(ReaderState& s);       // Ctrl-F6: the own address and system name in force

// A digit typed in the reader: the goto field opened with it.
void gotoDigitCommand(ReaderState& s, uint8_t digit);

}  // namespace kavel
