#include "address/address_state.h"

#include "address/nodelist.h"
#include "address/point_net.h"

namespace kavel {

void resetAddressState() {
  resetNodelistState();
  resetAkaState();
}

}  // namespace kavel
