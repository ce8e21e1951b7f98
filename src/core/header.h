// The stored message header of a *.MSG file (FTS-0001, 190 bytes), the in-memory header,
// network addresses with their text forms, attribute bits and names, date texts and stamps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kavel {

// ---- Field widths ---------------------------------------------------------------------------

constexpr size_t kNameMax = 36;      // fromName, toName, sysop and system names
constexpr size_t kSubjectMax = 72;   // subject
constexpr size_t kDateTextMax = 20;  // dateText
constexpr size_t kPathMax = 80;      // what screens show of a path; paths themselves are kept whole
constexpr size_t kTextLineMax = 80;  // one line of text

// ---- Area kinds -----------------------------------------------------------------------------

// The kind of an area (the area table keeps one per area). Kept here because the kludge
// queue of a new message depends on it and this folder sits below the area table.
enum AreaKind : uint8_t {
  kAreaLocal = 0,    // "LOCAL"
  kAreaNetmail = 1,  // "MATRIX"
  kAreaEcho = 2,     // "ECHO"
};

// ---- Addresses ------------------------------------------------------------------------------

// zone:net/node.point; 0 means "not given" for zone and point.
struct NetAddress {
  int16_t zone = 0;
  int16_t net = 0;
  int16_t node = 0;
  int16_t point = 0;
  bool operator==(const NetAddress&) const = default;
};

// Text to address: blanks around ignored, "@domain" dropped, missing or malformed numbers 0.
// With defaultNet, an address without a net but with a node above 0 gets the main net.
NetAddress parseAddress(std::string_view text, bool defaultNet);
// Z:N/F.P, zone shown when not 0, point when not 0.
std::string formatAddress(const NetAddress& a);
// Like formatAddress, but the zone is also left out when it is the main zone.
std::string formatAddressShort(const NetAddress& a);
// Z:N/F with the zone rule of formatAddress, never a point (INTL lines).
std::string formatAddressNoPoint(const NetAddress& a);

// The own-address (AKA) list holds an address with the same net, node and point, and the same
// zone unless one of the two zones is 0; for a point, its point-net address counts as well.
bool isOwnAddress(const NetAddress& a);

// ---- Headers --------------------------------------------------------------------------------

// The 190 raw bytes as they are in the file; integers are 16-bit little-endian.
constexpr size_t kStoredHeaderSize = 190;
struct StoredMsgHeader {
  std::array<uint8_t, kStoredHeaderSize> bytes{};
};

// Byte offsets and widths of the stored fields.
constexpr size_t kOffFromUserName = 0;    // 36 bytes
constexpr size_t kOffToUserName = 36;     // 36 bytes
constexpr size_t kOffSubject = 72;        // 72 bytes
constexpr size_t kOffDateTime = 144;      // 20 bytes
constexpr size_t kOffTimesRead = 164;
constexpr size_t kOffDestNode = 166;
constexpr size_t kOffOrigNode = 168;
constexpr size_t kOffCost = 170;
constexpr size_t kOffOrigNet = 172;
constexpr size_t kOffDestNet = 174;
constexpr size_t kOffWrittenDate = 176;
constexpr size_t kOffWrittenTime = 178;
constexpr size_t kOffArrivedDate = 180;
constexpr size_t kOffArrivedTime = 182;
constexpr size_t kOffReplyTo = 184;
constexpr size_t kOffAttribute = 186;
constexpr size_t kOffNextReply = 188;

// Raw access to a 16-bit little-endian word of the stored header (offset must be below 189).
uint16_t storedWord(const StoredMsgHeader& s, size_t offset);
void setStoredWord(StoredMsgHeader& s, size_t offset, uint16_t value);
// A NUL-padded text field: the bytes up to the first NUL, at most width.
std::string storedText(const StoredMsgHeader& s, size_t offset, size_t width);
// Fills the field with NULs, then copies at most width bytes of text.
void setStoredText(StoredMsgHeader& s, size_t offset, size_t width, std::string_view text);
// The first 190 bytes of a buffer (fewer bytes leave the rest 0), and back.
StoredMsgHeader storedHeaderFromBytes(std::string_view bytes);
std::string_view storedHeaderBytes(const StoredMsgHeader& s);

struct MsgHeader {
  std::string fromName;  // at most kNameMax
  std::string toName;    // at most kNameMax
  std::string subject;   // at most kSubjectMax
  NetAddress origAddr;   // origin after INTL and FMPT
  NetAddress destAddr;   // final destination after INTL and TOPT
  NetAddress routeTo;    // routing destination: net and node are the stored destNet/destNode
  NetAddress routeFrom;  // stored origNet/origNode as read; only displayed
  uint16_t attributes = 0;
  uint16_t nextReply = 0;
  uint16_t replyTo = 0;
  std::string dateText;        // at most kDateTextMax
  uint32_t arrivedStamp = 0;   // DOS packed: date in the high word, time in the low word
  uint32_t writtenStamp = 0;
  bool operator==(const MsgHeader&) const = default;
};

MsgHeader loadHeader(const StoredMsgHeader& s);
StoredMsgHeader storeHeader(const MsgHeader& h);
// Before writing a new or changed header: routeTo falls back to destAddr's net/node, and its
// zone and point are cleared.
void prepareRoute(MsgHeader& h);

bool isToUs(const MsgHeader& h);    // isOwnAddress(destAddr)
bool isFromUs(const MsgHeader& h);  // isOwnAddress(origAddr)

// ---- Attributes -----------------------------------------------------------------------------

constexpr uint16_t kAttrPrivate = 0x0001;
constexpr uint16_t kAttrCrash = 0x0002;
constexpr uint16_t kAttrReceived = 0x0004;
constexpr uint16_t kAttrSent = 0x0008;
constexpr uint16_t kAttrFileAttached = 0x0010;
constexpr uint16_t kAttrInTransit = 0x0020;
constexpr uint16_t kAttrOrphan = 0x0040;
constexpr uint16_t kAttrKillSent = 0x0080;
constexpr uint16_t kAttrLocal = 0x0100;
constexpr uint16_t kAttrHold = 0x0200;
constexpr uint16_t kAttrFileRequest = 0x0800;
constexpr uint16_t kAttrAuditRequest = 0x4000;
constexpr uint16_t kAttrUpdateRequest = 0x8000;

// Long names of all set bits in bit order, each ending in a blank ("Pvt Crash ").
std::string attributesLong(uint16_t bits);
// Short names of the ten bits that have one, concatenated, cut to 13 characters.
std::string attributesShort(uint16_t bits);
constexpr size_t kAttributesShortMax = 13;
// P/p private, C/c crash, K/k kill-sent, H/h hold; other characters ignored.
uint16_t attributesFromLetters(std::string_view letters);

// ---- Dates and stamps -----------------------------------------------------------------------

// "DD Mon YY HH:MM:SS" followed by two NULs (20 characters), or "Invalid Date" when the month
// is above 12, the day above 31, the hour above 24, the minute or second above 59 (or any of
// them negative). A month of 0 gives an empty month name.
std::string dateText(int year, int month, int day, int hour, int minute, int second);
std::string dateTextNow();
// From a DOS packed stamp (date high word, time low word); empty for 0.
std::string dateTextFromStamp(uint32_t stamp);
// A DOS packed stamp that names a real day (month 1..12, a day the month has) and time
// (00:00:00 to 23:59:58). Tossers use these header bytes for other things (crashmail keeps zone
// and point numbers there), so a stamp that is not one must not be shown as a date.
bool isValidDosStamp(uint32_t stamp);

// The given local time as seconds since 1970 by the DOS-era day count (no time zone,
// every fourth year a leap year), in unsigned 32-bit arithmetic.
uint32_t secondsAt(const LocalTime& t);
// secondsAt(localNow()).
uint32_t secondsNow();

// Reply-link indicator of the header panel: "12\x1D34", "\x1B12", "34\x1A" or "".
std::string replyLinksText(uint16_t replyTo, uint16_t nextReply);

void resetHeaderState();

}  // namespace kavel
