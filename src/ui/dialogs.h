// The colour scheme and the small services every interactive screen uses: the question box
// (DialogBox), the progress box at the left edge (StatusBox), the reader's status bar text
// (StatusText) and the behaviour shared by the framed pick lists (PickMenu).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ui/keys.h"

namespace kavel {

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

// ---- DialogBox ----
constexpr size_t kDialogLines = 6;
constexpr size_t kDialogTextMax = 40;
constexpr size_t kDialogButtonMax = 10;
struct DialogState {
  // Entries 1..6; [0] unused. The first empty entry ends each list.
  std::array<std::string, kDialogLines + 1> dialogText;
  std::array<std::string, kDialogLines + 1> dialogButton;
};
extern DialogState dialogState;
// Sets dialogText n / dialogButton n (1..6), cut to 40 / 10.
void setDialogText(int n, std::string_view text);
void setDialogButton(int n, std::string_view label);
constexpr uint8_t kDialogCancelled = 0;
constexpr uint8_t kDialogNoButtons = 255;
// The centred question box: 1..n = the button chosen, 0 = cancelled (Esc, right button),
// 255 = nothing shown because dialogButton 1 is empty. The texts and labels are left as they are.
uint8_t DialogBox();
// Fills the lines and buttons given (at most six each), empties the slot after each list, then
// runs DialogBox.
uint8_t AskDialog(std::initializer_list<std::string_view> lines,
                  std::initializer_list<std::string_view> buttons);

// Window of a DialogBox with L lines and B buttons (for callers that draw near it, and tests).
struct DialogGeometry {
  int left, top, right, bottom;
  int buttonRow;
  int firstButtonColumn;  // button i starts at firstButtonColumn + 12 * (i - 1)
};
DialogGeometry dialogGeometry(int lines, int buttons, int width);

// ---- Status box and status bar ----
// Progress text (first 60 characters) in a framed box from column 1, row 5; it stays until the
// next StatusBox, CloseStatusBox, StatusText or a redraw of the reader closes it. It lies over
// the screen outside the window stack, so closing it never closes a window.
void StatusBox(std::string_view text);
void CloseStatusBox();
bool StatusBoxOpen();
// Closes the status box, then writes the first 30 characters at column 2, row 6, keeping the
// colours there.
void StatusText(std::string_view text);

// ---- Pick lists ----
struct PickItem {
  std::string text;        // written as it is
  bool separator = false;  // drawn in slot 4, never current
  KeyCode key = 0;         // the item's own command key (0 = none)
  char hot = 0;            // hot letter (0 = none), compared upper-cased
};

struct PickMenuLayout {
  int left = 1, top = 1, right = 80, bottom = 25;  // the window, frame included
  std::string title;
  int titleColumn = 0;     // 0 = centred in the top frame row
  int titleSlot = 4;
  int itemColumn = 0;      // 0 = left + 1
  bool wrap = false;       // Up on the first goes to the last and Down on the last to the first
  bool pageKeys = false;   // PgUp/PgDn move ten items
  bool homeEnd = false;    // Home/End go to the first and last item
  bool letters = false;    // letter keys jump by hot letter
  bool ownKeys = false;    // an item's own key chooses it at once
  // Draws item (1-based) on screen row; null draws item.text in the list's colours.
  std::function<void(int item, int row, bool current)> drawItem;
  // Any key the list does not handle itself: give -1 to ignore it, 0 to leave without a
  // choice, n to choose item n. It may change current (the bar follows).
  std::function<int(KeyCode key, int& current)> otherKey;
};

// Runs a framed pick list. current (1-based) is where the bar starts and where it was left.
// Gives the chosen item (1..n) or 0 when left without a choice. The window is closed before
// it returns.
int PickMenu(const PickMenuLayout& layout, const std::vector<PickItem>& items, int& current);

void resetDialogState();

}  // namespace kavel
