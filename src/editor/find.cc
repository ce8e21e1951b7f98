#include "editor/find.h"

#include <algorithm>
#include <string>

#include "editor/line_ops.h"
#include "platform/platform.h"
#include "translate/translate.h"
#include "ui/colors.h"
#include "ui/line_input.h"
#include "ui/screen.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

constexpr std::string_view kFindPrompt = "Find String : ";
constexpr std::string_view kSearchingText = "Searching for : ";

// Screen characters to message characters; one that cannot be typed stays as it is.
std::string typedToMessage(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    uint8_t m = translateState.currentTranslation.typing[static_cast<uint8_t>(c)];
    if (m != 0) c = static_cast<char>(m);
  }
  return out;
}

bool askFindText(std::string& text) {
  OpenWindow(10, 18, 70, 20, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack), kFrameSingle);
  WriteText(13, 19, colorSlot(kSlotHeading), colorSlot(kSlotWindowBack), kFindPrompt);
  bool ok = LineInput(26, 19, static_cast<int>(kFindTextMax), colorSlot(kSlotSelectedText),
                      colorSlot(kSlotSelectedBack), false, false, text);
  CloseWindow();
  return ok;
}

}  // namespace

TextPosition findAfter(const MsgLines& t, int line, int column, std::string_view what) {
  if (what.empty() || line < 1) return {};
  const std::string needle = lowerAscii(what);
  const int last = lastLineOf(t);
  for (int k = line; k <= last; ++k) {
    const std::string hay = lowerAscii(t.lines[static_cast<size_t>(k)]);
    size_t from = k == line ? static_cast<size_t>(std::max(column, 0)) : 0;
    if (from > hay.size()) continue;
    size_t at = hay.find(needle, from);
    if (at != std::string::npos) return {k, static_cast<int>(at) + 1};
  }
  return {};
}

Redraw findText(MsgLines& t, EditorState& s, bool again) {
  if (!again && !askFindText(s.findText)) return Redraw::kNothing;
  if (s.findText.empty()) return Redraw::kNothing;
  StatusBox(std::string(kSearchingText) + s.findText);
  TextPosition found = findAfter(t, s.line, s.column, typedToMessage(screenBytesOf(s.findText)));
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
