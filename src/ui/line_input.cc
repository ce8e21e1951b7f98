#include "ui/line_input.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "translate/text_columns.h"
#include "translate/translate.h"
#include "translate/utf8.h"
#include "translate/width.h"
#include "ui/cp437.h"
#include "ui/help_viewer.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace kavel {

namespace {

HelpHook helpHook = nullptr;

// The field's text as characters (a code point with its marks, as UTF-8), so that editing,
// the cursor and the width all go by what the screen shows.
using Chars = std::vector<std::string>;

Chars charsOf(std::string_view text) {
  Chars out;
  for (size_t p = 0; p < text.size();) {
    const size_t end = textCharAt(text, p).end;
    out.emplace_back(text.substr(p, end - p));
    p = end;
  }
  return out;
}

int columnsOf(const std::string& c) { return textCharAt(c, 0).columns; }

struct Field {
  int column, row, width, fg, bg;
  bool translate, mask;
  Chars work;
  int cursor = 1;  // 1-based index into work
  bool insert = true;

  int len() const { return static_cast<int>(work.size()); }
  bool spaceAt(int p) const { return p > len() || work[static_cast<size_t>(p - 1)] == " "; }
  // The columns taken by the characters before index p.
  int columnsBefore(int p) const {
    int c = 0;
    for (int i = 1; i < p && i <= len(); ++i) c += columnsOf(work[static_cast<size_t>(i - 1)]);
    return c;
  }
  int usedColumns() const { return columnsBefore(len() + 1); }
  // The cursor stays inside the field: after the last character only while there is room.
  int lastCursor() const { return usedColumns() < width || len() == 0 ? len() + 1 : len(); }

  std::string joined() const {
    std::string out;
    for (const std::string& c : work) out += c;
    return out;
  }
  void draw(std::string_view text, bool fill) const {
    std::u32string shown;
    int used = 0;
    for (size_t p = 0; p < text.size();) {
      const TextChar c = textCharAt(text, p);
      if (used + c.columns > width) break;
      used += c.columns;
      if (mask) shown.push_back('*');
      else decodeUtf8(text.substr(p, c.end - p), shown);
      p = c.end;
    }
    if (mask) used = static_cast<int>(shown.size());
    shown.append(static_cast<size_t>(width - used), fill ? screenToUnicode(kFieldFill) : U' ');
    writeUnicode(column, row, fg, bg, shown);
  }
  void placeCursor() const { MoveCursor(column + columnsBefore(cursor), row); }

  // A typed character: refused when it is a control, when the translation in force cannot
  // type it (its screen byte's typing entry is 0), or when there is no room for it.
  bool type(char32_t cp) {
    if (cp < 32 || cp == 127 || (cp >= 0x80 && cp < 0xA0) || !isScalarValue(cp)) return false;
    if (translate) {
      const int b = unicodeToScreen(cp);
      if (b >= 0 && translateState.currentTranslation.typing[static_cast<size_t>(b)] == 0) return false;
    }
    std::string bytes;
    appendUtf8(cp, bytes);
    if (columnWidth(cp) == 0 && cursor > 1) {
      // A combining mark goes on the character before the cursor.
      std::string& before = work[static_cast<size_t>(cursor - 2)];
      if (textCharAt(before, 0).marks >= kMarksPerCharMax) return false;
      before += bytes;
      return true;
    }
    const int w = std::max(columnWidth(cp), 1);
    const bool replace = !insert && cursor <= len();
    const int freed = replace ? columnsOf(work[static_cast<size_t>(cursor - 1)]) : 0;
    if (usedColumns() - freed + w > width) return false;
    if (replace) work[static_cast<size_t>(cursor - 1)] = bytes;
    else work.insert(work.begin() + (cursor - 1), bytes);
    cursor = std::min(cursor + 1, lastCursor());
    return true;
  }
};

}  // namespace

std::string screenBytesOf(std::string_view text) {
  std::string out;
  for (size_t p = 0; p < text.size();) {
    const int b = unicodeToScreen(decodeUtf8At(text, p));
    out.push_back(b >= 0 ? static_cast<char>(b) : '?');
  }
  return out;
}

void setHelpHook(HelpHook hook) { helpHook = hook; }
void callHelpHook() {
  if (helpHook != nullptr) helpHook();
  else ShowHelp();
}

void LineInput(int column, int row, int width, int fg, int bg, bool translate, bool mask,
               std::string& text, uint16_t& escaped) {
  Field f{column, row, std::clamp(width, 1, kScreenColumns), fg, bg, translate, mask, {}};
  const std::string start = validUtf8(text);
  f.work = charsOf(std::string_view(start).substr(0, bytesWithinColumns(start, f.width)));
  if (f.column < 1 || f.column > kScreenColumns) f.column = 1;
  if (f.column + f.width - 1 > kScreenColumns) f.column = kScreenColumns + 1 - f.width;
  // Rows follow the screen in use, so a prompt on a 43/50-row screen keeps its place.
  if (f.row < 1 || f.row > ScreenRows()) f.row = 1;
  f.cursor = f.lastCursor();
  escaped = 0;

  // The cursor shows where typing goes; whatever the caller had is given back at the end.
  const bool cursorWasVisible = CursorVisible();
  ShowCursor();
  f.draw(f.joined(), true);
  f.placeCursor();

  bool touched = false;  // a key changed the text
  for (;;) {
    KeyEvent k = readKeyboard();
    bool edited = false;
    if (k.kind == KeyEvent::kExtended) {
      switch (k.value) {
        case kScanLeft:
          if (f.cursor > 1) --f.cursor;
          break;
        case kScanRight:
          if (f.cursor < f.lastCursor()) ++f.cursor;
          break;
        case kScanHome: f.cursor = 1; break;
        case kScanEnd: f.cursor = f.lastCursor(); break;
        case kScanCtrlLeft:
          if (f.cursor > 1) {
            int p = f.cursor;
            while (p > 1 && f.spaceAt(p)) --p;
            while (p > 1 && !f.spaceAt(p)) --p;
            f.cursor = p;
          }
          break;
        case kScanCtrlRight:
          if (f.cursor < f.lastCursor()) {
            int p = f.cursor;
            while (p < f.lastCursor() && f.spaceAt(p)) ++p;
            while (p < f.lastCursor() && !f.spaceAt(p)) ++p;
            f.cursor = p;
          }
          break;
        case kScanIns: f.insert = !f.insert; break;
        case kScanDel:
          if (f.cursor <= f.len()) {
            f.work.erase(f.work.begin() + (f.cursor - 1));
            edited = true;
          }
          break;
        case kScanCtrlF1:
          callHelpHook();
          f.draw(f.joined(), true);  // the field is drawn again after the help window
          break;
        default: break;
      }
    } else {
      const char32_t c = codePointOf(k);
      if (c == kEnter) {
        // A field left untouched gives its text back as it came, cut to the field: bytes
        // that are not UTF-8 (a caller that has not decoded them) are never replaced.
        text = touched ? f.joined() : text.substr(0, bytesWithinColumns(text, f.width));
        f.draw(f.joined(), false);
        break;
      }
      if (c == kEsc) {
        f.draw(start, false);
        escaped = 1;
        break;
      }
      if (c == kBackspace) {
        if (f.cursor > 1) {
          --f.cursor;
          f.work.erase(f.work.begin() + (f.cursor - 1));
          edited = true;
        }
      } else if (c == kCtrlBackspace) {
        f.work.clear();
        f.cursor = 1;
        edited = true;
      } else {
        edited = f.type(c);
      }
    }
    touched = touched || edited;
    if (edited) f.draw(f.joined(), true);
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
