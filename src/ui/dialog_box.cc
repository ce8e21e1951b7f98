#include "ui/dialog_box.h"

#include <algorithm>

#include "platform/text.h"
#include "translate/text_columns.h"
#include "translate/utf8.h"
#include "ui/colors.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace kavel {

DialogState dialogState;

// ---- DialogBox ----

void setDialogText(int n, std::string_view text) {
  if (n < 1 || n > static_cast<int>(kDialogLines)) return;
  assignCut(dialogState.dialogText[static_cast<size_t>(n)], text, kDialogTextMax);
  dialogState.dialogTextUtf8[static_cast<size_t>(n)] = false;
}

void setDialogTextUtf8(int n, std::string_view utf8) {
  if (n < 1 || n > static_cast<int>(kDialogLines)) return;
  dialogState.dialogText[static_cast<size_t>(n)] =
      utf8.substr(0, bytesWithinColumns(utf8, static_cast<int>(kDialogTextMax)));
  dialogState.dialogTextUtf8[static_cast<size_t>(n)] = true;
}

void setDialogButton(int n, std::string_view label) {
  if (n < 1 || n > static_cast<int>(kDialogLines)) return;
  assignCut(dialogState.dialogButton[static_cast<size_t>(n)], label, kDialogButtonMax);
}

DialogGeometry dialogGeometry(int lines, int buttons, int width) {
  int rows = ScreenRows();
  int w = std::max(width, 12 * buttons - 1);
  DialogGeometry g{};
  g.left = 40 - w / 2 - 2;
  g.right = g.left + w + 3;
  g.top = rows - 10;
  g.bottom = rows - 10 + lines + 3;
  g.buttonRow = rows - 8 + lines;
  g.firstButtonColumn = 40 - (12 * buttons - 1) / 2;
  return g;
}

namespace {

// The first non-blank character of a label, upper-cased; 0 for an all-blank label.
char hotKeyOf(std::string_view label) {
  for (char c : label)
    if (c != ' ') return upperChar(c);
  return 0;
}

}  // namespace

uint8_t DialogBox() {
  auto& texts = dialogState.dialogText;
  auto& buttons = dialogState.dialogButton;
  if (buttons[1].empty()) return kDialogNoButtons;

  std::vector<std::string> lines;
  std::vector<int> columns;  // what each line takes on the screen
  for (size_t i = 1; i <= kDialogLines && !texts[i].empty(); ++i) {
    const bool utf8 = dialogState.dialogTextUtf8[i];
    lines.push_back(utf8 ? texts[i] : cutTo(texts[i], kDialogTextMax));
    columns.push_back(utf8 ? textColumns(lines.back()) : static_cast<int>(lines.back().size()));
  }
  std::vector<std::string> labels;
  for (size_t i = 1; i <= kDialogLines && !buttons[i].empty(); ++i)
    labels.push_back(cutTo(buttons[i], kDialogButtonMax));
  const int L = static_cast<int>(lines.size());
  const int B = static_cast<int>(labels.size());

  int width = 0;
  for (int c : columns) width = std::max(width, c);
  DialogGeometry g = dialogGeometry(L, B, width);
  const int rows = ScreenRows();

  OpenWindow(g.left, g.top, g.right, g.bottom, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack), kFrameSingle);
  for (int i = 1; i <= L; ++i) {
    const size_t k = static_cast<size_t>(i - 1);
    if (dialogState.dialogTextUtf8[static_cast<size_t>(i)])
      writeUnicode(40 - columns[k] / 2, rows - 10 + i, colorSlot(kSlotWindowText),
                   colorSlot(kSlotWindowBack), decodeUtf8(lines[k]));
    else
      WriteCentred(rows - 10 + i, colorSlot(kSlotWindowText), colorSlot(kSlotWindowBack), lines[k]);
  }

  int selected = 1;
  uint8_t result = 0;
  for (;;) {
    for (int i = 1; i <= B; ++i) {
      bool sel = i == selected;
      WriteText(g.firstButtonColumn + 12 * (i - 1), g.buttonRow, sel ? colorSlot(kSlotSelectedText) : colorSlot(kSlotWindowText),
                sel ? colorSlot(kSlotSelectedBack) : colorSlot(kSlotWindowBack), labels[static_cast<size_t>(i - 1)]);
    }
    KeyCode key = ReadKeyCode();
    if (key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 'a' + 'A');
    if (key == kLeft || key == kMouseLeft) {
      selected = selected == 1 ? B : selected - 1;
    } else if (key == kRight || key == kMouseRight) {
      selected = selected == B ? 1 : selected + 1;
    } else if (key == kEsc || key == kMouseRightButton) {
      result = 0;
      break;
    } else if (key == kEnter || key == kMouseLeftButton) {
      result = static_cast<uint8_t>(selected);
      break;
    } else if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
      int hit = 0;
      for (int i = 1; i <= B && hit == 0; ++i)
        if (hotKeyOf(labels[static_cast<size_t>(i - 1)]) == static_cast<char>(key)) hit = i;
      if (hit != 0) {
        result = static_cast<uint8_t>(hit);
        break;
      }
    }
  }
  CloseWindow();
  return result;
}

uint8_t askDialog(std::initializer_list<std::string_view> lines,
                  std::initializer_list<std::string_view> buttons) {
  int n = 1;
  for (std::string_view s : lines) {
    if (n > static_cast<int>(kDialogLines)) break;
    setDialogText(n++, s);
  }
  if (n <= static_cast<int>(kDialogLines)) dialogState.dialogText[static_cast<size_t>(n)].clear();
  n = 1;
  for (std::string_view s : buttons) {
    if (n > static_cast<int>(kDialogLines)) break;
    setDialogButton(n++, s);
  }
  if (n <= static_cast<int>(kDialogLines)) dialogState.dialogButton[static_cast<size_t>(n)].clear();
  return DialogBox();
}


void resetDialogState() {
  dialogState = DialogState{};
  uiState.status = StatusOverlay{};
  SetDefaultColors(true);
}

}  // namespace kavel
