// Which of our addresses is in force after an AKA switch, and whether the private point net
// still applies to it. The configured pointNetAddress belongs to the configured boss node:
// once the user has switched to an address of another node, the point-net substitutions must
// stop, or mail would go out from the private net of a node we are not speaking for.
#pragma once

#include "core/header.h"

namespace kavel {

struct AkaState {
  bool switched = false;        // the main address was changed by the AKA list
  NetAddress configuredMain;    // the main address as configured, kept at the first switch
};
extern AkaState akaState;

// Makes a an own address the main address in force (the configured one is remembered first).
void setMainAddressInForce(const NetAddress& a);

// True while the configured point net applies: one is configured and the main address in
// force has the zone, net and node of the configured main address (our boss, or our node).
bool pointNetInForce();

// The address the point substitutions use: while the point net applies, the configured point
// net with the point of the main address in force as its node; otherwise the main address in
// force itself, all four parts.
NetAddress pointNetAddressInForce();

void resetAkaState();

}  // namespace kavel
