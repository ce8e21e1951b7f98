// The position of an area in the area table, counting from 1. A type of its own: an area
// position and a message number are both 16-bit, and calls take them side by side, so a
// swapped pair must not compile.
#pragma once

#include <compare>
#include <cstdint>

namespace kavel {

// A position in the area table, from 1; AreaPos{} (0) is "no area".
struct AreaPos {
  uint16_t value = 0;
  constexpr AreaPos() = default;
  constexpr explicit AreaPos(uint16_t v) : value(v) {}
  constexpr explicit operator bool() const { return value != 0; }
  friend constexpr bool operator==(AreaPos, AreaPos) = default;
  friend constexpr auto operator<=>(AreaPos, AreaPos) = default;
};
constexpr AreaPos kNoArea{};

}  // namespace kavel
