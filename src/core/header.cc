#include "core/header.h"

#include <cstdio>

#include "core/config.h"
#include "platform/text.h"

namespace kavel {


// ---- Addresses ------------------------------------------------------------------------------

NetAddress parseAddress(std::string_view text, bool defaultNet) {
  NetAddress a;
  std::string t = trimBlanks(text);
  std::string_view s = t;
  if (size_t at = s.find('@'); at != std::string_view::npos) s = s.substr(0, at);
  if (size_t colon = s.find(':'); colon != std::string_view::npos) {
    a.zone = parseInt16(s.substr(0, colon));
    s.remove_prefix(colon + 1);
  }
  if (size_t slash = s.find('/'); slash != std::string_view::npos) {
    a.net = parseInt16(s.substr(0, slash));
    s.remove_prefix(slash + 1);
  }
  if (size_t dot = s.find('.'); dot != std::string_view::npos) {
    a.node = parseInt16(s.substr(0, dot));
    a.point = parseInt16(s.substr(dot + 1));
  } else {
    a.node = parseInt16(s);
  }
  if (defaultNet && a.net == 0 && a.node > 0) a.net = config.mainAddress.net;
  return a;
}

namespace {

bool emptyAddress(const NetAddress& a) {
  return a.net == 0 && a.node == 0 && a.point == 0 &&
         (a.zone == 0 || a.zone == config.mainAddress.zone);
}

std::string netNode(const NetAddress& a) {
  return numberToText(a.net) + "/" + numberToText(a.node);
}

}  // namespace

std::string formatAddress(const NetAddress& a) {
  if (emptyAddress(a)) return {};
  std::string r;
  if (a.zone != 0) r = numberToText(a.zone) + ":";
  r += netNode(a);
  if (a.point != 0) r += "." + numberToText(a.point);
  return r;
}

std::string formatAddressShort(const NetAddress& a) {
  if (emptyAddress(a)) return {};
  std::string r;
  if (a.zone != 0 && a.zone != config.mainAddress.zone) r = numberToText(a.zone) + ":";
  r += netNode(a);
  if (a.point != 0) r += "." + numberToText(a.point);
  return r;
}

std::string formatAddressNoPoint(const NetAddress& a) {
  if (emptyAddress(a)) return {};
  std::string r;
  if (a.zone != 0) r = numberToText(a.zone) + ":";
  return r + netNode(a);
}

// A zone of 0 on either side matches every zone: the point-net address is kept without one.
namespace {
bool sameOwnAddress(const NetAddress& own, const NetAddress& a) {
  return own.net == a.net && own.node == a.node && own.point == a.point &&
         (a.zone == 0 || own.zone == 0 || own.zone == a.zone);
}
}  // namespace

bool isOwnAddress(const NetAddress& a) {
  for (const NetAddress& own : ownAddresses)
    if (sameOwnAddress(own, a)) return true;
  // A point's address in its boss's private net (the point number as node) is the address its
  // own mail goes out from. It is not offered in the AKA list: it is no address of its own
  // to switch to.
  // The configuration check puts the point number into the node; before it the main address
  // holds it.
  NetAddress pointNet = config.pointNetAddress;
  if (pointNet.node == 0) pointNet.node = config.mainAddress.point;
  return pointNet.net > 0 && pointNet.node > 0 && pointNet.point == 0 && sameOwnAddress(pointNet, a);
}

bool isToUs(const MsgHeader& h) { return isOwnAddress(h.destAddr); }
bool isFromUs(const MsgHeader& h) { return isOwnAddress(h.origAddr); }

// ---- Stored header --------------------------------------------------------------------------

uint16_t storedWord(const StoredMsgHeader& s, size_t offset) {
  return static_cast<uint16_t>(s.bytes[offset] | (s.bytes[offset + 1] << 8));
}

void setStoredWord(StoredMsgHeader& s, size_t offset, uint16_t value) {
  s.bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  s.bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

std::string storedText(const StoredMsgHeader& s, size_t offset, size_t width) {
  std::string r;
  for (size_t i = 0; i < width && s.bytes[offset + i] != 0; ++i)
    r.push_back(static_cast<char>(s.bytes[offset + i]));
  return r;
}

void setStoredText(StoredMsgHeader& s, size_t offset, size_t width, std::string_view text) {
  for (size_t i = 0; i < width; ++i)
    s.bytes[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

StoredMsgHeader storedHeaderFromBytes(std::string_view bytes) {
  StoredMsgHeader s;
  for (size_t i = 0; i < kStoredHeaderSize && i < bytes.size(); ++i)
    s.bytes[i] = static_cast<uint8_t>(bytes[i]);
  return s;
}

std::string_view storedHeaderBytes(const StoredMsgHeader& s) {
  return std::string_view(reinterpret_cast<const char*>(s.bytes.data()), s.bytes.size());
}

MsgHeader loadHeader(const StoredMsgHeader& s) {
  MsgHeader h;
  h.fromName = storedText(s, kOffFromUserName, kNameMax);
  h.toName = storedText(s, kOffToUserName, kNameMax);
  h.subject = storedText(s, kOffSubject, kSubjectMax);
  h.dateText = storedText(s, kOffDateTime, kDateTextMax);
  h.destAddr.net = static_cast<int16_t>(storedWord(s, kOffDestNet));
  h.destAddr.node = static_cast<int16_t>(storedWord(s, kOffDestNode));
  h.origAddr.net = static_cast<int16_t>(storedWord(s, kOffOrigNet));
  h.origAddr.node = static_cast<int16_t>(storedWord(s, kOffOrigNode));
  h.attributes = storedWord(s, kOffAttribute);
  h.nextReply = storedWord(s, kOffNextReply);
  h.replyTo = storedWord(s, kOffReplyTo);
  h.arrivedStamp = (uint32_t{storedWord(s, kOffArrivedDate)} << 16) | storedWord(s, kOffArrivedTime);
  h.writtenStamp = (uint32_t{storedWord(s, kOffWrittenDate)} << 16) | storedWord(s, kOffWrittenTime);
  h.routeTo = h.destAddr;
  h.routeFrom = h.origAddr;
  return h;
}

StoredMsgHeader storeHeader(const MsgHeader& h) {
  StoredMsgHeader s;
  setStoredText(s, kOffFromUserName, kNameMax, h.fromName);
  setStoredText(s, kOffToUserName, kNameMax, h.toName);
  setStoredText(s, kOffSubject, kSubjectMax, h.subject);
  setStoredText(s, kOffDateTime, kDateTextMax, h.dateText);
  setStoredWord(s, kOffDestNet, static_cast<uint16_t>(h.routeTo.net));
  setStoredWord(s, kOffDestNode, static_cast<uint16_t>(h.routeTo.node));
  setStoredWord(s, kOffOrigNet, static_cast<uint16_t>(h.origAddr.net));
  setStoredWord(s, kOffOrigNode, static_cast<uint16_t>(h.origAddr.node));
  setStoredWord(s, kOffAttribute, h.attributes);
  setStoredWord(s, kOffNextReply, h.nextReply);
  setStoredWord(s, kOffReplyTo, h.replyTo);
  setStoredWord(s, kOffWrittenDate, static_cast<uint16_t>(h.writtenStamp >> 16));
  setStoredWord(s, kOffWrittenTime, static_cast<uint16_t>(h.writtenStamp & 0xFFFF));
  setStoredWord(s, kOffArrivedDate, static_cast<uint16_t>(h.arrivedStamp >> 16));
  setStoredWord(s, kOffArrivedTime, static_cast<uint16_t>(h.arrivedStamp & 0xFFFF));
  return s;
}

void prepareRoute(MsgHeader& h) {
  if (h.routeTo.net == 0 && h.routeTo.node == 0) {
    h.routeTo.net = h.destAddr.net;
    h.routeTo.node = h.destAddr.node;
  }
  h.routeTo.zone = 0;
  h.routeTo.point = 0;
}

// ---- Attributes -----------------------------------------------------------------------------

namespace {

constexpr std::string_view kAttrLongNames[16] = {
    "Pvt ",   "Crash ", "Recvd ", "Sent ",  "F.Attach ", "InTrans ", "Orphan ",   "KillSent ",
    "Local ", "Hold ",  "?? ",    "F.Req ", "?? ",       "?? ",      "AuditReq ", "UpdateReq "};

// Empty where a bit has no short form.
constexpr std::string_view kAttrShortNames[16] = {"P ", "C ", "R ", "S ",  "A ", "",   "",   "K ",
                                                  "",   "H ", "",   "FR ", "",   "",   "AR ", "UR "};


}  // namespace

std::string attributesLong(uint16_t bits) {
  std::string r;
  for (int i = 0; i < 16; ++i)
    if (bits & (1u << i)) r += kAttrLongNames[i];
  return r;
}

std::string attributesShort(uint16_t bits) {
  std::string r;
  for (int i = 0; i < 16; ++i)
    if (bits & (1u << i)) r += kAttrShortNames[i];
  return cutTo(r, kAttributesShortMax);
}

uint16_t attributesFromLetters(std::string_view letters) {
  uint16_t bits = 0;
  for (char c : letters) {
    switch (upperChar(c)) {
      case 'P': bits |= kAttrPrivate; break;
      case 'C': bits |= kAttrCrash; break;
      case 'K': bits |= kAttrKillSent; break;
      case 'H': bits |= kAttrHold; break;
      default: break;
    }
  }
  return bits;
}

// ---- Dates ----------------------------------------------------------------------------------

namespace {

constexpr std::string_view kMonthNames[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::string_view kInvalidDate = "Invalid Date";

std::string twoDigits(int v) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}

}  // namespace

std::string dateText(int year, int month, int day, int hour, int minute, int second) {
  if (month > 12 || day > 31 || hour > 24 || minute > 59 || second > 59 || month < 0 ||
      day < 0 || hour < 0 || minute < 0 || second < 0)
    return std::string(kInvalidDate);
  std::string r = twoDigits(day);
  r += ' ';
  r += kMonthNames[month];
  r += ' ';
  r += twoDigits(((year % 100) + 100) % 100);
  r += ' ';
  r += twoDigits(hour) + ":" + twoDigits(minute) + ":" + twoDigits(second);
  r.append(2, '\0');
  return r;
}

std::string dateTextNow() {
  LocalTime t = localNow();
  return dateText(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::string dateTextFromStamp(uint32_t stamp) {
  if (stamp == 0) return {};
  uint32_t date = stamp >> 16, time = stamp & 0xFFFF;
  return dateText(1980 + static_cast<int>(date >> 9), static_cast<int>((date >> 5) & 0x0F),
                  static_cast<int>(date & 0x1F), static_cast<int>(time >> 11),
                  static_cast<int>((time >> 5) & 0x3F), static_cast<int>((time & 0x1F) * 2));
}

bool isValidDosStamp(uint32_t stamp) {
  static constexpr int kDaysIn[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const uint32_t date = stamp >> 16, time = stamp & 0xFFFF;
  const int year = 1980 + static_cast<int>(date >> 9);
  const int month = static_cast<int>((date >> 5) & 0x0F), day = static_cast<int>(date & 0x1F);
  if (month < 1 || month > 12 || day < 1 || day > kDaysIn[month]) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return false;
  return (time >> 11) <= 23 && ((time >> 5) & 0x3F) <= 59 && (time & 0x1F) <= 29;
}

uint32_t secondsAt(const LocalTime& t) {
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int y = t.year - 1980;
  int month = (t.month >= 1 && t.month <= 12) ? t.month : 1;
  int leap = y / 4 + 1;
  if (y % 4 == 0 && month <= 2) leap -= 1;
  uint32_t days = static_cast<uint32_t>(365 * y + kDaysBefore[month - 1] + t.day - 1 + leap);
  return days * 86400u + static_cast<uint32_t>(t.hour * 3600 + t.minute * 60 + t.second) +
         315532800u;
}

uint32_t secondsNow() { return secondsAt(localNow()); }

std::string replyLinksText(uint16_t replyTo, uint16_t nextReply) {
  if (replyTo != 0 && nextReply != 0)
    return numberToText(replyTo) + "\x1D" + numberToText(nextReply);
  if (replyTo != 0) return "\x1B" + numberToText(replyTo);
  if (nextReply != 0) return numberToText(nextReply) + "\x1A";
  return {};
}

void resetHeaderState() {
}

}  // namespace kavel
