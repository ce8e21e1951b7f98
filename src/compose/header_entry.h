// The header entry of a message being composed: the addressee with the user list, the
// destination with the nodelist and the zone routing question, the subject (a file to attach in
// netmail) and the status flags, in a window below the reader's header panel.
#pragma once

#include <string_view>

#include "compose/compose_state.h"
#include "core/header.h"

namespace kavel {

constexpr std::string_view kNameNotFound = "Entered name isn't found!";
constexpr std::string_view kNodeNotFound = "Entered node isn't found!";
constexpr std::string_view kZoneRouting1 = "Destination node is in a different Zone.";
constexpr std::string_view kZoneRouting2 = "How should the messagebe routed?";
constexpr std::string_view kRouteThrough = "Route through :";
constexpr std::string_view kTreatAttach = "How to treat attached file.";
// A typed address no netmail can be routed to (0/0, negative or overflowing numbers).
constexpr std::string_view kUnusableAddress1 = "No mail can be routed to";
constexpr std::string_view kUnusableAddress2 = "the entered address!";

// Completes h for a message into an area of `kind`: the To name (opts.editTo; looked up with
// opts.lookup), the destination address (opts.lookup), the subject (opts.editSubject), the
// status flags (opts.editStatus), then the check of an attached file. True when the entry was
// completed; false when it was given up (Esc, Abort, a failed attach check). h keeps what was
// typed until then either way; the caller drops it on false.
bool EnterHeader(MsgHeader& h, const EntryOptions& opts, AreaKind kind);

// "How should the messagebe routed?" for a destination in another zone: ZoneGate routes through
// our zone's gate for that zone, Direct leaves routeTo, Special takes a typed address. True
// when the message may be saved; false for Abort, Esc, or an empty "Route through :".
bool AskZoneRouting(MsgHeader& h);

}  // namespace kavel
