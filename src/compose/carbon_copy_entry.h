// The questions of a "CC:" entry that names a person without an address: the user list is
// searched, and what it cannot answer the user types (name and address) or skips.
#pragma once

#include <string_view>

#include "compose/compose_state.h"

namespace kavel {

constexpr std::string_view kCarbonCopySearching = "Searching for carbon copy name";
constexpr std::string_view kNoUserList1 = "The Fidouser List file isn't used.";
constexpr std::string_view kNoUserList3 = "to a name and nodenumber.";
constexpr std::string_view kNoNodeNumber1 = "Can't find a nodenumber for";

// The name (cc.name is offered first) and the address of one carbon copy, in a window over rows
// 11 to 13. False on Esc or Abort: the copy is skipped. True only with an address a netmail can
// go to: a node browser left without a choice, or no nodelist to browse, asks for the address
// again, so no copy is ever addressed to Z:0/0.
bool EnterCarbonCopyAddress(CarbonCopy& cc);

// The lookup of a name given alone in a "CC:" line (a CarbonCopyLookupFn for
// ProcessCarbonCopyLines): the sequential user-list search with its "Found a matching name!"
// question; when there is no list, or it holds no usable address for the name, the user may
// type name and address instead (Re-Enter) or skip the entry. True when the entry is to be used.
bool lookUpCarbonCopyName(std::string_view name, CarbonCopy& out);

}  // namespace kavel
