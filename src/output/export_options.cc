#include "output/export_options.h"

#include <array>
#include <string_view>
#include <vector>

#include "ui/colors.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace kavel {

ExportOptions exportOptions;

namespace {

constexpr std::string_view kTitle = "Export Handle";
constexpr int kWinLeft = 54, kWinTop = 6, kWinRight = 80;
constexpr int kTitleColumn = 61;
constexpr int kItemColumn = 56;
constexpr int kAnswerColumn = 76;
constexpr int kFlagItems = 6;
constexpr int kPrintFlagItems = 4;  // print writes the characters as shown: no Translate, UTF-8
constexpr int kAbortItem = 7;
constexpr int kOkItem = 8;

constexpr std::array<std::string_view, kOkItem + 1> kLabels = {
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

// The items of the dialog, top to bottom: the flags that apply, Abort, Ok.
std::vector<int> itemsOf(OptionsFor what) {
  std::vector<int> items;
  const int flags = what == OptionsFor::kPrint ? kPrintFlagItems : kFlagItems;
  for (int k = 1; k <= flags; ++k) items.push_back(k);
  items.push_back(kAbortItem);
  items.push_back(kOkItem);
  return items;
}

void drawItems(const std::vector<int>& items, size_t selected) {
  for (size_t row = 0; row < items.size(); ++row) {
    const int k = items[row];
    const int y = kWinTop + 1 + static_cast<int>(row);
    const bool sel = row == selected;
    WriteText(kItemColumn, y, colorSlot(sel ? kSlotSelectedText : kSlotHeading),
              colorSlot(sel ? kSlotSelectedBack : kSlotWindowBack),
              " " + std::string(kLabels[static_cast<size_t>(k)]) + " ");
    if (k <= kFlagItems) {
      WriteText(kAnswerColumn, y, colorSlot(kSlotWindowText), colorSlot(kSlotWindowBack),
                flag(k) ? "Yes" : "No ");
    }
  }
}

}  // namespace

bool exportOptionsDialog(OptionsFor what) {
  const std::vector<int> items = itemsOf(what);
  const size_t count = items.size();
  const int flags = static_cast<int>(count) - 2;
  OpenWindow(kWinLeft, kWinTop, kWinRight, kWinTop + static_cast<int>(count) + 1, colorSlot(kSlotFrame),
             colorSlot(kSlotWindowBack), kFrameSingle);
  WriteText(kTitleColumn, kWinTop, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack), kTitle);
  size_t selected = count - 1;  // Ok
  bool result = false;
  for (;;) {
    drawItems(items, selected);
    KeyCode k = ReadKeyCode();
    if (k == kUp || k == kMouseUp) {
      selected = selected == 0 ? count - 1 : selected - 1;
    } else if (k == kDown || k == kMouseDown) {
      selected = selected == count - 1 ? 0 : selected + 1;
    } else if (k >= kF1 && k < kF1 + flags) {
      flip(k - kF1 + 1);
    } else if (k == kEnter || k == kMouseLeftButton) {
      if (items[selected] == kOkItem) {
        result = true;
        break;
      }
      if (items[selected] == kAbortItem) break;
      flip(items[selected]);
    } else if (k == kEsc || k == kMouseRightButton) {
      break;
    }
  }
  CloseWindow();
  return result;
}

void resetOutputState() { exportOptions = ExportOptions{}; }

}  // namespace kavel
