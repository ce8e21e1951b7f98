// Export and print: the reader's Shift-F7 and Shift-F8 on the current message or the marked
// ones, and the editor's block export and print (^KW, ^KP) over lines of the text being edited.
#pragma once

#include "reader/reader_state.h"

#include <string>

#include "core/msgtext.h"

namespace kavel {

// Shift-F7: current or marked, the file name (proposed MSG<n>.TXT or A_<area>.TXT in the
// current directory), append or overwrite when it exists, the options, then the text. A
// failure is shown.
void exportCommand(ReaderState& s);
// Shift-F8: current or marked, "LPT1" or "LPT2", the options, then the text to the printer.
void printCommand(ReaderState& s);

// The editor's block (lines first..last of its text t): to LPT1/LPT2, or to a file (proposed
// TEMP.TXT in the current directory), each line through the showing table.
void printBlockCommand(const MsgLines& t, int first, int last);
void exportBlockCommand(const MsgLines& t, int first, int last);

// The current message (the one the reader shows) to target; gives 0 or the DOS code
// (the failure is not shown here).
int writeMessageText(ReaderState& s, const std::string& target, bool append);
// Every marked message of the current area, in list order, to target, message by message: the
// first with the append choice and the others after it, each whole however long. Messages that
// cannot be read are left out (the commands name them); nothing is written when none can. What
// the reader shows is left alone. Gives 0 or the DOS code.
int writeMarkedMessages(ReaderState& s, const std::string& target, bool append);
// Lines first..last to target.
int writeLines(const std::string& target, bool append, const MsgLines& t, int first, int last);

}  // namespace kavel
