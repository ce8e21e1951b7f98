// The reader's own commands, one function each, as the command table runs them: quitting,
// scrolling, moving between messages, areas, marks and the display toggles. Each works on
// the reader's state they are handed and leaves reload and redraw requests for the loop.
#pragma once

#include "reader/reader_state.h"

#include <cstdint>

namespace kavel {

void QuitAskCommand(ReaderState& s);       // Esc: "Quit KAVEL?"
void QuitCommand(ReaderState& s);          // Alt-X
void ScrollUpCommand(ReaderState& s);      // Up, mouse up
void ScrollDownCommand(ReaderState& s);    // Down, mouse down
void PageUpCommand(ReaderState& s);
void PageDownCommand(ReaderState& s);
void PreviousMessageCommand(ReaderState& s);
void NextMessageCommand(ReaderState& s);
void FirstMessageCommand(ReaderState& s);
void LastMessageCommand(ReaderState& s);
void ReadOriginalCommand(ReaderState& s);  // F7, Ctrl-Left
void ReadReplyCommand(ReaderState& s);     // F8, Ctrl-Right
void GotoCommand(ReaderState& s);          // F6
void MessageListCommand(ReaderState& s);   // Alt-F6
void NextUnreadCommand(ReaderState& s);    // Alt-F7
void NextToSysopCommand(ReaderState& s);   // Alt-F8
void ChangeAreaCommand(ReaderState& s);    // F5
void ScanAreasCommand(ReaderState& s);     // Ctrl-F5: "Scan the areas?"
void MarkCommand(ReaderState& s);          // F9
void GroupMarkCommand(ReaderState& s);     // Ctrl-F9
void NextMarkedCommand(ReaderState& s);    // Ctrl-F7
void ToggleRowsCommand(ReaderState& s);    // Ctrl-F3
void ToggleKludgesCommand(ReaderState& s); // Ctrl-F4
void AkaListCommand(ReaderState& s);       // Ctrl-F6: the own address and system name in force

// A digit typed in the reader: the goto field opened with it.
void GotoDigitCommand(ReaderState& s, uint8_t digit);

}  // namespace kavel
