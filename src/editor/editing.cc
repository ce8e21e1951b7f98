#include "editor/editing.h"

#include <algorithm>

#include "editor/deleted_lines.h"
#include "editor/line_ops.h"
#include "editor/wrap.h"
#include "platform/text.h"
#include "translate/letter_case.h"
#include "translate/text_columns.h"
#include "translate/utf8.h"
#include "translate/width.h"

namespace kavel {

namespace {

static_assert(kMarksPerCharMax == 8, "kMarksFullNotice names the number");

constexpr int kTabStops[] = {9, 17, 25, 33, 41, 49, 57, 65, 74};
constexpr int kTabShortLine = 70;   // insert-mode Tab works on lines shorter than this
constexpr int kOverwriteTab = 8;

std::string& lineAt(MsgLines& t, int k) { return t.lines[static_cast<size_t>(k)]; }
std::string& current(MsgLines& t, const EditorState& s) { return lineAt(t, s.line); }
// Lines hold UTF-8; lengths and positions are columns as the screen shows them.
int len(const std::string& l) { return textColumns(l); }
size_t at(const std::string& l, int column) { return byteOfColumn(l, column); }
int maxTop(const EditorState& s) { return kMaxLines + 1 - s.rows; }

// Leading blanks followed by other text; 0 for a line without both.
int indentationOf(const std::string& l) {
  size_t n = l.find_first_not_of(' ');
  return n == std::string::npos ? 0 : static_cast<int>(n);
}

}  // namespace

int nextTabStop(int c) {
  for (int stop : kTabStops)
    if (stop > c) return stop;
  return 0;
}

// The classic editor scrolls only while the line the command left is below 300 (or above 1); with top
// held within 1..301 - rows the same follows from the bounds alone, so they are all it needs.
bool settleWindow(EditorState& s, const MsgLines& t) {
  const int oldTop = s.top;
  if (s.windowRow > s.rows) {
    s.top += s.windowRow - s.rows;
    s.windowRow = s.rows;
  }
  if (s.windowRow < 1) {
    s.top += s.windowRow - 1;
    s.windowRow = 1;
  }
  s.top = std::clamp(s.top, 1, maxTop(s));
  s.line = s.top + s.windowRow - 1;
  const std::string& line = t.lines[static_cast<size_t>(s.line)];
  s.column = std::clamp(std::min(s.column, len(line) + 1), 1, kMaxCursorColumn);
  // On the first column of a character, never inside a wide one.
  s.column = characterColumn(line, s.column);
  return s.top != oldTop;
}

std::string brokenInvariant(const EditorState& s, const MsgLines& t, int screenRows) {
  if (!t.lines[0].empty()) return "line 0 written";
  for (int k = 1; k <= kMaxLines; ++k) {
    const std::string& line = t.lines[static_cast<size_t>(k)];
    if (!isValidUtf8(line)) return "line " + std::to_string(k) + " not UTF-8";
    if (len(line) > static_cast<int>(kLineMax)) return "line " + std::to_string(k) + " longer than 80 columns";
  }
  if (s.rows != screenRows - kFirstEditRow) return "window rows " + std::to_string(s.rows);
  if (s.top < 1 || s.top > maxTop(s)) return "top " + std::to_string(s.top);
  if (s.windowRow < 1 || s.windowRow > s.rows) return "window row " + std::to_string(s.windowRow);
  if (s.line != s.top + s.windowRow - 1) return "line " + std::to_string(s.line) + " off its row";
  if (s.column < 1 || s.column > std::min(kMaxCursorColumn, lineLength(t, s.line) + 1))
    return "column " + std::to_string(s.column);
  if (characterColumn(t.lines[static_cast<size_t>(s.line)], s.column) != s.column)
    return "column " + std::to_string(s.column) + " inside a character";
  if (s.blockBegin < 1 || s.blockBegin > kMaxLines + 1) return "block begin " + std::to_string(s.blockBegin);
  if (s.blockEnd < 0 || s.blockEnd > kMaxLines) return "block end " + std::to_string(s.blockEnd);
  if (s.pendingKeys.size() > kPendingKeysMax) return "PendingKeys over 255";
  return "";
}

// ---- Moving ----

Redraw moveLeft(MsgLines& t, EditorState& s) {
  if (s.column == 1 && s.line > 1) {
    --s.windowRow;
    s.column = lineLength(t, s.line - 1) + 1;
  } else {
    s.column = characterColumn(current(t, s), s.column - 1);
  }
  return Redraw::kNothing;
}

Redraw moveRight(MsgLines& t, EditorState& s) {
  if (s.column > lineLength(t, s.line) && s.line < kMaxLines) {
    ++s.windowRow;
    s.column = 1;
  } else {
    s.column += std::max(charColumns(current(t, s), s.column), 1);
  }
  return Redraw::kNothing;
}

Redraw moveRows(EditorState& s, int rows) {
  s.windowRow += rows;
  return Redraw::kNothing;
}

Redraw wordLeft(MsgLines& t, EditorState& s) {
  if (s.column > 1) {
    int q = lastWordStart(current(t, s), s.column - 1);
    s.column = q > 0 ? q : 1;
  } else if (s.line > 1) {
    const std::string& prev = lineAt(t, s.line - 1);
    int q = lastWordStart(prev, len(prev) - 1);
    --s.windowRow;
    s.column = q > 0 ? q : 1;
  }
  return Redraw::kNothing;
}

Redraw wordRight(MsgLines& t, EditorState& s) {
  const std::string& line = current(t, s);
  if (s.column < len(line)) {
    // From the column after the next character on.
    int q = firstWordStart(line, s.column + charColumns(line, s.column) + 1);
    s.column = q > 0 ? q : len(line) + 1;
  } else if (s.line < kMaxLines) {
    // Searched from position 2 on, so a word that starts the next line is passed over.
    const std::string& next = lineAt(t, s.line + 1);
    int q = firstWordStart(next, 3);
    ++s.windowRow;
    s.column = q > 0 ? q : len(next) + 1;
  }
  return Redraw::kNothing;
}

Redraw lineStart(EditorState& s) {
  s.column = 1;
  return Redraw::kNothing;
}

Redraw lineEnd(MsgLines& t, EditorState& s) {
  s.column = lineLength(t, s.line) + 1;
  return Redraw::kNothing;
}

Redraw windowTop(EditorState& s) {
  s.column = 1;
  s.windowRow = 1;
  return Redraw::kNothing;
}

Redraw windowBottom(EditorState& s) {
  s.column = 1;
  s.windowRow = s.rows;
  return Redraw::kNothing;
}

Redraw rowFifteen(EditorState& s) {
  s.column = 1;
  s.windowRow = kFixedRow;
  return Redraw::kNothing;
}

Redraw textTop(EditorState& s) {
  s.top = 1;
  s.windowRow = 1;
  s.column = 1;
  return Redraw::kWindow;
}

Redraw textEnd(MsgLines& t, EditorState& s) {
  int last = std::max(lastLineOf(t), 1);
  s.windowRow = std::min(s.rows, last);
  s.top = last - s.windowRow + 1;
  s.column = 1;
  return Redraw::kWindow;
}

Redraw textEndRowFifteen(MsgLines& t, EditorState& s) {
  int last = std::max(lastLineOf(t), 1);
  s.windowRow = std::min(kFixedRow, last);
  s.top = last - s.windowRow + 1;
  if (s.top > maxTop(s)) {
    s.top = maxTop(s);
    s.windowRow = last - s.top + 1;
  }
  s.column = 1;
  return Redraw::kWindow;
}

Redraw scrollDown(EditorState& s) {
  if (s.top <= 1) return Redraw::kNothing;
  --s.top;
  s.windowRow = std::min(s.windowRow + 1, kFixedRow);
  return Redraw::kWindow;
}

Redraw scrollUp(EditorState& s) {
  if (s.top + s.rows - 1 >= kMaxLines) return Redraw::kNothing;
  ++s.top;
  s.windowRow = std::max(s.windowRow - 1, 1);
  return Redraw::kWindow;
}

// ---- Typing ----

// After an edit inside the current line: a soft-ended line that lost the blank at its end has
// its last word carried on (see carryJoinedWord), which redraws the window.
static Redraw afterLineEdit(MsgLines& t, EditorState& s) {
  return carryJoinedWord(t, s, s.line) ? Redraw::kWindow : Redraw::kLine;
}

Redraw typeCharacter(MsgLines& t, EditorState& s, char32_t c) {
  if (!isScalarValue(c)) c = kReplacementChar;
  std::string& line = current(t, s);
  const int n = len(line);
  const size_t here = at(line, s.column);
  std::string bytes;
  appendUtf8(c, bytes);
  if (columnWidth(c) == 0 && s.column > 1) {
    // A combining mark goes on the character before the cursor, in either mode.
    const size_t before = previousCharStart(line, here);
    if (textCharAt(line, before).marks >= kMarksPerCharMax) {
      s.refusal = kMarksFullNotice;
      return Redraw::kNothing;
    }
    line.insert(here, bytes);
    return Redraw::kLine;
  }
  const int w = std::max(columnWidth(c), 1);
  const bool overwrite = !s.insertMode && s.column <= n;
  const size_t replaced = overwrite ? textCharAt(line, here).end - here : 0;
  const int grown = n + w - (overwrite ? textCharAt(line, here).columns : 0);
  if (grown > static_cast<int>(kLineMax)) return Redraw::kNothing;
  // Line 300 has no line after it to wrap into: the character is refused instead of pushing
  // text out of the buffer.
  if (s.line >= kMaxLines && grown > kWrapWidth && grown > n) {
    s.refusal = kTextFullNotice;
    return Redraw::kNothing;
  }
  line.replace(here, replaced, bytes);
  s.column += w;
  if (len(line) > kWrapWidth && s.line < kMaxLines) {
    wrapLine(t, s, s.line);
    return Redraw::kWindow;
  }
  return afterLineEdit(t, s);
}

// The classic editor cuts a line that Tab made longer than 77 back to 77, which loses the text at its
// end; here the line wraps as typing would, and overwrite mode pads only up to 77.
Redraw tab(MsgLines& t, EditorState& s) {
  std::string& line = current(t, s);
  const int n = len(line);
  if (s.insertMode) {
    if (n >= kTabShortLine) return Redraw::kNothing;
    int stop = nextTabStop(s.column);
    if (stop == 0) return Redraw::kNothing;
    int blanks = stop - s.column;
    if (s.line >= kMaxLines && n + blanks > kWrapWidth) {
      s.refusal = kTextFullNotice;
      return Redraw::kNothing;
    }
    line.insert(at(line, s.column), static_cast<size_t>(blanks), ' ');
    s.column = stop;
    if (len(line) > kWrapWidth) {
      wrapLine(t, s, s.line);
      return Redraw::kWindow;
    }
    return Redraw::kLine;
  }
  s.column += kOverwriteTab;
  int padTo = std::min(s.column - 1, kWrapWidth);
  if (padTo > n) {
    line.append(static_cast<size_t>(padTo - n), ' ');
    return Redraw::kLine;
  }
  return Redraw::kNothing;
}

// Enter on line 300 is refused: there is no line to put the tail in.
Redraw splitLine(MsgLines& t, EditorState& s) {
  const int k = s.line;
  if (k >= kMaxLines) {
    s.refusal = kTextFullNotice;
    return Redraw::kNothing;
  }
  std::string& line = lineAt(t, k);
  std::string tail;
  if (s.column <= len(line)) {
    tail = line.substr(at(line, s.column));
    line.resize(at(line, s.column));
  }
  const uint8_t oldFlag = t.lineFlags[static_cast<size_t>(k)];
  openLineAfter(t, s, k);
  t.lineFlags[static_cast<size_t>(k)] = kHardBreak;
  t.lineFlags[static_cast<size_t>(k + 1)] = oldFlag;
  int indent = s.indentMode ? indentationOf(lineAt(t, k)) : 0;
  lineAt(t, k + 1) = std::string(static_cast<size_t>(indent), ' ') + tail;
  ++s.windowRow;
  s.column = indent + 1;
  return Redraw::kWindow;
}

// ---- Deleting ----

Redraw deleteCharacter(MsgLines& t, EditorState& s) {
  std::string& line = current(t, s);
  if (s.column <= len(line)) {
    // The character with its marks.
    const size_t from = at(line, s.column);
    line.erase(from, textCharAt(line, from).end - from);
    return afterLineEdit(t, s);
  }
  return joinNextLine(t, s, s.line, kWrapWidth) ? Redraw::kWindow : Redraw::kNothing;
}

Redraw deleteLeft(MsgLines& t, EditorState& s) {
  if (s.column > 1) {
    std::string& line = current(t, s);
    const size_t here = at(line, s.column), from = previousCharStart(line, here);
    line.erase(from, here - from);
    s.column = columnOfByte(line, from);
    return afterLineEdit(t, s);
  }
  if (s.windowRow <= 1) return Redraw::kNothing;
  const int prev = s.line - 1;
  --s.windowRow;
  s.column = std::min(lineLength(t, prev) + 1, kMaxCursorColumn);
  joinNextLine(t, s, prev, kMaxCursorColumn);
  return Redraw::kWindow;
}

Redraw deleteWordRight(MsgLines& t, EditorState& s) {
  std::string& line = current(t, s);
  if (s.column > len(line)) return Redraw::kNothing;
  int q = firstWordStart(line, s.column + 1);
  const size_t from = at(line, s.column), to = q > 0 ? at(line, q) : line.size();
  line.erase(from, to - from);
  return afterLineEdit(t, s);
}

// With the cursor after the last character the scan starts on no character at all, which
// counts as a blank: the word before it goes.
Redraw deleteWordLeft(MsgLines& t, EditorState& s) {
  std::string& line = current(t, s);
  if (s.column <= 1) return Redraw::kNothing;
  int p = lastWordStart(line, s.column);
  int from = p > 0 ? p - 1 : 1;  // the blank before the word, or the line's start
  const size_t first = at(line, from);
  line.erase(first, at(line, s.column) - first);
  s.column = from;
  return afterLineEdit(t, s);
}

Redraw deleteToLineStart(MsgLines& t, EditorState& s) {
  std::string& line = current(t, s);
  line.erase(0, at(line, std::min(s.column, len(line)) + 1));
  s.column = 1;
  return Redraw::kLine;
}

Redraw deleteToLineEnd(MsgLines& t, EditorState& s) {
  std::string& line = current(t, s);
  if (s.column > len(line)) return Redraw::kNothing;
  line.resize(at(line, s.column));
  return afterLineEdit(t, s);
}

Redraw deleteCurrentLine(MsgLines& t, EditorState& s) {
  deleteLine(t, s, s.line);
  return Redraw::kWindow;
}

Redraw deleteLineAbove(MsgLines& t, EditorState& s) {
  if (s.line <= 1) return Redraw::kNothing;
  deleteLine(t, s, s.line - 1);
  --s.windowRow;  // the cursor stays on its text
  return Redraw::kWindow;
}

Redraw insertEmptyLine(MsgLines& t, EditorState& s) {
  openLineAfter(t, s, s.line - 1);
  return Redraw::kWindow;
}

Redraw restoreDeletedLine(MsgLines& t, EditorState& s) {
  if (deletedLines.count == 0) return Redraw::kNothing;
  openLineAfter(t, s, s.line - 1);
  current(t, s) = popDeletedLine();
  return Redraw::kWindow;
}

// ---- Toggles ----

Redraw toggleCase(MsgLines& t, EditorState& s) {
  std::string& line = current(t, s);
  const int n = len(line);
  if (s.column > n) return Redraw::kNothing;
  // Up to the blank that ends this word (the first blank after the cursor that a word
  // follows); in the line's last word up to, not including, its last character.
  const size_t from = at(line, s.column);
  size_t to = previousCharStart(line, line.size());
  for (size_t p = textCharAt(line, from).end; p < line.size();) {
    const size_t next = textCharAt(line, p).end;
    if (line[p] == ' ' && next == p + 1 && next < line.size() && line[next] != ' ') {
      to = p;
      break;
    }
    p = next;
  }
  if (to <= from) return Redraw::kNothing;
  std::u32string part = decodeUtf8(std::string_view(line).substr(from, to - from));
  const bool hasUpper = std::any_of(part.begin(), part.end(), isUpperChar);
  const bool hasLower = std::any_of(part.begin(), part.end(), isLowerChar);
  if (!hasLower) part = toLowerText(part);
  else if (!hasUpper) part = capitalizeWordsText(part);
  else part = toUpperText(part);
  std::string changed = line.substr(0, from) + encodeUtf8(part) + line.substr(to);
  // A letter whose other case is wider on the screen would push the line past 80.
  if (len(changed) > static_cast<int>(kLineMax)) return Redraw::kNothing;
  line = std::move(changed);
  return Redraw::kLine;
}

std::string initialsMarker(std::string_view toName) {
  std::string marker;
  // The first character of each of the first two words, whole (with its marks).
  for (size_t n : {1, 2}) {
    const std::string_view word = wordAt(toName, n);
    if (!word.empty()) marker += word.substr(0, textCharAt(word, 0).end);
  }
  return marker + "> ";
}

// A line that the exchange would push past 80 columns is left as it is.
Redraw toggleQuoteKind(MsgLines& t, std::string_view toName) {
  static constexpr std::string_view kPlainQuote = " > ";
  const std::string marker = initialsMarker(toName);
  bool changed = false;
  for (int k = 1; k <= kMaxLines; ++k) {
    std::string& line = lineAt(t, k);
    const int columns = len(line), plain = len(std::string(kPlainQuote)), mine = len(marker);
    if (line.starts_with(kPlainQuote)) {
      if (columns - plain + mine > static_cast<int>(kLineMax)) continue;
      line.replace(0, kPlainQuote.size(), marker);
      changed = true;
    } else if (line.starts_with(marker)) {
      if (columns - mine + plain > static_cast<int>(kLineMax)) continue;
      line.replace(0, marker.size(), kPlainQuote);
      changed = true;
    }
  }
  return changed ? Redraw::kWindow : Redraw::kNothing;
}

}  // namespace kavel
