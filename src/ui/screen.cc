#include "ui/screen.h"

#include <algorithm>
#include <vector>

#include "translate/charset_names.h"
#include "translate/utf8.h"
#include "translate/width.h"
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

// A half of a wide character left alone becomes a blank in its colours.
void blankHalf(Cell& cell) {
  cell.ch = ' ';
  cell.width = 1;
  cell.marks = {};
}

// Makes (column, row) a cell of its own: when it holds half of a wide character, the other
// half is blanked.
inline Cell& ownCell(int column, int row) {
  Cell& cell = cellRef(column, row);
  if (cell.width == 2) {
    if (column < kScreenColumns) blankHalf(cellRef(column + 1, row));
  } else if (cell.width == 0) {
    if (column > 1) blankHalf(cellRef(column - 1, row));
  }
  return cell;
}

// The boundary between column - 1 and column of a row: a wide character cut there loses its
// remaining half.
void mendBoundary(int column, int row) {
  Cell* left = column > 1 ? &cellRef(column - 1, row) : nullptr;
  Cell* right = column <= kScreenColumns ? &cellRef(column, row) : nullptr;
  const bool opens = left != nullptr && left->width == 2;
  const bool closes = right != nullptr && right->width == 0;
  if (opens && !closes) blankHalf(*left);
  if (closes && !opens) blankHalf(*right);
}

}  // namespace

void mendEdges(int x1, int y1, int x2, int y2) {
  if (!clipRect(x1, y1, x2, y2)) return;
  for (int r = y1; r <= y2; ++r)
    for (int c = x1; c <= x2 + 1; ++c) mendBoundary(c, r);
}

void writeScreenBytes(int column, int row, int left, int right, int attr, std::string_view text) {
  if (row < 1 || row > uiState.rows) return;
  // The columns written: only a wide character cut at either end has a half outside them.
  const int64_t first = std::max<int64_t>({left, 1, column});
  const int64_t last = std::min<int64_t>({right, kScreenColumns, int64_t{column} + static_cast<int64_t>(text.size()) - 1});
  if (first > last) return;
  const int c1 = static_cast<int>(first), c2 = static_cast<int>(last);
  ownCell(c1, row);
  ownCell(c2, row);
  const std::array<char32_t, 256>& glyphs = screenGlyphs();
  const char* bytes = text.data() + (c1 - column);
  Cell* cell = &cellRef(c1, row);
  for (int c = c1; c <= c2; ++c, ++cell, ++bytes) {
    cell->ch = glyphs[static_cast<uint8_t>(*bytes)];
    cell->width = 1;
    cell->marks = {};
    if (attr >= 0) cell->attr = static_cast<uint8_t>(attr);
  }
  touched();
}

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
  for (int r = y1; r <= y2; ++r) {
    if (cellRef(x1, r).width == 0 && x1 > 1) --x1;
    if (cellRef(x2, r).width == 2 && x2 < kScreenColumns) ++x2;
  }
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
  mendEdges(a.x1, a.y1, a.x2, a.y2);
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
  // At most 80 bytes of the text, as many as a row has.
  writeScreenBytes(column, row, 1, column + kScreenColumns - 1, makeAttr(fg, bg), text);
}

namespace {

// writeUnicode into at most `columns` columns from `column`.
int writeUnicodeIn(int column, int row, uint8_t attr, size_t columns, std::u32string_view text) {
  static std::vector<ScreenCell> laid;
  // Columns from `column` to the right edge; the ones before column 1 are laid out and dropped.
  columns = std::min(columns, static_cast<size_t>(int64_t{kScreenColumns} - column + 1));
  layoutLine(text, 0, columns, laid);
  // The columns written, one after the other: only a wide character cut at either end has a
  // half outside them.
  const size_t start = column < 1 ? static_cast<size_t>(1 - int64_t{column}) : 0;
  const int after = column + static_cast<int>(laid.size());
  if (start >= laid.size()) {
    touched();
    return after;
  }
  const int first = column + static_cast<int>(start);
  ownCell(first, row);
  ownCell(column + static_cast<int>(laid.size()) - 1, row);
  Cell* cell = &cellRef(first, row);
  for (size_t k = start; k < laid.size(); ++k, ++cell) {
    const ScreenCell& sc = laid[k];
    if (sc.width == 0) {
      // The right half of the character before it, or (that one starts before column 1) a
      // blank.
      *cell = k == start ? Cell{U' ', attr, 1, {}} : Cell{0, attr, 0, {}};
      continue;
    }
    cell->ch = sc.count == 0 ? U' ' : sc.chars[0];
    cell->attr = attr;
    cell->width = sc.width;
    cell->marks = {};
    size_t kept = 0;
    for (size_t m = 1; m < sc.count && kept < kCellMarks; ++m)
      if (visibleGlyph(sc.chars[m]) == sc.chars[m]) cell->marks[kept++] = sc.chars[m];
  }
  touched();
  return after;
}

// The code points next(at) reads from a text of n units laid out from column (1..80) of a row
// into at most `columns` of its cells (1 or more), straight, the way writeUnicodeIn copies
// what layoutLine gives: plain narrow characters one cell each, a wide one two (one that does
// not fit ends the row; alone in the last column, U+FFFD), every character by its visible
// glyph, marks on the character before them (the first kMaxMarksPerCell looked at, the visible
// ones kept), a mark with nothing before it on a no-break space. Gives the column after the
// last one written.
template <class Next>
int layOutInto(int column, int row, uint8_t attr, size_t columns, size_t n, Next next) {
  if (n == 0) {
    touched();
    return column;
  }
  // At least one cell is written: the first character, a mark's no-break space or U+FFFD.
  ownCell(column, row);
  Cell* const first = &cellRef(column, row);
  Cell* const end = first + std::min(columns, static_cast<size_t>(kScreenColumns - column + 1));
  Cell* cell = first;     // the next cell to write
  Cell* base = nullptr;   // the cell marks go on: the last character written
  uint8_t lastOld = 1;    // the width the last cell written held before
  size_t marksSeen = 0, marksKept = 0;
  auto put = [&](char32_t ch, uint8_t width) {
    lastOld = cell->width;
    *cell = Cell{ch, attr, width, {}};
    base = cell++;
    marksSeen = marksKept = 0;
  };
  size_t at = 0;
  while (at < n) {
    const char32_t cp = next(at);
    if (plainNarrow(cp)) {
      if (cell == end) break;
      put(cp, 1);
      continue;
    }
    const int w = columnWidth(cp);
    if (w == 0) {
      if (base == nullptr) put(0x00A0, 1);  // a no-break space to carry it
      if (marksSeen < kMaxMarksPerCell) {
        ++marksSeen;
        if (marksKept < kCellMarks && visibleGlyph(cp) == cp) base->marks[marksKept++] = cp;
      }
      continue;
    }
    if (end - cell < w) {
      if (base != nullptr) break;
      put(kReplacementChar, 1);  // a wide character in a row's last column alone
      continue;
    }
    put(visibleGlyph(cp), static_cast<uint8_t>(w));
    if (w == 2) {
      Cell* const left = base;
      lastOld = cell->width;
      *cell++ = Cell{0, attr, 0, {}};
      base = left;
    }
  }
  // A wide character the last cell was half of loses its other half.
  const int after = column + static_cast<int>(cell - first);
  if (lastOld == 2 && after <= kScreenColumns) blankHalf(*cell);
  touched();
  return after;
}

}  // namespace

int writeUnicode(int column, int row, int fg, int bg, std::u32string_view text) {
  if (row < 1 || row > uiState.rows || column > kScreenColumns) return column;
  return writeUnicodeIn(column, row, makeAttr(fg, bg), SIZE_MAX, text);
}

int writeDecoded(int column, int row, int fg, int bg, std::string_view bytes, Charset cs,
                 size_t columns) {
  if (row < 1 || row > uiState.rows || column > kScreenColumns || columns == 0) return column;
  const uint8_t attr = makeAttr(fg, bg);
  if (column < 1) {
    static std::u32string decoded;
    decoded.clear();
    decodeText(bytes, cs, decoded);
    return writeUnicodeIn(column, row, attr, columns, decoded);
  }
  if (cs.isUtf8() || cs.id >= kCharsetCount) {
    return layOutInto(column, row, attr, columns, bytes.size(),
                      [bytes](size_t& at) { return decodeUtf8At(bytes, at); });
  }
  const std::array<char32_t, 256>& table = byteTable(cs);
  return layOutInto(column, row, attr, columns, bytes.size(), [bytes, &table](size_t& at) {
    return table[static_cast<uint8_t>(bytes[at++])];
  });
}

void WriteCentred(int row, int fg, int bg, std::string_view text) {
  WriteText(40 - static_cast<int>(text.size() / 2), row, fg, bg, text);
}

void WriteChars(int column, int row, std::string_view text) {
  writeScreenBytes(column, row, 1, column + kScreenColumns - 1, -1, text);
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
  Cell cell{screenToUnicode(ch), makeAttr(fg, bg)};
  for (int r = y1; r <= y2; ++r) {
    ownCell(x1, r);
    ownCell(x2, r);
    std::fill_n(&cellRef(x1, r), x2 - x1 + 1, cell);
  }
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
  for (int c = x1; c <= x2; ++c) blankHalf(cellRef(c, vacated));
  mendEdges(x1, y1, x2, y2);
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
  if (inScreen(column, row)) ownCell(column, row) = Cell{screenToUnicode(ch), attr};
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

int openWindowCount() { return static_cast<int>(uiState.windows.size()); }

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

void releaseScreen(int slot) {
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

Cell cellAt(int column, int row) { return inScreen(column, row) ? cellRef(column, row) : Cell{}; }

uint8_t charAt(int column, int row) {
  const int b = screenByteOfGlyph(cellAt(column, row).ch);
  return b < 0 ? '?' : static_cast<uint8_t>(b);
}

char32_t cellChar(int column, int row) { return cellAt(column, row).ch; }
uint8_t attrAt(int column, int row) { return cellAt(column, row).attr; }

std::string textAt(int column, int row, int len) {
  std::string s;
  for (int c = column; c < column + len; ++c) s.push_back(static_cast<char>(charAt(c, row)));
  return s;
}
std::string RowText(int row) { return textAt(1, row, kScreenColumns); }

std::string utf8At(int column, int row, int len) {
  std::string s;
  for (int c = column; c < column + len; ++c) {
    const Cell cell = cellAt(c, row);
    if (cell.width == 0) continue;
    appendUtf8(cell.ch, s);
    for (char32_t m : cell.marks)
      if (m != 0) appendUtf8(m, s);
  }
  return s;
}
std::string rowUtf8(int row) { return utf8At(1, row, kScreenColumns); }

std::string screenDump() {
  std::string s;
  for (int r = 1; r <= uiState.rows; ++r) {
    s += RowText(r);
    s += '\n';
  }
  return s;
}

std::string screenDumpUtf8() {
  std::string s;
  for (int r = 1; r <= uiState.rows; ++r) {
    s += rowUtf8(r);
    s += '\n';
  }
  return s;
}

// ---- Mirror ----

void updateScreen() { activeBackend().update(true); }
void updateScreenSoon() { activeBackend().update(false); }
bool displayIsColour() { return activeBackend().colourDisplay(); }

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
