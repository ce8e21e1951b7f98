#include "ui/status_box.h"

#include <algorithm>
#include <functional>

#include "platform/text.h"
#include "translate/text_columns.h"
#include "translate/utf8.h"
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

namespace {

constexpr int kStatusTextColumn = 3, kStatusTextRow = 6;

// A box of the same width still on the screen as drawn (nothing opened or written over it
// since): only its text changes, in place, and the picture is the one a new box would give. A
// progress count calls StatusBox for every item of a long run, and taking the box away and
// drawing it anew each time would cost more than the work it reports on.
// `write` writes the text of `columns` columns at its place in the box.
using StatusWriter = std::function<void()>;

bool replaceStatusText(int columns, const StatusWriter& write) {
  StatusOverlay& box = uiState.status;
  const SavedArea& u = box.under;
  const int width = u.x2 - u.x1 + 1;
  if (!box.open || width != columns + 7 ||
      uiState.windows.size() != box.windowDepth || u.y2 > ScreenRows()) {
    return false;
  }
  for (int r = u.y1; r <= u.y2; ++r) {
    const Cell* drawn = box.drawn.data() + static_cast<size_t>((r - u.y1) * width);
    if (!std::equal(drawn, drawn + width, &cellRef(u.x1, r))) return false;
  }
  write();
  Cell* drawnText = box.drawn.data() +
                    static_cast<size_t>((kStatusTextRow - u.y1) * width + (kStatusTextColumn - u.x1));
  std::copy_n(&cellRef(kStatusTextColumn, kStatusTextRow), columns, drawnText);
  updateScreenSoon();
  return true;
}

void openStatusBox(int columns, const StatusWriter& write) {
  if (replaceStatusText(columns, write)) return;
  CloseStatusBox();
  const int right = columns + 7;
  StatusOverlay& box = uiState.status;
  box.under = saveArea(1, 5, right, 7);
  box.windowDepth = uiState.windows.size();
  // Drawn as a window and taken off the stack at once: the box keeps its own saved cells.
  OpenWindow(1, 5, right, 7, colorSlot(kSlotBarLabel), colorSlot(kSlotBarBack), kFrameSingle);
  uiState.windows.pop_back();
  write();
  const SavedArea& u = box.under;
  box.drawn.clear();
  for (int r = u.y1; r <= u.y2; ++r)
    for (int c = u.x1; c <= u.x2; ++c) box.drawn.push_back(cellRef(c, r));
  box.open = true;
  updateScreenSoon();
}

}  // namespace

void StatusBox(std::string_view text) {
  const std::string shown = cutTo(text, kStatusBoxMax);
  openStatusBox(static_cast<int>(shown.size()), [&] {
    WriteText(kStatusTextColumn, kStatusTextRow, colorSlot(kSlotBarValue), colorSlot(kSlotBarBack),
              shown);
  });
}

void statusBoxUtf8(std::string_view utf8) {
  const std::string_view cut = utf8.substr(0, bytesWithinColumns(utf8, static_cast<int>(kStatusBoxMax)));
  const std::u32string shown = decodeUtf8(cut);
  openStatusBox(textColumns(cut), [&] {
    writeUnicode(kStatusTextColumn, kStatusTextRow, colorSlot(kSlotBarValue), colorSlot(kSlotBarBack),
                 shown);
  });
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
  mendEdges(u.x1, u.y1, u.x2, u.y2);
  ++uiState.generation;
}

bool statusBoxOpen() { return uiState.status.open; }

void StatusText(std::string_view text) {
  CloseStatusBox();
  WriteChars(kStatusColumn, kStatusRow, std::string(kStatusTextMax, ' '));
  WriteChars(kStatusColumn, kStatusRow, cutTo(text, kStatusTextMax));
}

}  // namespace kavel
