#include "ui/dialogs.h"

#include <algorithm>

#include "platform/text.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace kavel {

ColorScheme colorScheme;
DialogState dialogState;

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

void SetDefaultColors() { SetDefaultColors(DisplayIsColour()); }

void ApplyColorsKeyword(std::string_view value) {
  size_t words = wordCount(value);
  if (words < 1 || words > static_cast<size_t>(kColorSlots)) return;
  for (size_t n = 1; n <= words; ++n)
    setColorSlot(static_cast<int>(n), parseInt16(wordAt(value, n)));
}

// ---- DialogBox ----

void setDialogText(int n, std::string_view text) {
  if (n < 1 || n > static_cast<int>(kDialogLines)) return;
  assignCut(dialogState.dialogText[static_cast<size_t>(n)], text, kDialogTextMax);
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
  for (size_t i = 1; i <= kDialogLines && !texts[i].empty(); ++i)
    lines.push_back(cutTo(texts[i], kDialogTextMax));
  std::vector<std::string> labels;
  for (size_t i = 1; i <= kDialogLines && !buttons[i].empty(); ++i)
    labels.push_back(cutTo(buttons[i], kDialogButtonMax));
  const int L = static_cast<int>(lines.size());
  const int B = static_cast<int>(labels.size());

  int width = 0;
  for (const std::string& s : lines) width = std::max(width, static_cast<int>(s.size()));
  DialogGeometry g = dialogGeometry(L, B, width);
  const int rows = ScreenRows();

  OpenWindow(g.left, g.top, g.right, g.bottom, colorSlot(4), colorSlot(5), kFrameSingle);
  for (int i = 1; i <= L; ++i)
    WriteCentred(rows - 10 + i, colorSlot(7), colorSlot(5), lines[static_cast<size_t>(i - 1)]);

  int selected = 1;
  uint8_t result = 0;
  for (;;) {
    for (int i = 1; i <= B; ++i) {
      bool sel = i == selected;
      WriteText(g.firstButtonColumn + 12 * (i - 1), g.buttonRow, sel ? colorSlot(8) : colorSlot(7),
                sel ? colorSlot(9) : colorSlot(5), labels[static_cast<size_t>(i - 1)]);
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

uint8_t AskDialog(std::initializer_list<std::string_view> lines,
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

// ---- Status box ----

namespace {
constexpr size_t kStatusBoxMax = 60;
constexpr size_t kStatusTextMax = 30;
constexpr int kStatusColumn = 2;
constexpr int kStatusRow = 6;
}  // namespace

void StatusBox(std::string_view text) {
  CloseStatusBox();
  std::string shown = cutTo(text, kStatusBoxMax);
  const int right = static_cast<int>(shown.size()) + 7;
  StatusOverlay& box = uiState.status;
  box.under = saveArea(1, 5, right, 7);
  box.windowDepth = uiState.windows.size();
  // Drawn as a window and taken off the stack at once: the box keeps its own saved cells.
  OpenWindow(1, 5, right, 7, colorSlot(2), colorSlot(3), kFrameSingle);
  uiState.windows.pop_back();
  WriteText(3, 6, colorSlot(1), colorSlot(3), shown);
  const SavedArea& u = box.under;
  box.drawn.clear();
  for (int r = u.y1; r <= u.y2; ++r)
    for (int c = u.x1; c <= u.x2; ++c) box.drawn.push_back(cellRef(c, r));
  box.open = true;
  UpdateScreenSoon();
}

void CloseStatusBox() {
  StatusOverlay& box = uiState.status;
  if (!box.open) return;
  box.open = false;
  const SavedArea& u = box.under;
  // Only the cells that still show the box go back: whatever was drawn over it since (a
  // window, a redraw) stays. Windows opened over the box saved the box's cells; they get the
  // cells from under the box, so closing them later leaves no trace of it.
  auto mend = [&](int c, int r, Cell& target) {
    size_t i = static_cast<size_t>((r - u.y1) * (u.x2 - u.x1 + 1) + (c - u.x1));
    if (target == box.drawn[i]) target = u.cells[i];
  };
  for (int r = u.y1; r <= u.y2; ++r)
    for (int c = u.x1; c <= u.x2; ++c)
      if (r <= ScreenRows()) mend(c, r, cellRef(c, r));
  for (size_t w = box.windowDepth; w < uiState.windows.size(); ++w) {
    SavedArea& a = uiState.windows[w];
    size_t i = 0;
    for (int r = a.y1; r <= a.y2; ++r)
      for (int c = a.x1; c <= a.x2; ++c, ++i)
        if (r >= u.y1 && r <= u.y2 && c >= u.x1 && c <= u.x2) mend(c, r, a.cells[i]);
  }
  ++uiState.generation;
}

bool StatusBoxOpen() { return uiState.status.open; }

void StatusText(std::string_view text) {
  CloseStatusBox();
  WriteChars(kStatusColumn, kStatusRow, std::string(kStatusTextMax, ' '));
  WriteChars(kStatusColumn, kStatusRow, cutTo(text, kStatusTextMax));
}

// ---- PickMenu ----

namespace {

struct Picker {
  const PickMenuLayout& layout;
  const std::vector<PickItem>& items;
  int n;
  int& current;

  bool selectable(int i) const { return i >= 1 && i <= n && !items[static_cast<size_t>(i - 1)].separator; }

  // From position i go in direction dir until a selectable item; 0 when there is none.
  int settle(int i, int dir) const {
    for (int guard = 0; guard <= n; ++guard) {
      if (i < 1 || i > n) {
        if (!layout.wrap) return 0;
        i = i < 1 ? n : 1;
      }
      if (selectable(i)) return i;
      i += dir;
    }
    return 0;
  }

  void step(int dir) {
    int next = current + dir;
    if (!layout.wrap && (next < 1 || next > n)) return;
    int s = settle(next, dir);
    if (s != 0) current = s;
  }

  // Page and Home/End moves stop at the ends, then step off a separator in their direction
  // (or back, when there is nothing selectable beyond it).
  void jumpTo(int target, int dir) {
    target = std::clamp(target, 1, n);
    for (int i = target; i >= 1 && i <= n; i += dir)
      if (selectable(i)) {
        current = i;
        return;
      }
    for (int i = target; i >= 1 && i <= n; i -= dir)
      if (selectable(i)) {
        current = i;
        return;
      }
  }

  void letter(char key) {
    char k = upperChar(key);
    int start = upperChar(items[static_cast<size_t>(current - 1)].hot) == k ? current + 1 : 1;
    for (int i = start; i <= n; ++i)
      if (selectable(i) && items[static_cast<size_t>(i - 1)].hot != 0 &&
          upperChar(items[static_cast<size_t>(i - 1)].hot) == k) {
        current = i;
        return;
      }
  }
};

}  // namespace

int PickMenu(const PickMenuLayout& layout, const std::vector<PickItem>& items, int& current) {
  const int n = static_cast<int>(items.size());
  Picker p{layout, items, n, current};
  OpenWindow(layout.left, layout.top, layout.right, layout.bottom, colorSlot(4), colorSlot(5), kFrameSingle);
  if (!layout.title.empty()) {
    int width = layout.right - layout.left + 1;
    int col = layout.titleColumn != 0 ? layout.titleColumn
                                    : layout.left + (width - static_cast<int>(layout.title.size())) / 2;
    WriteText(col, layout.top, colorSlot(layout.titleSlot), colorSlot(5), layout.title);
  }
  const int visible = std::max(layout.bottom - layout.top - 1, 1);
  const int itemColumn = layout.itemColumn != 0 ? layout.itemColumn : layout.left + 1;

  if (n > 0) {
    current = std::clamp(current, 1, n);
    if (!p.selectable(current)) {
      int s = p.settle(current, 1);
      if (s == 0) s = p.settle(current, -1);
      if (s != 0) current = s;
    }
  }
  int first = 1;
  int result = 0;
  for (;;) {
    if (n > 0) {
      if (current > first + visible - 1) first = current - visible + 1;
      if (current < first) first = current;
      for (int k = 0; k < visible && first + k <= n; ++k) {
        int item = first + k;
        int row = layout.top + 1 + k;
        bool cur = item == current;
        if (layout.drawItem) {
          layout.drawItem(item, row, cur);
          continue;
        }
        const PickItem& it = items[static_cast<size_t>(item - 1)];
        int fg = cur ? colorSlot(8) : it.separator ? colorSlot(4) : colorSlot(7);
        int bg = cur ? colorSlot(9) : colorSlot(5);
        WriteText(itemColumn, row, fg, bg, it.text);
      }
    }
    KeyCode key = ReadKeyCode();
    if (key == kEnter || key == kMouseLeftButton) {
      if (n > 0 && p.selectable(current)) {
        result = current;
        break;
      }
      continue;
    }
    if (key == kEsc || key == kMouseRightButton) break;
    if (n == 0) {
      if (layout.otherKey) {
        int r = layout.otherKey(key, current);
        if (r == 0) break;
      }
      continue;
    }
    if (key == kUp || key == kMouseUp) {
      p.step(-1);
    } else if (key == kDown || key == kMouseDown) {
      p.step(1);
    } else if (layout.pageKeys && key == kPgUp) {
      p.jumpTo(current - 10, -1);
    } else if (layout.pageKeys && key == kPgDn) {
      p.jumpTo(current + 10, 1);
    } else if (layout.homeEnd && key == kHome) {
      p.jumpTo(1, 1);
    } else if (layout.homeEnd && key == kEnd) {
      p.jumpTo(n, -1);
    } else if (layout.letters && ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z'))) {
      p.letter(static_cast<char>(key));
    } else {
      int chosen = -1;
      if (layout.ownKeys && key != 0)
        for (int i = 1; i <= n; ++i)
          if (p.selectable(i) && items[static_cast<size_t>(i - 1)].key == key) {
            chosen = i;
            break;
          }
      if (chosen > 0) {
        current = chosen;
        result = chosen;
        break;
      }
      if (layout.otherKey) {
        int r = layout.otherKey(key, current);
        if (n > 0) current = std::clamp(current, 1, n);
        if (r == 0) break;
        if (r > 0 && r <= n) {
          result = r;
          break;
        }
      }
    }
  }
  CloseWindow();
  return result;
}

void resetDialogState() {
  dialogState = DialogState{};
  uiState.status = StatusOverlay{};
  SetDefaultColors(true);
}

}  // namespace kavel
