#include "ui/colors.h"

#include <algorithm>

#include "platform/text.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace kavel {

ColorScheme colorScheme;

// ---- Colours ----

namespace {
constexpr std::array<uint8_t, kColorSlots> kColourDefaults = {1,  0, 7, 15, 1, 11, 14, 15, 0, 7,
                                                              2,  0, 15, 4, 14, 1, 3, 0, 14, 0};
constexpr std::array<uint8_t, kColorSlots> kMonoDefaults = {0, 0, 7, 0, 7, 0, 0, 15, 0, 15,
                                                            7, 0, 0, 7, 1, 0, 7, 0, 15, 0};
}  // namespace

uint8_t colorSlot(int n) {
  if (n < 1 || n > kColorSlots) return 0;
  return colorScheme.slot[static_cast<size_t>(n)];
}

void setColorSlot(int n, int value) {
  if (n < 1 || n > kColorSlots) return;
  colorScheme.slot[static_cast<size_t>(n)] = static_cast<uint8_t>(value);  // a byte, as stored
}

void SetDefaultColors(bool colour) {
  const auto& set = colour ? kColourDefaults : kMonoDefaults;
  for (int n = 1; n <= kColorSlots; ++n) setColorSlot(n, set[static_cast<size_t>(n - 1)]);
}

void SetDefaultColors() { SetDefaultColors(displayIsColour()); }

void ApplyColorsKeyword(std::string_view value) {
  size_t words = wordCount(value);
  if (words < 1 || words > static_cast<size_t>(kColorSlots)) return;
  for (size_t n = 1; n <= words; ++n)
    setColorSlot(static_cast<int>(n), parseInt16(wordAt(value, n)));
}



}  // namespace kavel
