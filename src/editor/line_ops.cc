#include "editor/line_ops.h"

#include <algorithm>
#include <utility>

#include "editor/deleted_lines.h"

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
  return static_cast<int>(t.lines[static_cast<size_t>(k)].size());
}

bool wordStartsAt(const std::string& line, int p) {
  if (p < 2 || p > static_cast<int>(line.size())) return false;
  return line[static_cast<size_t>(p - 1)] != ' ' && line[static_cast<size_t>(p - 2)] == ' ';
}

int lastWordStart(const std::string& line, int limit) {
  for (int p = std::min(limit, static_cast<int>(line.size())); p >= 2; --p)
    if (wordStartsAt(line, p)) return p;
  return 0;
}

int firstWordStart(const std::string& line, int from) {
  for (int p = std::max(from, 2); p <= static_cast<int>(line.size()); ++p)
    if (wordStartsAt(line, p)) return p;
  return 0;
}

}  // namespace kavel
