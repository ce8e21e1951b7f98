#include "compose/trailer.h"

#include "address/point_net.h"
#include "core/area_table.h"
#include "core/config.h"
#include "msgbase/area_settings.h"
#include "platform/text.h"

namespace kavel {

NetAddress seenByAddress() {
  NetAddress a = config.mainAddress;
  if (a.point > 0 && pointNetInForce()) a = pointNetAddressInForce();
  return NetAddress{0, a.net, a.node, 0};
}

namespace {

std::string cleanOrigin(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return trimBlanks(s);
}

}  // namespace

std::string originText() {
  std::string area = cleanOrigin(originState.areaOrigin);
  return area.empty() ? cleanOrigin(config.systemName) : area;
}

std::string TrailerLine(int n) {
  switch (n) {
    case 2:
      return std::string(kTearLineText);
    case 3:
      return std::string(kOriginLineStart) + originText() + " (" +
             formatAddress(config.mainAddress) + ")";
    case 4: {
      NetAddress a = seenByAddress();
      return std::string(kSeenByStart) + numberToText(a.net) + "/" + numberToText(a.node);
    }
    default:
      return {};
  }
}

std::vector<std::string> echoTrailer(AreaPos area) {
  const AreaRecord* a = areaAt(area);
  if (a == nullptr || a->kind != kAreaEcho) return {};
  LoadAreaOrigin(area);
  std::vector<std::string> lines;
  for (int i = 1; i <= 4; ++i) lines.push_back(TrailerLine(i));
  return lines;
}

}  // namespace kavel
