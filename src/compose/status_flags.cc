#include "compose/status_flags.h"

#include <string>
#include <string_view>

#include "compose/attribute_menu.h"
#include "ui/colors.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace kavel {

namespace {

constexpr std::string_view kTitle = "Status Flags";
constexpr int kWindowLeft = 59, kTop = 6, kWindowRight = 80, kBottom = 18;
constexpr int kMarkColumn = 61, kLabelColumn = 62;
constexpr uint8_t kSetMark = 0x1A;  // an arrow before a flag that is set
constexpr int kOkRow = static_cast<int>(kAttributeMenuSize);  // rows counted from 1

// Flags that exclude one another: a message is crashed or held, and carries at most one kind
// of file transfer request.
constexpr uint16_t kCrashHold = kAttrCrash | kAttrHold;
constexpr uint16_t kFileRequests =
    kAttrFileAttached | kAttrFileRequest | kAttrAuditRequest | kAttrUpdateRequest;

void drawRow(int row, bool selected, uint16_t attributes, AreaKind kind) {
  const AttributeMenuEntry& e = kAttributeMenu[static_cast<size_t>(row - 1)];
  int fg = colorSlot(selected ? kSlotSelectedText : kSlotWindowText);
  const int bg = colorSlot(selected ? kSlotSelectedBack : kSlotWindowBack);
  // A flag the area's kind does not use stays choosable, but shows in the other intensity.
  if (!attributeOffered(e, kind)) fg ^= 8;
  const bool set = e.bit != 0 && (attributes & e.bit) != 0;
  WriteText(kMarkColumn, kTop + row, colorSlot(kSlotWindowText), colorSlot(kSlotWindowBack),
            std::string(1, static_cast<char>(set ? kSetMark : ' ')));
  WriteText(kLabelColumn, kTop + row, fg, bg, " " + std::string(e.label) + " ");
}

void drawAll(int selected, uint16_t attributes, AreaKind kind) {
  for (int row = 1; row <= kOkRow; ++row) drawRow(row, row == selected, attributes, kind);
}

// The row whose key this is, 0 for none.
int rowOfKey(KeyCode key) {
  for (size_t i = 0; i < kAttributeMenuSize; ++i)
    if (kAttributeMenu[i].key == key) return static_cast<int>(i + 1);
  return 0;
}

}  // namespace

uint16_t toggleStatusFlag(uint16_t attributes, uint16_t bit) {
  uint16_t result = attributes ^ bit;
  if (bit & kCrashHold) result &= static_cast<uint16_t>(~(kCrashHold & ~bit));
  if (bit & kFileRequests) result &= static_cast<uint16_t>(~(kFileRequests & ~bit));
  return result;
}

bool EditStatusFlags(uint16_t& attributes, AreaKind kind) {
  uint16_t bits = attributes;
  const int frame = colorSlot(kSlotFrame), back = colorSlot(kSlotWindowBack);
  OpenWindow(kWindowLeft, kTop, kWindowRight, kBottom, frame, back, kFrameSingle);
  const int titleColumn = kWindowLeft + (kWindowRight - kWindowLeft + 1 - static_cast<int>(kTitle.size())) / 2;
  WriteText(titleColumn, kTop, frame, back, kTitle);
  int selected = kOkRow;
  bool done = false, ok = false;
  while (!done) {
    drawAll(selected, bits, kind);
    KeyCode key = ReadKeyCode();
    if (key == kEnter || key == kMouseLeftButton) key = kAttributeMenu[selected - 1].key;
    switch (key) {
      case kUp:
      case kMouseUp:
        selected = selected == 1 ? kOkRow : selected - 1;
        break;
      case kDown:
      case kMouseDown:
        selected = selected == kOkRow ? 1 : selected + 1;
        break;
      case kEsc:
      case kMouseRightButton:
        done = true;
        break;
      default:
        if (int row = rowOfKey(key); row > 0) {
          const uint16_t bit = kAttributeMenu[static_cast<size_t>(row - 1)].bit;
          if (bit == 0) {
            ok = done = true;
          } else {
            bits = toggleStatusFlag(bits, bit);
          }
        }
        break;
    }
  }
  CloseWindow();
  if (ok) attributes = bits;
  return ok;
}

}  // namespace kavel
