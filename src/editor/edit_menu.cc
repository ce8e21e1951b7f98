#include "editor/edit_menu.h"

#include <algorithm>

#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "ui/pick_menu.h"
#include "ui/screen.h"

namespace kavel {

EditMenuState editMenuState;

namespace {

constexpr std::string_view kEditMenuTitle = "Available Edit Commands";
constexpr int kMenuLeft = 52, kMenuTop = 6, kMenuRight = 80, kTitleColumn = 54;
constexpr int kMenuShownMax = 35;

}  // namespace

std::vector<EditMenuRow> editMenuRows() {
  std::vector<EditMenuRow> rows;
  for (const EditorCommand& c : editorCommands()) {
    if (c.label == nullptr) continue;
    rows.push_back({c.label, keyBytesOf(c), c.family == KeyFamily::kSeparator});
  }
  return rows;
}

void EditCommandMenu() {
  const std::vector<EditMenuRow> rows = editMenuRows();
  std::vector<PickItem> items;
  for (const EditMenuRow& r : rows) {
    PickItem item;
    item.text = r.label;
    item.separator = r.separator;
    // A letter goes to the rows whose label begins with it after the leading blank.
    if (!r.separator) {
      size_t p = r.label.find_first_not_of(' ');
      if (p != std::string::npos) item.hot = r.label[p];
    }
    items.push_back(std::move(item));
  }
  const int h = std::min(ScreenRows() - 9, kMenuShownMax);
  PickMenuLayout layout;
  layout.left = kMenuLeft;
  layout.top = kMenuTop;
  layout.right = kMenuRight;
  layout.bottom = h + 8;
  layout.title = std::string(kEditMenuTitle);
  layout.titleColumn = kTitleColumn;
  layout.pageKeys = true;
  layout.letters = true;
  const bool cursorWasVisible = CursorVisible();
  HideCursor();
  int chosen = PickMenu(layout, items, editMenuState.selected);
  if (cursorWasVisible) ShowCursor();
  if (chosen > 0) editorState.pendingKeys = rows[static_cast<size_t>(chosen - 1)].keys;
}

}  // namespace kavel
