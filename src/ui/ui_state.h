// Internal to src/ui: the screen memory, windows, saves and the backend boundary.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/keys.h"
#include "ui/screen.h"

namespace kavel {

// What a backend does for the screen memory: mirror it, give keys, wait.
struct UiBackend {
  KeyEvent (*readKey)();      // waits for a key; the screen is mirrored first
  bool (*keyWaiting)();       // does not wait
  void (*pause)(int ms);      // the screen is mirrored first
  void (*update)(bool force); // mirror changed cells; without force at a bounded rate
  bool (*colourDisplay)();
  int (*maxRows)();           // rows the display can show: 25, 43 or 50
  // Does not wait: a keyboard event of any kind is waiting (a character without a KeyCode
  // too). Without it keyWaiting answers.
  bool (*anyKeyWaiting)() = nullptr;
};

struct SavedArea {
  int x1 = 1, y1 = 1, x2 = 0, y2 = 0;  // empty when x2 < x1
  std::vector<Cell> cells;             // row by row
  int cursorColumn = 1, cursorRow = 1;
  bool cursorVisible = true;
};

struct SavedScreen {
  bool used = false;
  int rows = kNormalRows;
  std::vector<Cell> cells;
  int cursorColumn = 1, cursorRow = 1;
  bool cursorVisible = true;
};

struct StatusOverlay {
  bool open = false;
  SavedArea under;              // what the box covers
  std::vector<Cell> drawn;      // what the box put there
  size_t windowDepth = 0;       // windows open when it was drawn
};

struct UiState {
  int rows = kNormalRows;
  std::vector<Cell> cells = std::vector<Cell>(kScreenColumns * kNormalRows);
  int cursorColumn = 1, cursorRow = 1;
  bool cursorVisible = true;
  std::vector<SavedArea> windows;
  std::array<SavedScreen, 11> slots;  // 1..10
  StatusOverlay status;
  int rawPendingScan = -1;            // the editor's reader: scan code after its 0 byte
  std::string rawPendingBytes;        // the editor's reader: the rest of a character's UTF-8
  const UiBackend* backend = nullptr;
  uint64_t generation = 0;            // bumped on every change of the cells or cursor
};
extern UiState uiState;

const UiBackend& activeBackend();
void setBackend(const UiBackend* backend);
const UiBackend* headlessBackend();

// Changes the row count of the screen memory (cells cleared).
void setScreenRowsInternal(int rows);
inline Cell& cellRef(int column, int row) {
  return uiState.cells[static_cast<size_t>((row - 1) * kScreenColumns + (column - 1))];
}
// The area with the cells inside it, widened by a column where its edge cuts a wide character
// (so that restoring it gives the whole character back).
SavedArea saveArea(int x1, int y1, int x2, int y2);
void restoreArea(const SavedArea& area);
// Blanks each half of a wide character whose other half is gone, in the rectangle and at its
// edges (after cells were copied into it).
void mendEdges(int x1, int y1, int x2, int y2);
// Bytes of the screen code page from (column, row), as their glyphs, only into the columns
// left..right of the screen; attr < 0 keeps the attributes there.
void writeScreenBytes(int column, int row, int left, int right, int attr, std::string_view text);

// The headless backend's settings (reset with the UI state).
void resetHeadless(int maxRows, bool colour);

}  // namespace kavel
