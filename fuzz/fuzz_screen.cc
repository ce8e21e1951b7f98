// The screen's cells under arbitrary writes: code points laid out from any column (decoded
// first or straight from the bytes of a set, the two giving the same cells), bytes of
// either screen code page, fills, scrolls and windows over wide characters. Every row keeps
// whole characters in its 80 columns, no cell holds a control code, and a window closed gives
// back the picture it covered.
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "translate/charset_names.h"
#include "translate/charsets.h"
#include "translate/utf8.h"
#include "translate/width.h"
#include "ui/cp437.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::fuzz {

namespace {

std::vector<Cell> picture() {
  std::vector<Cell> cells;
  for (int r = 1; r <= ScreenRows(); ++r)
    for (int c = 1; c <= kScreenColumns; ++c) cells.push_back(cellAt(c, r));
  return cells;
}

void checkScreen() {
  for (int r = 1; r <= ScreenRows(); ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell cell = cellAt(c, r);
      if (cell.width == 2) require(c < kScreenColumns && cellAt(c + 1, r).width == 0, "a wide character has its right half");
      if (cell.width == 0) {
        require(c > 1 && cellAt(c - 1, r).width == 2, "a right half follows its wide character");
        continue;
      }
      require(cell.width == 1 || cell.width == 2, "a cell is one or two columns");
      require(visibleGlyph(cell.ch) == cell.ch, "no control code in a cell");
      for (char32_t m : cell.marks) require(m == 0 || visibleGlyph(m) == m, "no control code as a mark");
    }
    require(RowText(r).size() == kScreenColumns, "a row reads as 80 bytes");
    require(isValidUtf8(rowUtf8(r)), "a row reads as UTF-8");
  }
}

}  // namespace

void runScreenText(const uint8_t* data, size_t size) {
  headlessStart();
  InputCursor in(data, size);
  setScreenCodePage(in.byte() % 2 == 0 ? kScreenCp437 : kScreenCp866);
  while (!in.rest.empty()) {
    const uint8_t op = in.byte();
    const int column = static_cast<int>(in.byte()) - 10;  // -10..245
    const int row = 1 + in.byte() % 26;                   // one row past the screen too
    const std::string_view text = in.take(in.byte());
    switch (op % 5) {
      case 0: {
        // Decoded first or laid out straight from the bytes: the same cells.
        const Charset cs = op & 0x80 ? Charset{static_cast<uint8_t>((op >> 5) % kCharsetCount)}
                                     : Charset::utf8();
        // Fewer columns than the row has left: what the text cut to them shows.
        const size_t room = column >= 1 && column <= kScreenColumns ? static_cast<size_t>(81 - column) : 0;
        const size_t columns = op & 0x40 && room >= 2 ? 2 + text.size() % (room - 1) : SIZE_MAX;
        std::u32string chars = decodeText(text, cs);
        if (columns != SIZE_MAX) chars.resize(cutToColumns(chars, columns));
        SaveScreen(10);
        const int general = writeUnicode(column, row, 7, 0, chars);
        const std::vector<Cell> decoded = picture();
        RestoreScreen(10);
        require(writeDecoded(column, row, 7, 0, text, cs, columns) == general, "both writes end at one column");
        require(picture() == decoded, "both writes give the same cells");
        releaseScreen(10);
        break;
      }
      case 1: WriteText(column, row, 14, 1, text); break;
      case 2: FillRect(column, row, column + static_cast<int>(text.size()), row + 2, 2, 0, 0xB1); break;
      case 3: ScrollRect(op & 8 ? 1 : 0, column, row, column + static_cast<int>(text.size()), row + 3); break;
      case 4: {
        const std::vector<Cell> before = picture();
        // Room for every code point of the text at two columns.
        OpenWindow(column, row, column + 1 + 2 * static_cast<int>(text.size()), row + 3, 7, 1, op % 4);
        writeUnicode(column + 1, row + 1, 7, 1, decodeUtf8(text));
        checkScreen();
        CloseWindow();
        require(picture() == before, "a closed window gives back what it covered");
        break;
      }
    }
    checkScreen();
  }
  setScreenCodePage(kScreenCp437);
}

}  // namespace kavel::fuzz
