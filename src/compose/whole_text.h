// The text a forward, re-send or copy saves: the message on screen without its control and
// trailer lines, whole even when it is longer than the 297 lines the reader holds.
#pragma once

#include <cstdint>
#include <string>

#include "core/area_pos.h"
#include "core/msgtext.h"

namespace kavel {

// Works on m, which must hold message `number` of `area` as readMessage read it: strips
// its control and trailer lines and gives in `tail` the rest of its body that the reader did
// not hold (read from the file, stripped the same way, lines ended by CR LF), for
// saveNewMessage to write after the text. Gives 0, or the DOS code that must stop the save
// (m holds another message, or the rest cannot be read): a cut copy is never saved.
// On an error m is left as it was. With keepControlLines (a technical quote) the control and
// trailer lines stay, in m and in the tail.
int prepareWholeText(Message& m, AreaPos area, uint16_t number, std::string& tail,
                     bool keepControlLines = false);

}  // namespace kavel
