// One reset for everything the addressing folder keeps: the nodelist index and data file and
// the AKA switch.
#pragma once

namespace kavel {

void resetAddressState();

}  // namespace kavel
