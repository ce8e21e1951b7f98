// Addressing decisions of a message being composed that need no screen: whether the zone
// routing question is asked, what each answer does to the routing destination, whether an
// address can be written into netmail at all, the address fix-up before a save, and the subject
// of a reply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/header.h"
#include "core/msgtext.h"

namespace kavel {

// A netmail to this destination leaves our zone: "How should the messagebe routed?" is asked.
bool needsZoneRouting(const NetAddress& dest);

// The answers of the routing question, numbered as its buttons.
enum class ZoneRoute : uint8_t {
  abort = 0,     // Esc or "  Abort   "
  zoneGate = 1,  // " ZoneGate "
  direct = 2,    // "  Direct  "
  special = 3,   // "  Special ": the address typed after "Route through :"
};
// Applies an answer to h.routeTo: ZoneGate routes through our zone's gate for the destination's
// zone (Z:Z/D for our zone Z and destination zone D), Direct leaves it, Special takes the typed
// address (a net default applied). False (nothing changed) for Abort and for a Special
// address that is empty or cannot be routed to.
bool applyZoneRouting(MsgHeader& h, ZoneRoute answer, std::string_view special = {});

// An address a netmail can go to: a net above 0 and nothing negative. "0:0/0" (what a missing
// origin line or an address like 99999:99999/99999.99999 reads as) is not one: a tosser
// cannot route it.
bool usableDestination(const NetAddress& a);

// Where a private or cross-posted netmail answer to an echomail message goes: the address of
// the first origin line of text t that yields one (the net default applied). Check it
// with usableDestination: a message without an origin line, or with only garbage there, gives
// no address, and the user must be asked for one.
NetAddress originLineAddress(const MsgLines& t);

// False when the MSGID line of the message in text t was longer than a line of the
// buffer: the id read from it is only its start. A reply then writes no REPLY line rather
// than one that names no message. (Ask before quoting: quoting rewrites the buffer.)
bool msgIdReadWhole(const MsgLines& t);

// Before the date and the save, for a target of this kind: outside netmail our point writes
// from and to its private net address in force (else the destination becomes our main
// address); then (when switchPointOrigin) a point's origin becomes that address unless the
// message is crash (a crash message goes straight to the node, from the point itself). Where
// no point net is in force (none configured, or the AKA list switched to another node) the
// point keeps its own address.
void fixUpAddresses(MsgHeader& h, AreaKind targetKind, bool switchPointOrigin = true);

// The subject of a reply: kept when it already begins with "RE: " in any case, else "Re: " in
// front, cut to 72 characters.
std::string replySubject(std::string_view subject);

}  // namespace kavel
