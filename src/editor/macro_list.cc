#include "editor/macro_list.h"

#include <vector>

#include "platform/text.h"
#include "startup/macros.h"
#include "translate/utf8.h"
#include "ui/colors.h"
#include "ui/cp437.h"
#include "ui/keys.h"
#include "ui/pick_menu.h"
#include "ui/screen_names.h"
#include "ui/screen.h"

namespace kavel {

namespace {

constexpr std::string_view kMacroListTitle = " Macro List ";

// The scan code behind an Alt key's KeyCode (s + 128, or s + 6 for Alt-9 and Alt-0); 0 for a
// key that is not an extended key.
uint8_t scanOfKeyCode(KeyCode k) {
  KeyEvent e = keyEventOf(k);
  return e.kind == KeyEvent::kExtended ? e.value : 0;
}

// A macro's text as the editor's keys, which carry characters as UTF-8: a text that is not
// UTF-8 was written in the screen's code page, and its characters are turned into UTF-8 (the
// byte after a 0 is a scan code and stays).
std::string macroKeys(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b == 0 && i + 1 < text.size()) {
      out += text.substr(i, 2);
      ++i;
    } else if (b < 128) {
      out.push_back(static_cast<char>(b));
    } else {
      appendUtf8(screenToUnicode(b), out);
    }
  }
  return out;
}

}  // namespace

void playMacro(EditorState& s, uint8_t scanCode) {
  appendPendingKeys(s, macroKeys(cutTo(macroFor(scanCode), kMacroPlayMax)));
}

std::string macroList() {
  const int n = static_cast<int>(macroTable.size());
  if (n == 0) return "";
  std::vector<PickItem> items;
  for (const Macro& m : macroTable) {
    PickItem item;
    // A text in UTF-8 is shown in the screen's bytes ('?' where the screen has no character).
    item.text = std::string("Alt-") + m.key + "  " + (isValidUtf8(m.text) ? nameToScreen(m.text) : m.text);
    items.push_back(std::move(item));
  }
  PickMenuLayout layout;
  layout.left = 20;
  layout.top = 2;
  layout.right = 80;
  layout.bottom = n + 3;
  layout.title = std::string(kMacroListTitle);
  layout.titleColumn = 43;
  layout.itemColumn = 22;
  layout.pageKeys = true;
  std::string chosen;
  layout.drawItem = [&](int item, int row, bool current) {
    int fg = current ? colorSlot(kSlotSelectedText) : colorSlot(kSlotWindowText);
    int bg = current ? colorSlot(kSlotSelectedBack) : colorSlot(kSlotWindowBack);
    WriteText(22, row, fg, bg, items[static_cast<size_t>(item - 1)].text);
  };
  layout.otherKey = [&](KeyCode key, int&) {
    uint8_t scan = scanOfKeyCode(key);
    if (scan == 0) return -1;
    for (int i = 0; i < n; ++i)
      if (macroTable[static_cast<size_t>(i)].scanCode == scan) return i + 1;
    return -1;
  };
  int current = 1;
  int picked = PickMenu(layout, items, current);
  return picked > 0 ? macroKeys(macroTable[static_cast<size_t>(picked - 1)].text) : "";
}

}  // namespace kavel
