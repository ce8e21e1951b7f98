#include "ui/status_box.h"

#include <algorithm>

#include "platform/text.h"
#include "ui/colors.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace kavel {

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
  OpenWindow(1, 5, right, 7, colorSlot(kSlotBarLabel), colorSlot(kSlotBarBack), kFrameSingle);
  uiState.windows.pop_back();
  WriteText(3, 6, colorSlot(kSlotBarValue), colorSlot(kSlotBarBack), shown);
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

}  // namespace kavel
