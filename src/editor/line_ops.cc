#include "editor/line_ops.h"

#include <algorithm>
#include <utility>

#include "editor/deleted_lines.h"
#include "translate/text_columns.h"

namespace kavel {

void openLineAfter(MsgLines& t, EditorState& s, int k) {
  if (k < 0 || k >= kMaxLines) return;
  if (!t.lines[kMaxLines].empty()) s.refusal = kTextFullNotice;  // line 300 would be lost
  for (int i = kMaxLines; i > k + 1; --i) {
    t.lines[static_cast<size_t>(i)] = std::move(t.lines[static_cast<size_t>(i - 1)]);
    t.lineFlags[static_cast<size_t>(i)] = t.lineFlags[static_cast<size_t>(i - 1)];
  }
  t.lines[static_cast<size_t>(k + 1)].clear();
  t.lineFlags[static_cast<size_t>(k + 1)] = kHardBreak;
  // The second test sees the first's result, as the marks always moved.
  if (k <= s.blockBegin && s.blockBegin <= s.blockEnd) ++s.blockBegin;
  if (k <= s.blockEnd && s.blockBegin <= s.blockEnd) s.blockEnd = std::min(s.blockEnd + 1, kMaxLines);
}

void deleteLine(MsgLines& t, EditorState& s, int k) {
  if (k < 1 || k > kMaxLines) return;
  pushDeletedLine(t.lines[static_cast<size_t>(k)]);
  for (int i = k; i < kMaxLines; ++i) {
    t.lines[static_cast<size_t>(i)] = std::move(t.lines[static_cast<size_t>(i + 1)]);
    t.lineFlags[static_cast<size_t>(i)] = t.lineFlags[static_cast<size_t>(i + 1)];
  }
  t.lines[kMaxLines].clear();
  t.lineFlags[kMaxLines] = kHardBreak;
  // Line 0 does not exist: a block that began on line 1 still begins there.
  if (k <= s.blockBegin && s.blockBegin <= s.blockEnd) s.blockBegin = std::max(s.blockBegin - 1, 1);
  if (k <= s.blockEnd && s.blockBegin <= s.blockEnd) --s.blockEnd;
}

int lastLineOf(const MsgLines& t) {
  for (int i = kMaxLines; i >= 1; --i)
    if (!t.lines[static_cast<size_t>(i)].empty()) return i;
  return 0;
}

int lineLength(const MsgLines& t, int k) {
  if (k < 1 || k > kMaxLines) return 0;
  return textColumns(t.lines[static_cast<size_t>(k)]);
}

namespace {

// Calls f(column, blank, blank before) for each character of the line; stops when f gives
// true.
template <typename F>
void forEachChar(const std::string& line, F f) {
  int column = 1;
  bool blankBefore = false;
  for (CharWalk c(line); !c.done(); c.advance()) {
    const bool blank = c.is(' ');
    if (f(column, blank, blankBefore)) return;
    blankBefore = blank;
    column += c.columns();
  }
}

// An ASCII line has a character a byte and a column a byte: the words are found on its bytes.
bool asciiWordStartsAt(const std::string& line, int p) {
  if (p < 2 || p > static_cast<int>(line.size())) return false;
  return line[static_cast<size_t>(p - 1)] != ' ' && line[static_cast<size_t>(p - 2)] == ' ';
}

bool isAscii(const std::string& line) { return asciiPrefix(line) == line.size(); }

}  // namespace

bool wordStartsAt(const std::string& line, int p) {
  if (isAscii(line)) return asciiWordStartsAt(line, p);
  bool starts = false;
  forEachChar(line, [&](int column, bool blank, bool blankBefore) {
    if (column < p) return false;
    starts = column == p && p >= 2 && !blank && blankBefore;
    return true;
  });
  return starts;
}

int lastWordStart(const std::string& line, int limit) {
  if (isAscii(line)) {
    for (int p = std::min(limit, static_cast<int>(line.size())); p >= 2; --p)
      if (asciiWordStartsAt(line, p)) return p;
    return 0;
  }
  int found = 0;
  forEachChar(line, [&](int column, bool blank, bool blankBefore) {
    if (column > limit) return true;
    if (column >= 2 && !blank && blankBefore) found = column;
    return false;
  });
  return found;
}

int firstWordStart(const std::string& line, int from) {
  if (isAscii(line)) {
    for (int p = std::max(from, 2); p <= static_cast<int>(line.size()); ++p)
      if (asciiWordStartsAt(line, p)) return p;
    return 0;
  }
  int found = 0;
  forEachChar(line, [&](int column, bool blank, bool blankBefore) {
    if (column >= from && column >= 2 && !blank && blankBefore) {
      found = column;
      return true;
    }
    return false;
  });
  return found;
}

LineScan scanLine(const std::string& line, int limit) {
  LineScan scan;
  if (isAscii(line)) {
    scan.columns = static_cast<int>(line.size());
    scan.wordStart = lastWordStart(line, limit);
    scan.wordStartByte = scan.wordStart > 0 ? static_cast<size_t>(scan.wordStart - 1) : 0;
    return scan;
  }
  int column = 1;
  bool blankBefore = false;
  for (CharWalk c(line); !c.done(); c.advance()) {
    const bool blank = c.is(' ');
    if (column <= limit && column >= 2 && !blank && blankBefore) {
      scan.wordStart = column;
      scan.wordStartByte = c.start();
    }
    blankBefore = blank;
    column += c.columns();
  }
  scan.columns = column - 1;
  return scan;
}

int charColumns(const std::string& line, int column) {
  return textCharAt(line, byteOfColumn(line, column)).columns;
}

}  // namespace kavel
