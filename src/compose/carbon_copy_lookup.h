// Finding the address of a carbon copy named only by a name: the user list searched with its
// questions, or the name and address typed when the list does not help.
#pragma once

#include <string_view>

#include "compose/compose_state.h"

namespace kavel {

// The lookup ProcessCarbonCopyLines is given in netmail. Shows "Searching for carbon copy
// name" while it runs. Without a user list, or when the list does not hold the name, the user
// may type the name and address instead (Re-Enter) or skip the copy. True when the entry is
// to be used, with its name and address in out.
bool LookUpCarbonCopyName(std::string_view name, CarbonCopy& out);

}  // namespace kavel
