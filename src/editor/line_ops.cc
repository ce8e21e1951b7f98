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

// Calls f(column, start byte, char) for each character of the line, with whether the one
// before it is a blank; stops when f gives true.
template <typename F>
void forEachChar(const std::string& line, F f) {
  int column = 1;
  bool blankBefore = false;
  for (size_t p = 0; p < line.size();) {
    const TextChar c = textCharAt(line, p);
    const bool blank = c.end == p + 1 && line[p] == ' ';
    if (f(column, blank, blankBefore)) return;
    blankBefore = blank;
    column += c.columns;
    p = c.end;
  }
}

}  // namespace

bool wordStartsAt(const std::string& line, int p) {
  bool starts = false;
  forEachChar(line, [&](int column, bool blank, bool blankBefore) {
    if (column < p) return false;
    starts = column == p && p >= 2 && !blank && blankBefore;
    return true;
  });
  return starts;
}

int lastWordStart(const std::string& line, int limit) {
  int found = 0;
  forEachChar(line, [&](int column, bool blank, bool blankBefore) {
    if (column > limit) return true;
    if (column >= 2 && !blank && blankBefore) found = column;
    return false;
  });
  return found;
}

int firstWordStart(const std::string& line, int from) {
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

int charColumns(const std::string& line, int column) {
  return textCharAt(line, byteOfColumn(line, column)).columns;
}

}  // namespace kavel
