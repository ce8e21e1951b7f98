#include "address/point_net.h"

#include "core/config.h"

namespace kavel {

AkaState akaState;

namespace {
bool sameNode(const NetAddress& a, const NetAddress& b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node;
}
}  // namespace

void setMainAddressInForce(const NetAddress& a) {
  if (!akaState.switched) {
    akaState.configuredMain = config.mainAddress;
    akaState.switched = true;
  }
  config.mainAddress = a;
}

bool pointNetInForce() {
  if (config.pointNetAddress.net <= 0) return false;
  const NetAddress& boss = akaState.switched ? akaState.configuredMain : config.mainAddress;
  return sameNode(config.mainAddress, boss);
}

NetAddress pointNetAddressInForce() {
  if (!pointNetInForce()) return config.mainAddress;
  return NetAddress{0, config.pointNetAddress.net, config.mainAddress.point, 0};
}

void resetAkaState() { akaState = AkaState{}; }

}  // namespace kavel
