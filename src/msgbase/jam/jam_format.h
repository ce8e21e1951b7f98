// JAM message bases: the records of the four files and their byte forms.
//
//   JAM(mbp) - Copyright 1993 Joaquim Homrighausen, Andrew Milner,
//                             Mats Birch, Mats Wallin.
//                             ALL RIGHTS RESERVED.
//
// A base is four files beside each other, named by the base's path plus an extension:
//   .jhr  a 1024-byte base header, then one variable-length header per message
//   .jdt  the message texts, each at its header's offset and length
//   .jdx  one 8-byte record per message number: CRC-32 of the receiver, offset of the header
//   .jlr  16-byte last-read records, one per user, in no order
// Every integer is little-endian. Nothing here touches a file: the functions take the bytes
// and check every length and offset against them, so a damaged file gives an error code,
// never a read outside what was given (the fuzz targets drive these directly).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavel::jam {

// ---- Errors ---------------------------------------------------------------------------------

enum class Error : uint8_t {
  none = 0,
  missing,            // the .jhr (or another of the files) does not exist
  cannotOpen,         // it exists but cannot be opened (dosError tells why)
  readFailed,         // a read failed part-way
  writeFailed,        // a write failed (the base is as the last complete step left it)
  shortBaseHeader,    // the .jhr is shorter than its 1024-byte base header
  baseSignature,      // the base header does not begin with "JAM\0"
  indexSize,          // the .jdx is not a whole number of 8-byte records
  indexOutside,       // an index record points before the first header or past the .jhr
  headerSignature,    // a message header does not begin with "JAM\0"
  headerRevision,     // a message header of a revision other than 1
  headerTruncated,    // a message header (its fixed part or its subfields) runs past the .jhr
  subfieldPastEnd,    // a subfield's length runs past its header's subfield data
  textOutside,        // a message's text offset and length run past the .jdt
  lastReadSize,       // the .jlr is empty where a record was expected, or not whole records
  noSuchMessage,      // a number below the base's first or above its last, or deleted
  locked,             // another program held the base's lock for the whole wait
  changed,            // the base changed between the read and the write (its counter moved)
  tooLarge,           // a file, text or field beyond what this program handles
};

// What went wrong, in a few words ("message header without the JAM signature").
std::string errorText(Error e);

// ---- Fixed layout ---------------------------------------------------------------------------

constexpr std::string_view kSignature{"JAM\0", 4};
constexpr size_t kBaseHeaderSize = 1024;
constexpr size_t kFixedHeaderSize = 76;   // a message header before its subfields
constexpr size_t kSubfieldHeadSize = 8;   // LoID, HiID, datlen
constexpr size_t kIndexRecordSize = 8;
constexpr size_t kLastReadSize = 16;
constexpr uint16_t kCurrentRevision = 1;
constexpr uint32_t kNone = 0xFFFFFFFFu;   // an unused index or last-read record

// Message attribute bits.
constexpr uint32_t kMsgLocal = 0x00000001;
constexpr uint32_t kMsgInTransit = 0x00000002;
constexpr uint32_t kMsgPrivate = 0x00000004;
constexpr uint32_t kMsgRead = 0x00000008;
constexpr uint32_t kMsgSent = 0x00000010;
constexpr uint32_t kMsgKillSent = 0x00000020;
constexpr uint32_t kMsgArchiveSent = 0x00000040;
constexpr uint32_t kMsgHold = 0x00000080;
constexpr uint32_t kMsgCrash = 0x00000100;
constexpr uint32_t kMsgImmediate = 0x00000200;
constexpr uint32_t kMsgDirect = 0x00000400;
constexpr uint32_t kMsgGate = 0x00000800;
constexpr uint32_t kMsgFileRequest = 0x00001000;
constexpr uint32_t kMsgFileAttach = 0x00002000;
constexpr uint32_t kMsgTruncFile = 0x00004000;
constexpr uint32_t kMsgKillFile = 0x00008000;
constexpr uint32_t kMsgReceiptReq = 0x00010000;
constexpr uint32_t kMsgConfirmReq = 0x00020000;
constexpr uint32_t kMsgOrphan = 0x00040000;
constexpr uint32_t kMsgEncrypt = 0x00080000;
constexpr uint32_t kMsgCompress = 0x00100000;
constexpr uint32_t kMsgEscaped = 0x00200000;
constexpr uint32_t kMsgForcePickup = 0x00400000;
constexpr uint32_t kMsgTypeLocal = 0x00800000;
constexpr uint32_t kMsgTypeEcho = 0x01000000;
constexpr uint32_t kMsgTypeNet = 0x02000000;
constexpr uint32_t kMsgNoDisplay = 0x20000000;
constexpr uint32_t kMsgLocked = 0x40000000;
constexpr uint32_t kMsgDeleted = 0x80000000;

// Subfield kinds (LoID).
enum SubfieldId : uint16_t {
  kOAddress = 0,
  kDAddress = 1,
  kSenderName = 2,
  kReceiverName = 3,
  kMsgId = 4,
  kReplyId = 5,
  kSubject = 6,
  kPid = 7,
  kTrace = 8,
  kEnclosedFile = 9,
  kEnclosedFileWithAlias = 10,
  kEnclosedFileRequest = 11,
  kEnclosedFileWildcard = 12,
  kEnclosedIndirectFile = 13,
  kEmbeddedBinary = 1000,
  kFtsKludge = 2000,
  kSeenBy2D = 2001,
  kPath2D = 2002,
  kFlags = 2003,
  kTzUtcInfo = 2004,
};

// ---- Records --------------------------------------------------------------------------------

struct BaseHeader {
  uint32_t dateCreated = 0;
  uint32_t modCounter = 0;
  uint32_t activeMsgs = 0;
  uint32_t passwordCrc = kNone;
  uint32_t baseMsgNum = 1;
  std::string reserved = std::string(1000, '\0');  // kept as found
  bool operator==(const BaseHeader&) const = default;
};

struct Subfield {
  uint16_t loId = 0;
  uint16_t hiId = 0;
  std::string data;
  bool operator==(const Subfield&) const = default;
};

struct MessageHeader {
  uint16_t revision = kCurrentRevision;
  uint16_t reservedWord = 0;
  uint32_t timesRead = 0;
  uint32_t msgIdCrc = kNone;
  uint32_t replyCrc = kNone;
  uint32_t replyTo = 0;
  uint32_t reply1st = 0;
  uint32_t replyNext = 0;
  uint32_t dateWritten = 0;
  uint32_t dateReceived = 0;
  uint32_t dateProcessed = 0;
  uint32_t messageNumber = 0;
  uint32_t attribute = 0;
  uint32_t attribute2 = 0;
  uint32_t txtOffset = 0;
  uint32_t txtLen = 0;
  uint32_t passwordCrc = kNone;
  uint32_t cost = 0;
  std::vector<Subfield> subfields;  // in stored order

  // The data of the first subfield of this kind ("" when there is none), and of all of them.
  std::string first(uint16_t id) const;
  std::vector<std::string> all(uint16_t id) const;
  void add(uint16_t id, std::string_view data) { subfields.push_back({id, 0, std::string(data)}); }
  // Bytes the subfields take in the file (the SubfieldLen stored).
  uint64_t subfieldBytes() const;
  bool operator==(const MessageHeader&) const = default;
};

struct IndexRecord {
  uint32_t toCrc = kNone;
  uint32_t headerOffset = kNone;
  // A record that points to no header: an unused number.
  bool empty() const { return headerOffset == kNone; }
  bool operator==(const IndexRecord&) const = default;
};

struct LastRead {
  uint32_t userCrc = kNone;
  uint32_t userId = kNone;
  uint32_t lastReadMsg = 0;
  uint32_t highReadMsg = 0;
  bool operator==(const LastRead&) const = default;
};

// ---- CRC ------------------------------------------------------------------------------------

// CRC-32 (polynomial edb88320, seed ffffffff, no final inversion) of text with A-Z taken as
// a-z and no other byte changed: the receiver CRC of the index, the user CRC of last-read
// records, the MSGID and REPLY CRCs of a header.
uint32_t crc32Lower(std::string_view text);

// ---- Parsing --------------------------------------------------------------------------------

Error parseBaseHeader(std::string_view jhr, BaseHeader& out);
std::string encodeBaseHeader(const BaseHeader& h);

// The header at `offset` of the .jhr bytes given (a window may start at windowStart of the
// file: offsets are file offsets). `*size` gets the bytes it takes. Error::headerTruncated
// means the bytes given end before the header does; a caller reading in windows reads more.
// Without subfields only the fixed part is taken (out.subfields is left empty) and the
// subfields are only checked to lie inside the bytes given.
Error parseMessageHeader(std::string_view jhr, uint64_t windowStart, uint64_t offset,
                         MessageHeader& out, uint64_t* size = nullptr, bool subfields = true);
// The fixed part with SubfieldLen computed from the subfields, then the subfields.
std::string encodeMessageHeader(const MessageHeader& h);

Error parseIndex(std::string_view jdx, std::vector<IndexRecord>& out);
std::string encodeIndexRecord(const IndexRecord& r);

// An empty .jlr holds no records and is no error here; a length that is not whole records is.
Error parseLastReads(std::string_view jlr, std::vector<LastRead>& out);
std::string encodeLastRead(const LastRead& r);

// Little-endian words, for the writers' in-place patches.
uint32_t le32(std::string_view bytes, size_t at);
std::string le32Bytes(uint32_t v);

// Offsets of the fixed header's fields the writers patch in place.
constexpr size_t kOffReplyTo = 24;  // then Reply1st, ReplyNext
constexpr size_t kOffAttribute = 52;
constexpr size_t kOffTxtLen = 64;
constexpr size_t kOffDateReceived = 40;
constexpr size_t kOffModCounter = 8;
constexpr size_t kOffActiveMsgs = 12;

}  // namespace kavel::jam
