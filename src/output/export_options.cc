#include "output/export_options.h"

#include <array>
#include <string_view>

#include "ui/colors.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace kavel {

ExportOptions exportOptions;

namespace {

constexpr std::string_view kTitle = "Export Handle";
constexpr int kWinLeft = 54, kWinTop = 6, kWinRight = 80, kWinBottom = 15;
constexpr int kTitleColumn = 61;
constexpr int kItemColumn = 56;
constexpr int kAnswerColumn = 76;
constexpr int kItems = 8;
constexpr int kFlagItems = 6;
constexpr int kAbortItem = 7;
constexpr int kOkItem = 8;

constexpr std::array<std::string_view, kItems + 1> kLabels = {
    "",
    "Add Formfeed    F1",
    "See Kludges     F2",
    "^A->@ In Kludge F3",
    "Extended Info   F4",
    "Translate       F5",
    "UTF-8           F6",
    "       Abort   ESC",
    "        Ok        ",
};

// Flag of item 1..6.
bool& flag(int item) {
  switch (item) {
    case 1: return exportOptions.addFormFeed;
    case 2: return exportOptions.seeKludges;
    case 3: return exportOptions.kludgeAt;
    case 4: return exportOptions.extendedInfo;
    case 5: return exportOptions.translateText;
    default: return exportOptions.utf8Text;
  }
}

// The text is written in one set: the screen's code page (Translate) or UTF-8, not both.
void flip(int item) {
  bool& f = flag(item);
  f = !f;
  if (f && item == 5) exportOptions.utf8Text = false;
  if (f && item == 6) exportOptions.translateText = false;
}

void drawItems(int selected) {
  for (int k = 1; k <= kItems; ++k) {
    const bool sel = k == selected;
    WriteText(kItemColumn, kWinTop + k, colorSlot(sel ? kSlotSelectedText : kSlotHeading),
              colorSlot(sel ? kSlotSelectedBack : kSlotWindowBack),
              " " + std::string(kLabels[k]) + " ");
    if (k <= kFlagItems) {
      WriteText(kAnswerColumn, kWinTop + k, colorSlot(kSlotWindowText), colorSlot(kSlotWindowBack),
                flag(k) ? "Yes" : "No ");
    }
  }
}

}  // namespace

bool exportOptionsDialog() {
  OpenWindow(kWinLeft, kWinTop, kWinRight, kWinBottom, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack),
             kFrameSingle);
  WriteText(kTitleColumn, kWinTop, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack), kTitle);
  int selected = kOkItem;
  bool result = false;
  for (;;) {
    drawItems(selected);
    KeyCode k = ReadKeyCode();
    if (k == kUp || k == kMouseUp) {
      selected = selected == 1 ? kItems : selected - 1;
    } else if (k == kDown || k == kMouseDown) {
      selected = selected == kItems ? 1 : selected + 1;
    } else if (k >= kF1 && k <= kF6) {
      flip(k - kF1 + 1);
    } else if (k == kEnter || k == kMouseLeftButton) {
      if (selected == kOkItem) {
        result = true;
        break;
      }
      if (selected == kAbortItem) break;
      flip(selected);
    } else if (k == kEsc || k == kMouseRightButton) {
      break;
    }
  }
  CloseWindow();
  return result;
}

void resetOutputState() { exportOptions = ExportOptions{}; }

}  // namespace kavel
