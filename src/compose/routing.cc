#include "compose/routing.h"

#include "address/point_net.h"
#include "core/config.h"
#include "core/msgtext.h"
#include "platform/text.h"
#include "translate/utf8.h"

namespace kavel {

namespace {

constexpr std::string_view kReplyMark = "RE: ";
constexpr std::string_view kReplyPrefix = "Re: ";

}  // namespace

bool needsZoneRouting(const NetAddress& dest) {
  return dest.zone != 0 && dest.zone != config.mainAddress.zone;
}

bool usableDestination(const NetAddress& a) {
  return a.net > 0 && a.zone >= 0 && a.node >= 0 && a.point >= 0;
}

bool applyZoneRouting(MsgHeader& h, ZoneRoute answer, std::string_view special) {
  switch (answer) {
    case ZoneRoute::zoneGate:
      h.routeTo = NetAddress{config.mainAddress.zone, config.mainAddress.zone, h.destAddr.zone, 0};
      return true;
    case ZoneRoute::direct:
      return true;
    case ZoneRoute::special: {
      if (trimBlanks(special).empty()) return false;
      NetAddress via = parseAddress(special, true);
      if (!usableDestination(via)) return false;
      h.routeTo = via;
      return true;
    }
    case ZoneRoute::abort:
      break;
  }
  return false;
}

bool msgIdReadWhole(const MsgLines& t) {
  constexpr std::string_view kMsgId = "\x01MSGID";
  // The id read is that of the last MSGID line; a wrapped one went on in the next line.
  bool whole = true;
  const int last = lastLine(t);
  for (int i = 1; i <= last; ++i) {
    if (t.lines[i].compare(0, kMsgId.size(), kMsgId) == 0) {
      whole = t.lineFlags[i] != kSoftBreak;
    }
  }
  return whole;
}

NetAddress originLineAddress(const MsgLines& t) { return parseAddress(originAddressText(t), true); }

void fixUpAddresses(MsgHeader& h, AreaKind targetKind, bool switchPointOrigin) {
  if (targetKind != kAreaNetmail) {
    if (config.mainAddress.point > 0) {
      h.origAddr = pointNetAddressInForce();
      h.destAddr = pointNetAddressInForce();
    } else {
      h.destAddr = config.mainAddress;
    }
  }
  if (switchPointOrigin && h.origAddr.point > 0 && (h.attributes & kAttrCrash) == 0) {
    h.origAddr = pointNetAddressInForce();
  }
}

std::string replySubject(std::string_view subject) {
  std::string s = cutChars(subject, kSubjectMax);
  if (upperCase(s).compare(0, kReplyMark.size(), kReplyMark) == 0) return s;
  return cutChars(std::string(kReplyPrefix) + s, kSubjectMax);
}

}  // namespace kavel
