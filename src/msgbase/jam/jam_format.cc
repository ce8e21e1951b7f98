// JAM(mbp) - Copyright 1993 Joaquim Homrighausen, Andrew Milner, Mats Birch, Mats Wallin.
// ALL RIGHTS RESERVED.
#include "msgbase/jam/jam_format.h"

#include <array>

namespace kavel::jam {

// Turns the records of a JAM base into bytes and back: each record kind has a parser that takes
// raw bytes and an encoder that returns them, both built on the small little-endian helpers.
// Parsers report trouble as an Error, which errorText words for the user, and fill a caller's
// object. They settle every length before reading, because le16 and le32 index without a check. No
// state lives between calls; the CRC table is a constant.
std::string errorText(Error e) {
  switch (e) {
    case Error::none: return "no error";
    case Error::missing: return "JAM base not found";
    case Error::cannotOpen: return "JAM base cannot be opened";
    case Error::readFailed: return "JAM base read error";
    case Error::writeFailed: return "JAM base write error";
    case Error::shortBaseHeader: return "JAM header file shorter than its base header";
    case Error::baseSignature: return "JAM base header without the JAM signature";
    case Error::indexSize: return "JAM index not a whole number of records";
    case Error::indexOutside: return "JAM index points outside the header file";
    case Error::headerSignature: return "JAM message header without the JAM signature";
    case Error::headerRevision: return "JAM message header of an unknown revision";
    case Error::headerTruncated: return "JAM message header cut off at the end of the file";
    case Error::subfieldPastEnd: return "JAM subfield longer than its header";
    case Error::textOutside: return "JAM message text outside the text file";
    case Error::lastReadSize: return "JAM last-read file damaged";
    case Error::noSuchMessage: return "JAM message not found";
    case Error::locked: return "JAM base locked by another program";
    case Error::changed: return "JAM base changed while it was read";
    case Error::tooLarge: return "JAM base too large";
  }
  // Reached only by a value that is none of the enumerators. With no default in the switch,
  // compilers can warn when a new enumerator has no text.
  return "JAM base error";
}

// The caller must make sure that at + 4 bytes exist. Bytes 01 02 00 00 give 0x201, 513.
uint32_t le32(std::string_view b, size_t at) {
  // Each char goes through uint8_t first: where char is signed, a byte such as 0x80 would
  // otherwise widen to 0xFFFFFF80 and overwrite the higher bytes.
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

namespace {

uint16_t le16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               static_cast<uint8_t>(b[at + 1]) << 8);
}

void put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

// Shifting instead of copying memory makes the result independent of the host's byte order:
// 0x12345678 is appended as 78 56 34 12.
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

constexpr std::array<uint32_t, 256> makeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // One step per bit, lowest first. For i = 128 seven plain shifts bring c to 1, and the eighth
    // shifts it out and leaves 0xEDB88320 as the entry.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

}  // namespace

std::string le32Bytes(uint32_t v) {
  std::string s;
  put32(s, v);
  return s;
}

uint32_t crc32Lower(std::string_view text) {
  uint32_t c = 0xFFFFFFFFu;
  for (char ch : text) {
    uint8_t b = static_cast<uint8_t>(ch);
    // An explicit range instead of tolower, so the locale cannot change a CRC that must match the
    // ones stored in the files.
    if (b >= 'A' && b <= 'Z') b = static_cast<uint8_t>(b - 'A' + 'a');
    c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  }
  // Empty text skips the loop and gives 0xFFFFFFFF, the same value as kNone.
  return c;
}

// ---- Base header ----------------------------------------------------------------------------

Error parseBaseHeader(std::string_view jhr, BaseHeader& out) {
  // This one check covers all the fixed offsets below. Neither error touches out.
  if (jhr.size() < kBaseHeaderSize) return Error::shortBaseHeader;
  if (jhr.substr(0, 4) != kSignature) return Error::baseSignature;
  out.dateCreated = le32(jhr, 4);
  out.modCounter = le32(jhr, 8);
  out.activeMsgs = le32(jhr, 12);
  out.passwordCrc = le32(jhr, 16);
  out.baseMsgNum = le32(jhr, 20);
  out.reserved.assign(jhr.substr(24, kBaseHeaderSize - 24));
  return Error::none;
}

std::string encodeBaseHeader(const BaseHeader& h) {
  std::string out(kSignature);
  put32(out, h.dateCreated);
  put32(out, h.modCounter);
  put32(out, h.activeMsgs);
  put32(out, h.passwordCrc);
  put32(out, h.baseMsgNum);
  std::string reserved = h.reserved;
  // Pads or cuts the copy to 1000 bytes, so the result is 1024 bytes whatever h.reserved holds;
  // message headers start right after it.
  reserved.resize(kBaseHeaderSize - 24, '\0');
  return out + reserved;
}

// ---- Message headers ------------------------------------------------------------------------

std::string MessageHeader::first(uint16_t id) const {
  // Only loId is compared, not hiId. A subfield present with empty data looks the same as a
  // missing one.
  for (const Subfield& f : subfields)
    if (f.loId == id) return f.data;
  return {};
}

std::vector<std::string> MessageHeader::all(uint16_t id) const {
  std::vector<std::string> r;
  for (const Subfield& f : subfields)
    if (f.loId == id) r.push_back(f.data);
  return r;
}

uint64_t MessageHeader::subfieldBytes() const {
  uint64_t n = 0;
  for (const Subfield& f : subfields) n += kSubfieldHeadSize + f.data.size();
  return n;
}

Error parseMessageHeader(std::string_view jhr, uint64_t windowStart, uint64_t offset,
                         MessageHeader& out, uint64_t* size, bool subfields) {
  // Tested before the subtraction, which is unsigned and would wrap to a huge position.
  if (offset < windowStart) return Error::headerTruncated;
  const uint64_t at = offset - windowStart;
  // The first test keeps the subtraction from wrapping. With 1100 bytes, at = 1024 leaves exactly
  // the 76 needed, and 1025 is truncated.
  if (at > jhr.size() || jhr.size() - at < kFixedHeaderSize) return Error::headerTruncated;
  std::string_view h = jhr.substr(static_cast<size_t>(at));
  if (h.substr(0, 4) != kSignature) return Error::headerSignature;
  out.revision = le16(h, 4);
  // From here on an error leaves out partly overwritten, so its fields count only when the result
  // is Error::none.
  if (out.revision != kCurrentRevision) return Error::headerRevision;
  out.reservedWord = le16(h, 6);
  const uint32_t subfieldLen = le32(h, 8);
  out.timesRead = le32(h, 12);
  out.msgIdCrc = le32(h, 16);
  out.replyCrc = le32(h, 20);
  out.replyTo = le32(h, 24);
  out.reply1st = le32(h, 28);
  out.replyNext = le32(h, 32);
  out.dateWritten = le32(h, 36);
  out.dateReceived = le32(h, 40);
  out.dateProcessed = le32(h, 44);
  out.messageNumber = le32(h, 48);
  out.attribute = le32(h, 52);
  out.attribute2 = le32(h, 56);
  out.txtOffset = le32(h, 60);
  out.txtLen = le32(h, 64);
  out.passwordCrc = le32(h, 68);
  out.cost = le32(h, 72);
  // h holds at least 76 bytes by now, so this cannot wrap, whatever length the file claims.
  if (h.size() - kFixedHeaderSize < subfieldLen) return Error::headerTruncated;
  std::string_view sub = h.substr(kFixedHeaderSize, subfieldLen);
  if (!subfields) {
    out.subfields.clear();
    if (size) *size = kFixedHeaderSize + subfieldLen;
    return Error::none;
  }
  // The subfields go into the elements the header has already (a walk over a base reuses one
  // header, so its strings are allocated once).
  size_t pos = 0, count = 0;
  while (pos < sub.size()) {
    // One to seven bytes left over cannot hold a subfield head. Twenty bytes whose first subfield
    // has 5 of data leave 20 - 13 = 7 and end here.
    if (sub.size() - pos < kSubfieldHeadSize) {
      // Keeps the subfields read so far and drops elements left from an earlier message.
      out.subfields.resize(count);
      return Error::subfieldPastEnd;
    }
    const uint32_t len = le32(sub, pos + 4);
    if (sub.size() - pos - kSubfieldHeadSize < len) {
      out.subfields.resize(count);
      return Error::subfieldPastEnd;
    }
    if (count == out.subfields.size()) out.subfields.emplace_back();
    // Taken after emplace_back, which may move the elements and would leave an older reference
    // dangling.
    Subfield& f = out.subfields[count++];
    f.loId = le16(sub, pos);
    f.hiId = le16(sub, pos + 2);
    pos += kSubfieldHeadSize;
    f.data.assign(sub.substr(pos, len));
    // Each pass advances by at least the 8-byte head, so subfields of zero length cannot stall the
    // loop.
    pos += len;
  }
  out.subfields.resize(count);
  if (size) *size = kFixedHeaderSize + subfieldLen;
  return Error::none;
}

std::string encodeMessageHeader(const MessageHeader& h) {
  std::string out(kSignature);
  put16(out, h.revision);
  put16(out, h.reservedWord);
  put32(out, static_cast<uint32_t>(h.subfieldBytes()));
  // The order is the file layout from offset 12 on, and must match parseMessageHeader and the kOff
  // constants: attribute is the eleventh word, at 12 + 10 * 4 = 52.
  for (uint32_t v : {h.timesRead, h.msgIdCrc, h.replyCrc, h.replyTo, h.reply1st, h.replyNext,
                     h.dateWritten, h.dateReceived, h.dateProcessed, h.messageNumber,
                     h.attribute, h.attribute2, h.txtOffset, h.txtLen, h.passwordCrc, h.cost})
    put32(out, v);
  for (const Subfield& f : h.subfields) {
    put16(out, f.loId);
    put16(out, f.hiId);
    put32(out, static_cast<uint32_t>(f.data.size()));
    out += f.data;
  }
  return out;
}

// ---- Index and last-read records ------------------------------------------------------------

Error parseIndex(std::string_view jdx, std::vector<IndexRecord>& out) {
  // Cleared before the size check, so a bad length leaves no records of an earlier call.
  out.clear();
  if (jdx.size() % kIndexRecordSize != 0) return Error::indexSize;
  out.reserve(jdx.size() / kIndexRecordSize);
  // The whole-record check above keeps both reads inside jdx. Unused records are kept too, so a
  // record's place in out is its place in the file.
  for (size_t at = 0; at < jdx.size(); at += kIndexRecordSize)
    out.push_back({le32(jdx, at), le32(jdx, at + 4)});
  return Error::none;
}

std::string encodeIndexRecord(const IndexRecord& r) {
  std::string out;
  put32(out, r.toCrc);
  put32(out, r.headerOffset);
  return out;
}

Error parseLastReads(std::string_view jlr, std::vector<LastRead>& out) {
  out.clear();
  if (jlr.size() % kLastReadSize != 0) return Error::lastReadSize;
  for (size_t at = 0; at < jlr.size(); at += kLastReadSize)
    out.push_back({le32(jlr, at), le32(jlr, at + 4), le32(jlr, at + 8), le32(jlr, at + 12)});
  return Error::none;
}

// The words go out in the order parseLastReads takes them; a default record becomes eight FF bytes
// and eight zero bytes.
std::string encodeLastRead(const LastRead& r) {
  std::string out;
  for (uint32_t v : {r.userCrc, r.userId, r.lastReadMsg, r.highReadMsg}) put32(out, v);
  return out;
}

}  // namespace kavel::jam
