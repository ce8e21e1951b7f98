// The reader's own commands, one function each, as the command table runs them: quitting,
// scrolling, moving between messages, areas, marks and the display toggles. Each works on
// readerState and leaves reload and redraw requests for the loop.
#pragma once

#include <cstdint>

namespace kavel {

void QuitAskCommand();       // Esc: "Quit KAVEL?"
void QuitCommand();          // Alt-X
void ScrollUpCommand();      // Up, mouse up
void ScrollDownCommand();    // Down, mouse down
void PageUpCommand();
void PageDownCommand();
void PreviousMessageCommand();
void NextMessageCommand();
void FirstMessageCommand();
void LastMessageCommand();
void ReadOriginalCommand();  // F7, Ctrl-Left
void ReadReplyCommand();     // F8, Ctrl-Right
void GotoCommand();          // F6
void MessageListCommand();   // Alt-F6
void NextUnreadCommand();    // Alt-F7
void NextToSysopCommand();   // Alt-F8
void ChangeAreaCommand();    // F5
void ScanAreasCommand();     // Ctrl-F5: "Scan the areas?"
void MarkCommand();          // F9
void GroupMarkCommand();     // Ctrl-F9
void NextMarkedCommand();    // Ctrl-F7
void ToggleRowsCommand();    // Ctrl-F3
void ToggleKludgesCommand(); // Ctrl-F4
void AkaListCommand();       // Ctrl-F6: the own address and system name in force

// A digit typed in the reader: the goto field opened with it.
void GotoDigitCommand(uint8_t digit);

}  // namespace kavel
