// Change Message: a stored message edited as if it were written anew (its text in the editor,
// names, addresses, subject and flags) and its whole file rewritten.
#pragma once

#include "reader/reader_state.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/area_pos.h"
#include "core/msgtext.h"
#include "ui/keys.h"

namespace kavel {

// Alt-F3 in the reader: Change Message on the message shown; the message is read afresh
// afterwards whatever happened.
void changeMessageCommand(ReaderState& s);

// Changes message `number` of `area`. The file is read again first, and nothing is offered
// unless that read is whole: a missing or damaged file is reported with its DOS error, a body
// longer than the text buffer with "Message too long to change". True when the file was
// rewritten (the area then counts as written); false for Abort, a refusal or a failed rewrite
// (reported as a DOS error).
bool ChangeMessage(ReaderState& s, AreaPos area, uint16_t number);

// The nine-row menu; `row` (1..9) is where the bar starts and, after any choice but Esc, 8
// (OK/Save). Gives F1..F7, Enter (OK/Save) or Esc (Abort, Esc, the right button).
KeyCode ChangeMessageMenu(int& row);

// The address lines of a netmail message as they stand at the top of its text: TOPT (a
// destination point), FMPT (an origin point), INTL (a zone other than ours at either end).
std::vector<std::string> addressKludgeLines(const MsgHeader& h);
// Takes every INTL, FMPT and TOPT line out of the text, wherever it stands (the lines below
// move up), together with the rest of such a line that reading wrapped onto the next ones.
void removeAddressKludges(MsgLines& t);

}  // namespace kavel
