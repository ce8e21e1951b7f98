/*
 * Gives callers the table of function pointers that serves an area's format, and fills the *.MSG
 * table from free functions of the neighbouring modules. JAM and Squish tables come from their own
 * accessors. A *.MSG search goes from walkBlocks into the generic walk, which calls back into the
 * table's readBlocks and cuts the bytes where the header parts end.
 */
#include "msgbase/message_base.h"

#include <algorithm>

#include "core/header.h"

#include "core/area_table.h"
#include "msgbase/area_scan.h"
#include "msgbase/jam_base_ops.h"
#include "msgbase/last_read.h"
#include "msgbase/msg_maintenance.h"
#include "msgbase/msgfile.h"

namespace kavel {

namespace {

// *.MSG: one file per message, named by its number.
constexpr MessageBase kMsgBase = {
    .scan = ScanArea,
    .readHeader = readMessageHeader,
    .readHeaderWords = readHeaderWords,
    .read = readMessage,
    .readBody = readMessageBody,
    .saveNew = saveNewMessage,
    .saveNewBytes = saveNewMessageBytes,
    .rewrite = saveCurrentMessage,
    .patchHeaderWords = patchHeaderWords,
    .remove = deleteMessageFile,
    .exists = messageExists,
    .readProblem = messageReadProblem,
    .readLastRead = ReadLastRead,
    .writeLastRead = WriteLastRead,
    .readBlocks = readMessageBlocks,
    .walkBlocks = [](AreaPos area, std::span<const uint16_t> numbers, char* buffer, size_t size,
                     const BytesWalk& walk) {
      walkByReadBlocks(kMsgBase, area, numbers, buffer, size, walk, kOffTimesRead,
                       kStoredHeaderSize);
    },
    .linkReply = linkReply,
    .readLinks = readAreaLinks,
    .unlinkDeleted = unlinkDeleted,
};

}  // namespace

void walkByReadBlocks(const MessageBase& base, AreaPos area, std::span<const uint16_t> numbers,
                      char* buffer, size_t size, const BytesWalk& walk, size_t textBytes,
                      size_t headerBytes) {
  // `before` and `after` may be left empty, but `each` must be set: calling an empty std::function
  // throws.
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (walk.before && !walk.before(i)) return;
    size_t at = 0;  // bytes handed over so far
    const int rc = base.readBlocks(area, numbers[i], buffer, size, [&](std::string_view b) {
      while (!b.empty()) {
        // `at` runs on across blocks, so a part may span several of them. With textBytes 100,
        // headerBytes 120 and one block of 150, `each` gets 100, 20 and 30 bytes.
        const StoredPart part = at < textBytes     ? StoredPart::headerText
                                : at < headerBytes ? StoredPart::headerNumbers
                                                   : StoredPart::body;
        const size_t end = part == StoredPart::headerText      ? textBytes
                           : part == StoredPart::headerNumbers ? headerBytes
                                                               : at + b.size();
        const size_t n = std::min(b.size(), end - at);
        // False stops this message only: `after` still runs and the walk goes on to the next
        // number.
        if (!walk.each(b.substr(0, n), part)) return false;
        at += n;
        b.remove_prefix(n);
      }
      return true;
    });
    if (walk.after) walk.after(i, rc);
  }
}

const MessageBase& messageBase(AreaPos area) {
  const AreaRecord* a = areaAt(area);
  // A null record counts as msg, so callers get a usable table for an unknown area too.
  switch (a != nullptr ? a->format : BaseFormat::msg) {
    case BaseFormat::msg:
      break;
    case BaseFormat::jam:
      return jamMessageBase();
    case BaseFormat::squish:
      return squishMessageBase();
  }
  return kMsgBase;
}

}  // namespace kavel
