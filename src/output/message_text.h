// The text of a message as export and print write it: a heading block with the header's
// fields (and, on request, the Extended Message Info), then the text lines, every line ended
// by CR LF; and the text of a block of lines for the editor's block export and print.
#pragma once

#include <cstdint>
#include <string>

#include "core/area_pos.h"
#include "output/export_options.h"

namespace kavel {

struct MsgHeader;

// Appends message `number` of `area` (header h, the text in msgLines; the MSGID and REPLY
// values of the message read last) in the export layout, as the options say.
void appendMessageText(std::string& out, const MsgHeader& h, uint16_t number, AreaPos area,
                       const ExportOptions& options);

// Appends lines first..last of msgLines (clamped to the buffer), each through the showing
// table, cut to 80 and ended by CR LF.
void appendBlockText(std::string& out, int first, int last);

}  // namespace kavel
