// The two file operations of area maintenance: erasing a message file by the name the area's
// scan found, and putting a stored header back over the first 190 bytes of a message file.
#pragma once

#include <cstdint>

#include "core/area_pos.h"

namespace kavel {

struct StoredMsgHeader;

// Erases message `number` of `area` under the name its last scan found (42.msg, 42.MSG,
// 042.Msg ...); a canonical name written since in the other case of the extension is found
// too. One system call in the usual case, so deleting thousands costs what rm costs.
// Gives 0, kDosFileNotFound when no spelling of the number is there, or the DOS code.
int deleteMessageFile(AreaPos area, uint16_t number);

// Writes the 190 bytes over the start of message `number`'s file in one write; the text after
// them is untouched. Never creates a file and never lengthens one: a file that has become
// shorter than a header since it was read is left alone (kDosDiskReadError). Gives 0 or the
// DOS code.
int writeMessageHeader(AreaPos area, uint16_t number, const StoredMsgHeader& header);

}  // namespace kavel
