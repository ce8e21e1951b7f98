// Before a message is composed in an area whose translation is not the one in use: the user
// chooses in which of the two it is written.
#pragma once

#include "reader/reader_state.h"

#include "core/msgtext.h"

namespace kavel {

// Asks only when the translation in use differs from the area's. Choosing the area's puts the
// area's translation in force without notice and redraws the counters, and with convertText
// converts `text`, the text being composed (read through the translation in use, written again
// through the area's): a text of bytes that no set decodes. Any other answer keeps the
// translation and the text. True when the area's was chosen.
bool chooseComposeTranslation(ReaderState& s, MsgLines& text, bool convertText);

}  // namespace kavel
