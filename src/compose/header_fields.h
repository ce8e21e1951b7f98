// The header fields of a stored message edited one at a time (Change Message): a name with the
// user list's help, an address and its route with the node browser's, the subject. Each opens
// its small window below the header panel, edits the header given in place and closes it.
#pragma once

#include <cstdint>

#include "core/header.h"

namespace kavel {

// Which end of the message a field belongs to: the sender's name, origAddr and routeFrom, or
// the addressee's name, destAddr and routeTo.
enum class HeaderSide : uint8_t { sender, addressee };

// The name of one side. In a netmail area with a user list the name is looked up ("?" or an
// empty name opens the name browser, a trailing "!" takes the name as typed): a name found or
// chosen brings its address along, and the address fields follow at once. A name the list
// does not hold is reported with "Name not found!" and changes nothing.
void EditName(MsgHeader& h, HeaderSide side, AreaKind kind);

// The address and the route of one side; "?" or an empty field opens the node browser when
// there is a nodelist. Esc in either field (or in the browser) changes neither.
void EditNode(MsgHeader& h, HeaderSide side);

// The subject, in a field of 70 characters.
void EditSubject(MsgHeader& h);

}  // namespace kavel
