#include "editor/editor_view.h"

#include <string>

#include "platform/text.h"
#include "reader/reader_screen.h"
#include "translate/charsets.h"
#include "translate/text_columns.h"
#include "translate/utf8.h"
#include "translate/width.h"
#include "ui/colors.h"
#include "ui/screen.h"

namespace kavel {

EditorView editorView;

namespace {

constexpr int kStatusLeft = 30, kStatusRight = 80;
constexpr std::string_view kCharLabel = "Ch :";
constexpr std::string_view kRowColLabel = "Row :      Col : ";
constexpr int kCharLabelColumn = 30, kRowColLabelColumn = 39;
constexpr int kCharColumn = 35, kRowColumn = 45, kColColumn = 56, kIndentColumn = 60,
              kInsertColumn = 70, kPrefixColumn = 78;
constexpr std::string_view kEndOfLine = "EOL";
constexpr std::string_view kIndentText = "Indent";
constexpr std::string_view kInsertText = "Insert";
constexpr std::string_view kModeBlank = "      ";

void value(int column, std::string_view text) {
  WriteText(column, kEditStatusRow, colorSlot(kSlotBarValue), colorSlot(kSlotBarBack), text);
}

}  // namespace

void noteRedraw(Redraw r, int line) {
  if (r == Redraw::kNothing || editorView.pending == Redraw::kWindow) return;
  if (r == Redraw::kWindow || (editorView.pending == Redraw::kLine && editorView.pendingLine != line)) {
    editorView.pending = Redraw::kWindow;
    return;
  }
  editorView.pending = Redraw::kLine;
  editorView.pendingLine = line;
}

// The editor's lines hold UTF-8, whatever set the message is saved in.
const TextDecoding kEditorDecoding{true, Charset::utf8()};

void drawEditWindow(const EditorState& s, const MsgLines& t) {
  for (int r = 1; r <= s.rows; ++r)
    DrawTextLine(t, s.top + r - 1, kFirstEditRow + r - 1, s.blockBegin, s.blockEnd, true,
                 kEditorDecoding);
}

void openStatusLine() {
  OpenWindow(kStatusLeft, kEditStatusRow, kStatusRight, kEditStatusRow, colorSlot(kSlotBarLabel),
             colorSlot(kSlotBarBack), kFrameBlank);
  drawStatusLabels();
}

void drawStatusLabels() {
  const int fg = colorSlot(kSlotBarLabel), bg = colorSlot(kSlotBarBack);
  WriteText(kCharLabelColumn, kEditStatusRow, fg, bg, kCharLabel);
  WriteText(kRowColLabelColumn, kEditStatusRow, fg, bg, kRowColLabel);
}

void closeStatusLine() { CloseWindow(); }

void showCommandPrefix(std::string_view text) { value(kPrefixColumn, text); }

void drawStatusValues(const EditorState& s, const MsgLines& t) {
  // The character under the cursor: its number while that fits the three columns, else the
  // character itself.
  const std::string& line = t.lines[static_cast<size_t>(s.line)];
  const size_t at = byteOfColumn(line, s.column);
  if (at >= line.size()) {
    value(kCharColumn, kEndOfLine);
  } else {
    size_t end = at;
    const char32_t cp = decodeUtf8At(line, end);
    if (cp < 1000) {
      value(kCharColumn, cutTo(numberToText(cp) + "  ", 3));
    } else {
      std::u32string shown(1, cp);
      shown.append(static_cast<size_t>(3 - columnWidth(cp)), U' ');
      writeUnicode(kCharColumn, kEditStatusRow, colorSlot(kSlotBarValue), colorSlot(kSlotBarBack), shown);
    }
  }
  value(kRowColumn, numberToText(s.line) + "  ");
  value(kColColumn, numberToText(s.column) + "  ");
  value(kIndentColumn, s.indentMode ? kIndentText : kModeBlank);
  value(kInsertColumn, s.insertMode ? kInsertText : kModeBlank);
}

void flushEditorView(const EditorState& s, const MsgLines& t) {
  if (editorView.pending == Redraw::kWindow) {
    drawEditWindow(s, t);
    ++editorView.windowDraws;
  } else if (editorView.pending == Redraw::kLine) {
    int row = editorView.pendingLine - s.top + 1;
    if (row >= 1 && row <= s.rows)
      DrawTextLine(t, editorView.pendingLine, kFirstEditRow + row - 1, s.blockBegin, s.blockEnd, true,
                   kEditorDecoding);
  }
  editorView.pending = Redraw::kNothing;
  drawStatusValues(s, t);
  MoveCursor(s.column, kFirstEditRow + s.windowRow - 1);
  ++editorView.flushes;
}

}  // namespace kavel
