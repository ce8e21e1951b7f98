// One interface to the messages of an area, whatever format its base is stored in. The area
// record's `format` picks the implementation: *.MSG (one file per message, msgfile.h and the
// files beside it), JAM and Squish (jam_base_ops.h). Everything above the message base reaches an area's
// messages through messageBase(area): only a format's implementation knows its files, their
// names and its byte layout.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/area_pos.h"
#include "core/msgtext.h"

namespace kavel {

enum LogAction : uint8_t;
enum class ReadResult : uint8_t;
struct AreaLinks;
struct LinkRepair;

// The parts of a message's stored bytes: the text fields of its header (names, subject, date),
// the numeric ones, the body.
enum class StoredPart : uint8_t { headerText, headerNumbers, body };

// A walk over the stored bytes of many messages (a search): before(i) comes ahead of message
// i of the walk (false ends the walk there), then its bytes go to each in blocks as readBlocks
// hands them over (until each gives false), never two parts in one block; then after(i, rc)
// with readBlocks' answer.
struct BytesWalk {
  std::function<bool(size_t)> before;
  std::function<bool(std::string_view bytes, StoredPart part)> each;
  std::function<void(size_t, int)> after;
};

// The numeric fields of a stored header as they are (Technical Edit shows and changes them,
// nothing converted).
struct HeaderWords {
  uint16_t destNet = 0, destNode = 0, origNet = 0, origNode = 0, cost = 0;
  uint16_t replyTo = 0, nextReply = 0, attributes = 0;
  bool operator==(const HeaderWords&) const = default;
};

// The operations of one format. Each takes the area and, where it names one, the message
// number; what each does, its errors and its fallbacks are those of the *.MSG functions it is
// filled with (msgfile.h, area_scan.h, msg_maintenance.h, last_read.h).
struct MessageBase {
  // List and scan the area's message numbers (the message list, when asked, too).
  void (*scan)(AreaPos area, bool buildList);
  // The header only, the fewest system calls (walks over every message use it).
  bool (*readHeader)(AreaPos area, uint16_t number, MsgHeader& out);
  bool (*readHeaderWords)(AreaPos area, uint16_t number, HeaderWords& out);
  // Header and text into a Message the caller owns.
  ReadResult (*read)(AreaPos area, uint16_t number, Message& out);
  // The stored body bytes, whole.
  int (*readBody)(AreaPos area, uint16_t number, std::string& body);
  // A new message from a header and text (see saveNewMessage), or from body bytes made already.
  int (*saveNew)(const MsgHeader& header, MsgLines& text, std::span<const std::string> notes,
                 AreaPos area, LogAction action,
                 std::string_view replyToId, bool isCurrent, uint16_t* savedNumber,
                 std::string_view bodyTail, std::span<const std::string> trailer,
                 AreaPos sourceArea);
  int (*saveNewBytes)(const MsgHeader& header, std::string_view body, AreaPos area,
                      LogAction action, bool isCurrent, std::string_view statusText,
                      uint16_t* savedNumber, AreaPos sourceArea);
  // The message replaced by a header and text.
  int (*rewrite)(AreaPos area, uint16_t number, const MsgHeader& header, MsgLines& text);
  // The numeric header fields replaced in place, the text untouched.
  int (*patchHeaderWords)(AreaPos area, uint16_t number, const HeaderWords& words);
  // The message gone: 0, kDosFileNotFound when it is not there, or the DOS code.
  int (*remove)(AreaPos area, uint16_t number);
  bool (*exists)(AreaPos area, uint16_t number);
  // 0 when the message is there and its header whole, else the DOS code that says why not.
  int (*readProblem)(AreaPos area, uint16_t number);
  // The area's last-read pointer.
  uint16_t (*readLastRead)(AreaPos area);
  int (*writeLastRead)(AreaPos area);
  // The stored bytes of a message (whatever a search should find in it: names, subject, body)
  // handed over in blocks of up to size bytes until each gives false.
  int (*readBlocks)(AreaPos area, uint16_t number, char* buffer, size_t size,
                    const std::function<bool(std::string_view)>& each);
  // readBlocks of each of `numbers` in that order, the way that costs this format least.
  void (*walkBlocks)(AreaPos area, std::span<const uint16_t> numbers, char* buffer, size_t size,
                     const BytesWalk& walk);
  // A new reply linked into the chain of the message answered (see linkReply).
  int (*linkReply)(AreaPos area, uint16_t& number, uint16_t newReply);
  // The reply links read before a delete, and made good after it (readAreaLinks,
  // unlinkDeleted). A format whose remove closes the links itself reads and repairs nothing.
  void (*readLinks)(AreaPos area, const std::vector<uint16_t>& numbers, AreaLinks& links);
  LinkRepair (*unlinkDeleted)(AreaPos area, const AreaLinks& links, const std::vector<bool>& gone);
};

// walkBlocks done as readBlocks of one message after the other: the first textBytes of each
// are its header's text fields, up to headerBytes the numeric ones.
void walkByReadBlocks(const MessageBase& base, AreaPos area, std::span<const uint16_t> numbers,
                      char* buffer, size_t size, const BytesWalk& walk, size_t textBytes,
                      size_t headerBytes);

// The implementation of the area's format (*.MSG for an area the table does not hold).
const MessageBase& messageBase(AreaPos area);

}  // namespace kavel
