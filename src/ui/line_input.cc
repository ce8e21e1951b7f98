#include "ui/line_input.h"

#include <algorithm>

#include "platform/text.h"
#include "translate/translate.h"
#include "ui/help_viewer.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace kavel {

namespace {

HelpHook helpHook = nullptr;

constexpr size_t kWorkMax = 255;

struct Field {
  int column, row, width, fg, bg;
  bool translate, mask;
  std::string work;
  int cursor = 1;  // 1-based index into work
  bool insert = true;

  int len() const { return static_cast<int>(work.size()); }
  bool spaceAt(int p) const { return p > len() || work[static_cast<size_t>(p - 1)] == ' '; }

  void draw(const std::string& text, char pad) const {
    std::string shown = cutTo(text, static_cast<size_t>(width));
    if (mask) shown.assign(shown.size(), '*');
    else if (translate) shown = toScreen(shown);
    shown.resize(static_cast<size_t>(width), pad);
    WriteText(column, row, fg, bg, shown);
  }
  void placeCursor() const { MoveCursor(column + cursor - 1, row); }
};

}  // namespace

void setHelpHook(HelpHook hook) { helpHook = hook; }
void callHelpHook() {
  if (helpHook != nullptr) helpHook();
  else ShowHelp();
}

void LineInput(int column, int row, int width, int fg, int bg, bool translate, bool mask,
               std::string& text, uint16_t& escaped) {
  Field f{column, row, std::clamp(width, 1, kScreenColumns), fg, bg, translate, mask, {}};
  f.work = cutTo(text, std::min(static_cast<size_t>(f.width), kWorkMax));
  if (f.column < 1 || f.column > kScreenColumns) f.column = 1;
  if (f.column + f.width - 1 > kScreenColumns) f.column = kScreenColumns + 1 - f.width;
  // Rows follow the screen in use, so a prompt on a 43/50-row screen keeps its place.
  if (f.row < 1 || f.row > ScreenRows()) f.row = 1;
  f.cursor = f.len() < f.width ? f.len() + 1 : f.width;
  escaped = 0;

  // The cursor shows where typing goes; whatever the caller had is given back at the end.
  const bool cursorWasVisible = CursorVisible();
  ShowCursor();
  const char fill = static_cast<char>(kFieldFill);
  f.draw(f.work, fill);
  f.placeCursor();

  for (;;) {
    KeyEvent k = readKeyboard();
    bool edited = false;
    if (k.kind == KeyEvent::kExtended) {
      switch (k.value) {
        case kScanLeft:
          if (f.cursor > 1) --f.cursor;
          break;
        case kScanRight:
          if (f.cursor < f.width && f.cursor <= f.len()) ++f.cursor;
          break;
        case kScanHome: f.cursor = 1; break;
        case kScanEnd:
          if (f.cursor < f.width) f.cursor = f.len() < f.width ? f.len() + 1 : f.width;
          break;
        case kScanCtrlLeft:
          if (f.cursor > 1) {
            int p = f.cursor;
            while (p > 1 && f.spaceAt(p)) --p;
            while (p > 1 && !f.spaceAt(p)) --p;
            f.cursor = p;
          }
          break;
        case kScanCtrlRight:
          if (f.cursor < f.width && f.cursor <= f.len()) {
            int p = f.cursor;
            while (p < f.width && p <= f.len() && f.spaceAt(p)) ++p;
            while (p < f.width && p <= f.len() && !f.spaceAt(p)) ++p;
            f.cursor = p;
          }
          break;
        case kScanIns: f.insert = !f.insert; break;
        case kScanDel:
          if (f.cursor <= f.len()) {
            f.work.erase(static_cast<size_t>(f.cursor - 1), 1);
            edited = true;
          }
          break;
        case kScanCtrlF1:
          callHelpHook();
          edited = true;  // the field is drawn again after the help window
          break;
        default: break;
      }
    } else {
      uint8_t c = k.value;
      if (c == kEnter) {
        f.draw(f.work, ' ');
        text = f.work;
        break;
      }
      if (c == kEsc) {
        f.draw(text, ' ');
        escaped = 1;
        break;
      }
      if (c == kBackspace) {
        if (f.cursor > 1) {
          --f.cursor;
          f.work.erase(static_cast<size_t>(f.cursor - 1), 1);
          edited = true;
        }
      } else if (c == kCtrlBackspace) {
        f.work.clear();
        f.cursor = 1;
        edited = true;
      } else if ((c >= 32 && c <= 126) || c >= 128) {
        if (f.translate) c = translateState.currentTranslation.typing[c];
        if (c != 0) {
          if (f.insert) {
            if (f.len() < f.width) {
              f.work.insert(static_cast<size_t>(f.cursor - 1), 1, static_cast<char>(c));
              if (f.cursor < f.width) ++f.cursor;
              edited = true;
            }
          } else {
            if (f.cursor <= f.len()) f.work[static_cast<size_t>(f.cursor - 1)] = static_cast<char>(c);
            else f.work.push_back(static_cast<char>(c));
            if (f.cursor < f.width) ++f.cursor;
            edited = true;
          }
        }
      }
    }
    if (edited) f.draw(f.work, fill);
    f.placeCursor();
  }
  if (!cursorWasVisible) HideCursor();
}

bool LineInput(int column, int row, int width, int fg, int bg, bool translate, bool mask,
               std::string& text) {
  uint16_t escaped = 0;
  LineInput(column, row, width, fg, bg, translate, mask, text, escaped);
  return escaped == 0;
}

}  // namespace kavel
