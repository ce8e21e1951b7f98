#include "ui/pick_menu.h"

#include <algorithm>

#include "platform/text.h"
#include "ui/colors.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace kavel {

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
  OpenWindow(layout.left, layout.top, layout.right, layout.bottom, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack), kFrameSingle);
  if (!layout.title.empty()) {
    int width = layout.right - layout.left + 1;
    int col = layout.titleColumn != 0 ? layout.titleColumn
                                    : layout.left + (width - static_cast<int>(layout.title.size())) / 2;
    WriteText(col, layout.top, colorSlot(layout.titleSlot), colorSlot(kSlotWindowBack), layout.title);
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
        int fg = cur ? colorSlot(kSlotSelectedText) : it.separator ? colorSlot(kSlotFrame) : colorSlot(kSlotWindowText);
        int bg = cur ? colorSlot(kSlotSelectedBack) : colorSlot(kSlotWindowBack);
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

}  // namespace kavel
