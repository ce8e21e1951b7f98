#include "editor/find.h"

#include <algorithm>
#include <string>

#include "editor/line_ops.h"
#include "platform/platform.h"
#include "translate/fold.h"
#include "translate/text_columns.h"
#include "translate/utf8.h"
#include "ui/colors.h"
#include "ui/line_input.h"
#include "ui/screen.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

constexpr std::string_view kFindPrompt = "Find String : ";
constexpr std::string_view kSearchingText = "Searching for : ";

bool askFindText(std::string& text) {
  OpenWindow(10, 18, 70, 20, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack), kFrameSingle);
  WriteText(13, 19, colorSlot(kSlotHeading), colorSlot(kSlotWindowBack), kFindPrompt);
  bool ok = LineInput(26, 19, static_cast<int>(kFindTextMax), colorSlot(kSlotSelectedText),
                      colorSlot(kSlotSelectedBack), false, false, text);
  CloseWindow();
  return ok;
}

}  // namespace

// The lines and the find text are UTF-8; case is folded beyond a..z (Cyrillic, Greek, Latin
// with accents).
TextPosition findAfter(const MsgLines& t, int line, int column, std::string_view what) {
  if (what.empty() || line < 1) return {};
  const std::u32string needle = foldCase(decodeUtf8(what));
  const int last = lastLineOf(t);
  for (int k = line; k <= last; ++k) {
    const std::string_view hay = t.lines[static_cast<size_t>(k)];
    // On the cursor's line the search starts after the character under the cursor.
    size_t from = 0;
    if (k == line && column > 0) from = textCharAt(hay, byteOfColumn(hay, column)).end;
    if (from > hay.size()) continue;
    const size_t at = findFolded(hay.substr(from), Charset::utf8(), needle);
    if (at != kNotFound) return {k, columnOfByte(hay, from + at)};
  }
  return {};
}

Redraw findText(MsgLines& t, EditorState& s, bool again) {
  if (!again && !askFindText(s.findText)) return Redraw::kNothing;
  if (s.findText.empty()) return Redraw::kNothing;
  statusBoxUtf8(std::string(kSearchingText) + s.findText);
  TextPosition found = findAfter(t, s.line, s.column, s.findText);
  Redraw r = Redraw::kNothing;
  if (found.line > 0) {
    s.top = std::min(found.line, kMaxLines + 1 - s.rows);
    s.windowRow = found.line - s.top + 1;
    s.column = found.column;
    r = Redraw::kWindow;
  }
  CloseStatusBox();
  s.findAgain = false;
  return r;
}

}  // namespace kavel
