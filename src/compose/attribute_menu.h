// The rows of the status-flag window that new messages and header editing open: each flag with
// its label and key, and the area kinds where it is offered in the normal colour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/header.h"
#include "ui/keys.h"

namespace kavel {

struct AttributeMenuEntry {
  std::string_view label;  // exactly 15 characters
  uint16_t bit;            // 0 for the Ok entry
  KeyCode key;             // F1..F10, Enter for Ok
  uint8_t kinds;           // bit (1 << AreaKind) set where the entry is offered in normal colour
};
constexpr size_t kAttributeMenuSize = 11;
extern const std::array<AttributeMenuEntry, kAttributeMenuSize> kAttributeMenu;
// Whether an entry is offered for an area kind.
bool attributeOffered(const AttributeMenuEntry& e, AreaKind kind);

}  // namespace kavel
