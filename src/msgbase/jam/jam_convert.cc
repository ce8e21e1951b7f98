// JAM(mbp) - Copyright 1993 Joaquim Homrighausen, Andrew Milner, Mats Birch, Mats Wallin.
// ALL RIGHTS RESERVED.
#include "msgbase/jam/jam_convert.h"

#include "core/header.h"
#include "platform/text.h"

namespace kavel::jam {

// ---- Attributes -----------------------------------------------------------------------------

namespace {

// *.MSG bits without a name in the header layer.
constexpr uint16_t kAttrReturnReceiptRequest = 0x1000;

// Pairs one JAM bit with one *.MSG bit. Both conversions walk the same table, so a row added here
// takes effect in both directions.
struct AttributePair {
  uint32_t jam;
  uint16_t msg;
};
// Every bit the two formats share; a confirmation receipt is what *.MSG calls an audit request.
constexpr AttributePair kAttributePairs[] = {
    {kMsgPrivate, kAttrPrivate},         {kMsgCrash, kAttrCrash},
    {kMsgRead, kAttrReceived},           {kMsgSent, kAttrSent},
    {kMsgFileAttach, kAttrFileAttached}, {kMsgInTransit, kAttrInTransit},
    {kMsgOrphan, kAttrOrphan},           {kMsgKillSent, kAttrKillSent},
    {kMsgLocal, kAttrLocal},             {kMsgHold, kAttrHold},
    {kMsgFileRequest, kAttrFileRequest}, {kMsgReceiptReq, kAttrReturnReceiptRequest},
    {kMsgConfirmReq, kAttrAuditRequest},
};

}  // namespace

uint16_t msgAttributesFromJam(uint32_t jam) {
  uint16_t msg = 0;
  for (const AttributePair& p : kAttributePairs)
    if (jam & p.jam) msg = static_cast<uint16_t>(msg | p.msg);
  return msg;
}

uint32_t jamAttributesFromMsg(uint16_t msg, uint32_t keep) {
  uint32_t jam = keep;
  for (const AttributePair& p : kAttributePairs) {
    // The bit is cleared before it is tested, so a twin bit set in keep does not survive when msg
    // lacks it. This needs each JAM bit to stand in one row only: a second row with the same bit
    // could clear what the first had set.
    jam &= ~p.jam;
    if (msg & p.msg) jam |= p.jam;
  }
  return jam;
}

// ---- Dates ----------------------------------------------------------------------------------

namespace {

// Days since 1970-01-01 of a Gregorian date, and back.
int64_t daysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end of its year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // With March as month 0, (153 * month + 2) / 5 gives the days before a month: 0 for March, 31
  // for April, 61 for May.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 is the day number of 1970-01-01 counted from
  // 0000-03-01. That date gives era 4 and doe 135080, and 584388 + 135080 - 719468 is 0.
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out of doe before dividing by 365. The last term matters only on the final
  // day of an era: for doe 146096 it makes 145999 / 365 = 399, where 146000 would give year 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February get back the year that the count from March took from them.
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

LocalTime timeFromUnix(uint32_t seconds) {
  LocalTime t;
  const int64_t days = seconds / 86400;
  const uint32_t rest = seconds % 86400;
  civilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  t.weekday = static_cast<int>((days + 4) % 7);  // 1970-01-01 was a Thursday
  return t;
}

bool unixFromTime(const LocalTime& t, uint32_t* seconds) {
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 ||
      t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
    return false;
  const int64_t s = daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 +
                    t.minute * 60 + t.second;
  // The sum is 64 bits wide, so a time out of range is seen here before the cast could wrap it.
  if (s < 0 || s > 0xFFFFFFFFll) return false;
  *seconds = static_cast<uint32_t>(s);
  return true;
}

std::string dateTextFromUnix(uint32_t seconds) {
  if (seconds == 0) return {};
  const LocalTime t = timeFromUnix(seconds);
  return dateText(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

uint32_t dosStampFromUnix(uint32_t seconds) {
  if (seconds == 0) return 0;
  const LocalTime t = timeFromUnix(seconds);
  // The year has seven bits counted from 1980, and an earlier one would make the difference
  // negative.
  if (t.year < 1980 || t.year > 2107) return 0;
  // 2027-01-01 03:40:48 gives the date word 5E21h (47, 1, 1) and the time word 1D18h (3, 40, 24).
  // An odd second is rounded down, so 59 comes back as 58.
  const uint32_t date = static_cast<uint32_t>((t.year - 1980) << 9 | t.month << 5 | t.day);
  const uint32_t time = static_cast<uint32_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
  return date << 16 | time;
}

uint32_t unixFromDosStamp(uint32_t stamp) {
  if (!isValidDosStamp(stamp)) return 0;
  const uint32_t date = stamp >> 16, time = stamp & 0xFFFF;
  LocalTime t;
  t.year = 1980 + static_cast<int>(date >> 9);
  t.month = static_cast<int>((date >> 5) & 0x0F);
  t.day = static_cast<int>(date & 0x1F);
  t.hour = static_cast<int>(time >> 11);
  t.minute = static_cast<int>((time >> 5) & 0x3F);
  t.second = static_cast<int>((time & 0x1F) * 2);
  uint32_t s = 0;
  return unixFromTime(t, &s) ? s : 0;
}

// ---- Text -----------------------------------------------------------------------------------

namespace {

// How the kludge subfields appear as lines, after the ^A.
struct KludgeForm {
  uint16_t id;
  std::string_view lead;  // "MSGID: ": what the line holds before the data
};
// An empty lead means that the data holds the whole line after the ^A. FLAGS has no colon, unlike
// the others.
constexpr KludgeForm kKludgeForms[] = {
    {kMsgId, "MSGID: "}, {kReplyId, "REPLY: "}, {kPid, "PID: "},
    {kFlags, "FLAGS "},  {kTzUtcInfo, "TZUTC: "}, {kFtsKludge, ""},
};

// substr stops at the end of s, so a line shorter than the prefix just compares unequal.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

std::string bodyFromJam(const MessageHeader& h, std::string_view text) {
  std::string body;
  appendBodyFromJam(h, text, body);
  return body;
}

void appendBodyFromJam(const MessageHeader& h, std::string_view text, std::string& body) {
  // The subfields are the outer loop, which keeps the kludges in stored order rather than in table
  // order.
  for (const Subfield& f : h.subfields)
    for (const KludgeForm& k : kKludgeForms)
      if (f.loId == k.id) {
        body += '\x01';
        body += k.lead;
        body += f.data;
        body += '\r';
      }
  body += text;
  // An empty text adds no CR, so a message without text does not gain a blank line.
  if (!text.empty() && text.back() != '\r') body += '\r';
  // SEEN-BY and PATH each get their own pass, so they come out in this order however the subfields
  // are mixed.
  for (const Subfield& f : h.subfields)
    if (f.loId == kSeenBy2D) body.append("SEEN-BY: ").append(f.data).append(1, '\r');
  for (const Subfield& f : h.subfields)
    if (f.loId == kPath2D) body.append("\x01PATH: ").append(f.data).append(1, '\r');
}

// Kludges found between text lines lose their place: appendBodyFromJam later puts them ahead of
// the text.
std::string textToJam(std::string_view body, MessageHeader& h) {
  std::string text;
  size_t pos = 0;
  while (pos < body.size()) {
    size_t end = body.find('\r', pos);
    const bool ended = end != std::string_view::npos;
    if (!ended) end = body.size();
    std::string_view line = body.substr(pos, end - pos);
    pos = ended ? end + 1 : end;
    // Tested before the ^A check because SEEN-BY lines carry no ^A and would otherwise be taken as
    // text.
    if (startsWith(line, "SEEN-BY:")) {
      h.add(kSeenBy2D, trimBlanks(line.substr(8)));
      continue;
    }
    if (line.empty() || line[0] != '\x01') {
      text += line;
      // A last line without CR is stored without one; appendBodyFromJam supplies it when the body
      // is built.
      if (ended) text += '\r';
      continue;
    }
    std::string_view k = line.substr(1);
    if (startsWith(k, "INTL ") || startsWith(k, "FMPT ") || startsWith(k, "TOPT ")) continue;
    if (startsWith(k, "PATH:")) {
      h.add(kPath2D, trimBlanks(k.substr(5)));
      continue;
    }
    bool done = false;
    for (const KludgeForm& f : kKludgeForms) {
      // TZUTC stays an FTS kludge: tossers store and send it so.
      if (f.lead.empty() || f.id == kTzUtcInfo) continue;
      // Matching without the blank also accepts "MSGID:2:280/1 5a5a0001", which is then written
      // back with the blank.
      const std::string_view lead = f.lead.substr(0, f.lead.size() - 1);  // without its blank
      if (startsWith(k, lead)) {
        h.add(f.id, trimBlanks(k.substr(lead.size())));
        done = true;
        break;
      }
    }
    // The line is kept with its name, so "TZUTC: 0100" is stored whole and comes back the same
    // through the empty lead.
    if (!done) h.add(kFtsKludge, trimBlanks(k));
  }
  return text;
}

}  // namespace kavel::jam
