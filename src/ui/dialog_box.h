// The centred question box with up to six text lines and up to six buttons.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kavel {

// ---- DialogBox ----
constexpr size_t kDialogLines = 6;
constexpr size_t kDialogTextMax = 40;
constexpr size_t kDialogButtonMax = 10;
struct DialogState {
  // Entries 1..6; [0] unused. The first empty entry ends each list.
  std::array<std::string, kDialogLines + 1> dialogText;
  std::array<std::string, kDialogLines + 1> dialogButton;
  // The text lines set as UTF-8 (shown as their characters) rather than screen bytes.
  std::array<bool, kDialogLines + 1> dialogTextUtf8{};
};
extern DialogState dialogState;
// Sets dialogText n / dialogButton n (1..6), cut to 40 / 10.
void setDialogText(int n, std::string_view text);
void setDialogButton(int n, std::string_view label);
// Sets dialogText n to a UTF-8 text, cut to 40 columns in whole characters and shown as its
// characters (a name from a message, a character the user typed).
void setDialogTextUtf8(int n, std::string_view utf8);
constexpr uint8_t kDialogCancelled = 0;
constexpr uint8_t kDialogNoButtons = 255;
// The centred question box: 1..n = the button chosen, 0 = cancelled (Esc, right button),
// 255 = nothing shown because dialogButton 1 is empty. The texts and labels are left as they are.
uint8_t DialogBox();
// Fills the lines and buttons given (at most six each), empties the slot after each list, then
// runs DialogBox.
uint8_t askDialog(std::initializer_list<std::string_view> lines,
                  std::initializer_list<std::string_view> buttons);

// Window of a DialogBox with L lines and B buttons (for callers that draw near it, and tests).
struct DialogGeometry {
  int left, top, right, bottom;
  int buttonRow;
  int firstButtonColumn;  // button i starts at firstButtonColumn + 12 * (i - 1)
};
DialogGeometry dialogGeometry(int lines, int buttons, int width);


// The dialog services back to start-up: the box texts, the status overlay, default colours.
void resetDialogState();

}  // namespace kavel
