// The node browser: the user walks the nodelist by node, net, region and zone and picks a
// destination, optionally with a point number.
#pragma once

#include <cstdint>

#include "core/header.h"

namespace kavel {

// Enter takes the shown node, P asks for a point first; Esc leaves a unchanged with
// escaped = 1. Without a nodelist nothing is shown and escaped is 1.
void chooseNode(NetAddress& a, uint16_t& escaped);

}  // namespace kavel
