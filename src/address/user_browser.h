// The "Choose Name & Node" browser over the user list.
#pragma once

#include <cstdint>
#include <string>

#include "core/header.h"

namespace kavel {

// Enter takes the current record's name and address (escaped = 0); Esc gives escaped = 1.
// Without a usable user list, or with an empty name passed in, escaped is 1 at once.
void ChooseNameAndNode(std::string& name, NetAddress& address, uint16_t& escaped);

}  // namespace kavel
