// The file operations of area maintenance: erasing a message file by the name the area's scan
// found, putting a stored header back over the first 190 bytes of a message file, and
// repairing the reply links that named messages which were deleted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/area_pos.h"

namespace kavel {

struct StoredMsgHeader;

// Erases message `number` of `area` under the name its last scan found (42.msg, 42.MSG,
// 042.Msg ...); a canonical name written since in the other case of the extension is found
// too. A read-only file (see checkWritable) is refused with kDosAccessDenied. One system call
// beside the unlink in the usual case, so deleting thousands costs what rm costs.
// Gives 0, kDosFileNotFound when no spelling of the number is there, or the DOS code.
int deleteMessageFile(AreaPos area, uint16_t number);

// Writes the 190 bytes over the start of message `number`'s file in one write; the text after
// them is untouched. Never creates a file and never lengthens one: a file that has become
// shorter than a header since it was read is left alone (kDosDiskReadError); a read-only file
// or a link another user put there is refused (kDosAccessDenied). Gives 0 or the DOS code.
int writeMessageHeader(AreaPos area, uint16_t number, const StoredMsgHeader& header);

// The reply links of an area's messages as their files held them, by message number.
struct AreaLinks {
  std::vector<uint16_t> replyTo, nextReply;
  std::vector<uint8_t> present;  // 1: the number is a message of the area (header read or not)
  std::vector<uint8_t> known;    // 1: its header was read
  AreaLinks();
};

// Reads the stored headers of the given messages of `area` (a file that cannot be read, or is
// shorter than a header, is present without links; a link is followed only under the rule of
// openTrustedFile).
void readAreaLinks(AreaPos area, const std::vector<uint16_t>& numbers, AreaLinks& links);

struct LinkRepair {
  size_t failed = 0;  // messages whose links could not be written
  int error = 0;      // the DOS code of the first of them
};

// After the messages whose `gone` entry is set were deleted (`links` read before): every
// message left whose nextReply named one of them takes the first message after them in the
// chain that is left (0 when none is), and every replyTo that named one of them is cleared.
// Only messages with such a link are written, each once; chains that loop, links to numbers
// that do not exist or to the message itself end the walk. Messages whose header was not read
// are not written.
LinkRepair unlinkDeleted(AreaPos area, const AreaLinks& links, const std::vector<bool>& gone);

}  // namespace kavel
