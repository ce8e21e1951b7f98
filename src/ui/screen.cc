#include "ui/screen.h"

#include <algorithm>

#include "ui/cp437.h"
#include "ui/dialog_box.h"
#include "ui/ui_state.h"

namespace kavel {

UiState uiState;

namespace {

bool inScreen(int column, int row) {
  return column >= 1 && column <= kScreenColumns && row >= 1 && row <= uiState.rows;
}

// Clips a rectangle to the screen; false when nothing of it is left.
bool clipRect(int& x1, int& y1, int& x2, int& y2) {
  x1 = std::max(x1, 1);
  y1 = std::max(y1, 1);
  x2 = std::min(x2, kScreenColumns);
  y2 = std::min(y2, uiState.rows);
  return x1 <= x2 && y1 <= y2;
}

void touched() { ++uiState.generation; }

}  // namespace

const UiBackend& activeBackend() {
  if (uiState.backend == nullptr) uiState.backend = headlessBackend();
  return *uiState.backend;
}

void setBackend(const UiBackend* backend) {
  uiState.backend = backend;
  touched();
}

void setScreenRowsInternal(int rows) {
  uiState.rows = rows;
  uiState.cells.assign(static_cast<size_t>(kScreenColumns * rows), Cell{});
  if (uiState.cursorRow > rows) uiState.cursorRow = rows;
  touched();
}

SavedArea saveArea(int x1, int y1, int x2, int y2) {
  SavedArea a;
  a.cursorColumn = uiState.cursorColumn;
  a.cursorRow = uiState.cursorRow;
  a.cursorVisible = uiState.cursorVisible;
  if (!clipRect(x1, y1, x2, y2)) return a;
  a.x1 = x1;
  a.y1 = y1;
  a.x2 = x2;
  a.y2 = y2;
  a.cells.reserve(static_cast<size_t>((x2 - x1 + 1) * (y2 - y1 + 1)));
  for (int r = y1; r <= y2; ++r)
    for (int c = x1; c <= x2; ++c) a.cells.push_back(cellRef(c, r));
  return a;
}

void restoreArea(const SavedArea& a) {
  size_t i = 0;
  for (int r = a.y1; r <= a.y2; ++r)
    for (int c = a.x1; c <= a.x2; ++c, ++i)
      if (inScreen(c, r)) cellRef(c, r) = a.cells[i];  // rows may have shrunk since
  uiState.cursorColumn = a.cursorColumn;
  uiState.cursorRow = std::min(a.cursorRow, uiState.rows);
  uiState.cursorVisible = a.cursorVisible;
  touched();
}

// ---- Size ----

int ScreenRows() { return uiState.rows; }

// A tall screen can always go back to 25 rows, even when the terminal has shrunk since.
bool HasEgaVga() { return activeBackend().maxRows() >= kEgaRows || uiState.rows > kNormalRows; }

void SetEgaLines() {
  int can = activeBackend().maxRows();
  if (can < kEgaRows) return;
  setScreenRowsInternal(can >= kVgaRows ? kVgaRows : kEgaRows);
}

void SetNormalLines() { setScreenRowsInternal(kNormalRows); }

// ---- Drawing ----

void WriteText(int column, int row, int fg, int bg, std::string_view text) {
  if (row < 1 || row > uiState.rows) return;
  uint8_t attr = makeAttr(fg, bg);
  int c = column;
  for (size_t i = 0; i < text.size() && i < static_cast<size_t>(kScreenColumns); ++i, ++c) {
    if (c < 1) continue;
    if (c > kScreenColumns) break;
    cellRef(c, row) = Cell{static_cast<uint8_t>(text[i]), attr};
  }
  touched();
}

void WriteCentred(int row, int fg, int bg, std::string_view text) {
  WriteText(40 - static_cast<int>(text.size() / 2), row, fg, bg, text);
}

void WriteChars(int column, int row, std::string_view text) {
  if (row < 1 || row > uiState.rows) return;
  int c = column;
  for (size_t i = 0; i < text.size() && i < static_cast<size_t>(kScreenColumns); ++i, ++c) {
    if (c < 1) continue;
    if (c > kScreenColumns) break;
    cellRef(c, row).ch = static_cast<uint8_t>(text[i]);
  }
  touched();
}

void SetAttributes(int x1, int y1, int x2, int y2, int fg, int bg) {
  if (!clipRect(x1, y1, x2, y2)) return;
  uint8_t attr = makeAttr(fg, bg);
  for (int r = y1; r <= y2; ++r)
    for (int c = x1; c <= x2; ++c) cellRef(c, r).attr = attr;
  touched();
}

void FillRect(int x1, int y1, int x2, int y2, int fg, int bg, uint8_t ch) {
  if (!clipRect(x1, y1, x2, y2)) return;
  Cell cell{ch, makeAttr(fg, bg)};
  for (int r = y1; r <= y2; ++r)
    for (int c = x1; c <= x2; ++c) cellRef(c, r) = cell;
  touched();
}

void ScrollRect(int direction, int x1, int y1, int x2, int y2) {
  if (!clipRect(x1, y1, x2, y2)) return;
  auto copyRow = [&](int from, int to) {
    for (int c = x1; c <= x2; ++c) cellRef(c, to) = cellRef(c, from);
  };
  int vacated;
  if (direction == 0) {
    for (int r = y1; r < y2; ++r) copyRow(r + 1, r);
    vacated = y2;
  } else {
    for (int r = y2; r > y1; --r) copyRow(r - 1, r);
    vacated = y1;
  }
  for (int c = x1; c <= x2; ++c) cellRef(c, vacated).ch = ' ';
  touched();
}

// ---- Windows ----

namespace {

struct FrameChars {
  uint8_t topLeft, top, topRight, side, bottomLeft, bottom, bottomRight, leftSide;
};

FrameChars frameChars(int frame) {
  switch (frame) {
    case kFrameBlank: return {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    case kFrameDouble: return {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xCD, 0xBC, 0xBA};
    case 3: return {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xC4, 0xBD, 0xBA};  // double sides
    case kFrameDoubleTop: return {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xCD, 0xBE, 0xB3};
    default: return {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xC4, 0xD9, 0xB3};
  }
}

void put(int column, int row, uint8_t ch, uint8_t attr) {
  if (inScreen(column, row)) cellRef(column, row) = Cell{ch, attr};
}

}  // namespace

void OpenWindow(int x1, int y1, int x2, int y2, int fg, int bg, int frame) {
  uiState.windows.push_back(saveArea(x1, y1, x2, y2));
  if (x1 > x2 || y1 > y2) return;
  uint8_t attr = makeAttr(fg, bg);
  FrameChars f = frameChars(frame);
  if (x2 - x1 >= 2 && y2 - y1 >= 2) FillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, fg, bg, ' ');
  for (int c = x1 + 1; c < x2; ++c) {
    put(c, y1, f.top, attr);
    put(c, y2, f.bottom, attr);
  }
  for (int r = y1 + 1; r < y2; ++r) {
    put(x1, r, f.leftSide, attr);
    put(x2, r, f.side, attr);
  }
  put(x1, y1, f.topLeft, attr);
  put(x2, y1, f.topRight, attr);
  put(x1, y2, f.bottomLeft, attr);
  put(x2, y2, f.bottomRight, attr);
  touched();
}

void CloseWindow() {
  if (uiState.windows.empty()) return;
  SavedArea a = std::move(uiState.windows.back());
  uiState.windows.pop_back();
  restoreArea(a);
}

int OpenWindowCount() { return static_cast<int>(uiState.windows.size()); }

// ---- Saves ----

void SaveScreen(int slot) {
  if (slot < 1 || slot > 10) return;
  SavedScreen& s = uiState.slots[static_cast<size_t>(slot)];
  s.used = true;
  s.rows = uiState.rows;
  s.cells = uiState.cells;
  s.cursorColumn = uiState.cursorColumn;
  s.cursorRow = uiState.cursorRow;
  s.cursorVisible = uiState.cursorVisible;
}

void RestoreScreen(int slot) {
  if (slot < 1 || slot > 10) return;
  const SavedScreen& s = uiState.slots[static_cast<size_t>(slot)];
  if (!s.used) return;
  int rows = std::min(s.rows, uiState.rows);  // a save from a taller mode gives its top rows
  std::copy_n(s.cells.begin(), static_cast<size_t>(rows * kScreenColumns), uiState.cells.begin());
  uiState.cursorColumn = s.cursorColumn;
  uiState.cursorRow = std::min(s.cursorRow, uiState.rows);
  uiState.cursorVisible = s.cursorVisible;
  touched();
}

void ReleaseScreen(int slot) {
  if (slot < 1 || slot > 10) return;
  uiState.slots[static_cast<size_t>(slot)] = SavedScreen{};
}

// ---- Cursor ----

void ShowCursor() {
  uiState.cursorVisible = true;
  touched();
}
void HideCursor() {
  uiState.cursorVisible = false;
  touched();
}
void MoveCursor(int column, int row) {
  uiState.cursorColumn = std::clamp(column, 1, kScreenColumns);
  uiState.cursorRow = std::clamp(row, 1, uiState.rows);
  touched();
}
int CursorRow() { return uiState.cursorRow; }
int CursorColumn() { return uiState.cursorColumn; }
bool CursorVisible() { return uiState.cursorVisible; }

// ---- Reading ----

Cell CellAt(int column, int row) { return inScreen(column, row) ? cellRef(column, row) : Cell{}; }
uint8_t CharAt(int column, int row) { return CellAt(column, row).ch; }
uint8_t AttrAt(int column, int row) { return CellAt(column, row).attr; }

std::string TextAt(int column, int row, int len) {
  std::string s;
  for (int c = column; c < column + len; ++c) s.push_back(static_cast<char>(CharAt(c, row)));
  return s;
}
std::string RowText(int row) { return TextAt(1, row, kScreenColumns); }

std::string ScreenDump() {
  std::string s;
  for (int r = 1; r <= uiState.rows; ++r) {
    s += RowText(r);
    s += '\n';
  }
  return s;
}

// ---- Mirror ----

void UpdateScreen() { activeBackend().update(true); }
void UpdateScreenSoon() { activeBackend().update(false); }
bool DisplayIsColour() { return activeBackend().colourDisplay(); }

void resetUiState() {
  const UiBackend* keep = uiState.backend;
  const uint64_t generation = uiState.generation;  // the mirror must still see a change
  uiState = UiState{};
  uiState.backend = keep;
  uiState.generation = generation + 1;
  if (keep == nullptr || keep == headlessBackend()) {
    uiState.backend = headlessBackend();
    resetHeadless(kNormalRows, true);
    setScreenCodePage(kScreenCp437);
  } else {
    // A live terminal keeps its size and glyphs; the screen follows the largest mode it shows.
    int can = keep->maxRows();
    setScreenRowsInternal(can >= kVgaRows ? kVgaRows : can >= kEgaRows ? kEgaRows : kNormalRows);
  }
  resetDialogState();
  touched();
}

}  // namespace kavel
