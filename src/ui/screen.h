// The screen as memory: 80 columns by ScreenRows rows of cells, each a Unicode character (with
// up to two combining marks) and a colour attribute (foreground + 16 x background). Every
// drawing operation writes cells here and nothing else; the backend mirrors the cells to the
// terminal before each key read. Columns and rows count from 1; (1,1) is top left. Writes
// outside the screen are clipped.
//
// The program's own texts (WriteText, WriteChars, FillRect, frames) are bytes of the screen
// code page (CP437, or CP866): each byte becomes its glyph as it is written. writeUnicode
// writes code points. A wide character takes two cells, the second marked as its right half;
// writing over either half blanks the other, so nothing on a row ever moves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "translate/charsets.h"

namespace kavel {

constexpr int kScreenColumns = 80;
constexpr int kNormalRows = 25;
constexpr int kEgaRows = 43;
constexpr int kVgaRows = 50;
constexpr int kMaxScreenRows = 50;

// Foreground 0..15, background 0..7, and bit 7 for blinking, as on a DOS screen with blinking
// on: set by a background of 8..15 (the hardware's bit) or a foreground with 128 added (the
// Blink constant of Turbo Pascal). Other foreground bits are dropped.
constexpr uint8_t makeAttr(int fg, int bg) {
  bool blink = (fg & 0x80) != 0 || (bg & 8) != 0;
  return static_cast<uint8_t>((fg & 15) | ((bg & 7) << 4) | (blink ? 0x80 : 0));
}
constexpr int attrForeground(uint8_t attr) { return attr & 15; }
constexpr int attrBackground(uint8_t attr) { return (attr >> 4) & 7; }
constexpr bool attrBlink(uint8_t attr) { return (attr & 0x80) != 0; }

constexpr size_t kCellMarks = 2;  // combining marks a cell keeps on its character

struct Cell {
  char32_t ch = ' ';  // always a visible glyph, never a control; U+0000 in a right half
  uint8_t attr = makeAttr(7, 0);
  uint8_t width = 1;  // 1; 2 for the left half of a wide character, 0 for its right half
  std::array<char32_t, kCellMarks> marks{};  // on ch, in order; 0 where none
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Frame styles of OpenWindow.
constexpr int kFrameBlank = 0;       // blanks in the window colours
constexpr int kFrameSingle = 1;      // single lines all round
constexpr int kFrameDouble = 2;      // double lines all round
constexpr int kFrameDoubleTop = 4;   // double top and bottom, single sides

// ---- Size ----
int ScreenRows();
// True when the terminal can show 43 rows (an "EGA/VGA adapter").
bool HasEgaVga();
// 43/50-row mode: 50 rows when the terminal shows 50, else 43; nothing without EGA/VGA.
void SetEgaLines();
// 25-row mode.
void SetNormalLines();
// Both setters clear the screen (as a DOS mode switch does); windows and saves stay.

// ---- Drawing ----
// Up to 80 characters from (column, row), no wrap, cursor unmoved.
void WriteText(int column, int row, int fg, int bg, std::string_view text);
// Code points from (column, row) laid out by their columns (layoutLine): a wide character
// takes two cells and one that would pass column 80 ends the text (alone in column 80 it
// shows as U+FFFD), combining marks go on their character, every character shows by its
// visible glyph. No wrap, cursor unmoved. Gives the column after the last one laid out.
int writeUnicode(int column, int row, int fg, int bg, std::u32string_view text);
// Text in a set (charsets.h) shown as writeUnicode shows the text decoded (decodeText), in
// one step: each character goes from its bytes to its cell, with no buffer between. With
// `columns`, laid out into that many columns from `column` at most, as into a line of that
// width (layoutLine).
int writeDecoded(int column, int row, int fg, int bg, std::string_view bytes, Charset cs,
                 size_t columns = SIZE_MAX);
// At column 40 - length div 2.
void WriteCentred(int row, int fg, int bg, std::string_view text);
// Characters only; the attributes on the screen are kept.
void WriteChars(int column, int row, std::string_view text);
// Rectangles are given by their corners, both included.
void SetAttributes(int x1, int y1, int x2, int y2, int fg, int bg);
void FillRect(int x1, int y1, int x2, int y2, int fg, int bg, uint8_t ch);
// One row: direction 0 moves the rows up, 1 down; the vacated row is blanked and keeps its
// attributes.
void ScrollRect(int direction, int x1, int y1, int x2, int y2);

// ---- Windows ----
// Saves the covered cells and the cursor, draws the frame in (fg, bg) and clears the inside.
// The stack has no fixed limit, so every open has exactly one close and the wrong window is
// never restored.
void OpenWindow(int x1, int y1, int x2, int y2, int fg, int bg, int frame);
// Restores the last window opened (cells and cursor); nothing when none is open.
void CloseWindow();
int openWindowCount();

// ---- Whole-screen saves, slots 1..10 (slot 1 keeps the screen found at start) ----
// A slot outside 1..10 is skipped silently.
void SaveScreen(int slot);
// Cells and cursor back from the slot; an empty or invalid slot does nothing. The slot keeps
// its contents until releaseScreen or the next SaveScreen into it.
void RestoreScreen(int slot);
void releaseScreen(int slot);

// ---- Cursor ----
void ShowCursor();
void HideCursor();
void MoveCursor(int column, int row);
int CursorRow();
int CursorColumn();
bool CursorVisible();

// ---- Reading the picture (tests, and the few places that look at what is shown) ----
Cell cellAt(int column, int row);        // a blank grey cell outside the screen
// The screen code page's byte of the cell's glyph ('?' when the page has none).
uint8_t charAt(int column, int row);
// The character of the cell (U+0000 for the right half of a wide character).
char32_t cellChar(int column, int row);
uint8_t attrAt(int column, int row);
// The characters of a row as bytes of the screen code page, as charAt gives them (80 bytes),
// or len of them from column.
std::string RowText(int row);
// The row as UTF-8: every character with its marks, a wide one once; or the cells of len
// columns from column.
std::string rowUtf8(int row);
std::string utf8At(int column, int row, int len);
std::string textAt(int column, int row, int len);
// Every row, each ended by '\n', trailing blanks kept (for test failure messages): as screen
// code page bytes, or as UTF-8.
std::string screenDump();
std::string screenDumpUtf8();

// ---- Terminal mirror ----
// Shows the cells on the terminal now (only the cells that changed are sent).
void updateScreen();
// The same, but at most a few times per second: for progress boxes during long work.
void updateScreenSoon();
// True when the display shows colours (decides the default colour set).
bool displayIsColour();

// Every screen, window, key and dialog state back to start-up values (25 rows, grey on black,
// no windows or saves, the default colours, an empty key script). A running terminal stays
// running.
void resetUiState();

}  // namespace kavel
