// The colour scheme every screen draws with: 20 slots, set from the defaults for the display
// and then from the COLORS keyword.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kavel {

// The slots of the scheme, numbered as the COLORS keyword gives them.
enum ColorSlotName : int {
  kSlotBarValue = 1,        // values and highlights on the reader's bars; StatusBox text
  kSlotBarLabel = 2,        // labels on the reader's bars; StatusBox frame
  kSlotBarBack = 3,         // background of the reader's bars and of the StatusBox
  kSlotFrame = 4,           // window frames and titles; menu separator rows
  kSlotWindowBack = 5,      // window background
  kSlotHeading = 6,         // headings and prompts inside windows
  kSlotWindowText = 7,      // ordinary text in windows, unselected buttons and menu rows
  kSlotSelectedText = 8,    // foreground of the selected button or menu row
  kSlotSelectedBack = 9,    // background of the selected button or menu row
  kSlotMessageText = 10,    // message text
  kSlotQuoteText = 11,      // quoted message lines
  kSlotMessageBack = 12,    // background of message text and quoted lines
  kSlotKludgeText = 13,     // kludge lines (shown only when kludges are shown)
  kSlotKludgeBack = 14,
  kSlotBlockText = 15,      // lines inside the editor's marked block
  kSlotBlockBack = 16,
  kSlotPanelLabel = 17,     // labels of the header panel
  kSlotPanelLabelBack = 18,
  kSlotPanelText = 19,      // header panel field text
  kSlotPanelBack = 20,
};

// ---- Colours ----
constexpr int kColorSlots = 20;
struct ColorScheme {
  std::array<uint8_t, kColorSlots + 1> slot{};  // slots 1..20; [0] unused
};
extern ColorScheme colorScheme;
// Slot n (1..20) of the scheme; 0 for a number outside.
uint8_t colorSlot(int n);
// Sets slot n (1..20) to value; other numbers are ignored.
void setColorSlot(int n, int value);
// One of the two default sets: colour when the display shows colours, else monochrome.
void SetDefaultColors();
void SetDefaultColors(bool colour);
// The COLORS keyword: 1 to 20 blank-separated numbers set slots 1..n (a word that is not a
// number gives 0); no word or more than 20 words change nothing.
void ApplyColorsKeyword(std::string_view value);



}  // namespace kavel
