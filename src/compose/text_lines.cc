#include "compose/text_lines.h"

#include <utility>

#include "core/msgtext.h"

namespace kavel {

void bufferInsertLine(MsgLines& t, int n, int& count) {
  if (n < 1 || n > kMaxLines) return;
  for (int k = kMaxLines; k > n; --k) {
    t.lines[k] = std::move(t.lines[k - 1]);
    t.lineFlags[k] = t.lineFlags[k - 1];
  }
  t.lines[n].clear();
  t.lineFlags[n] = kHardBreak;
  if (count < kLoadLineLimit) ++count;
}

void bufferDeleteLine(MsgLines& t, int n) {
  if (n < 1 || n > kMaxLines) return;
  for (int k = n; k < kMaxLines; ++k) {
    t.lines[k] = std::move(t.lines[k + 1]);
    t.lineFlags[k] = t.lineFlags[k + 1];
  }
  t.lines[kMaxLines].clear();
  t.lineFlags[kMaxLines] = kHardBreak;
}

}  // namespace kavel
