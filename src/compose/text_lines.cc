#include "compose/text_lines.h"

#include <utility>

#include "core/msgtext.h"

namespace kavel {

void bufferInsertLine(int n, int& count) {
  if (n < 1 || n > kMaxLines) return;
  for (int k = kMaxLines; k > n; --k) {
    msgLines.lines[k] = std::move(msgLines.lines[k - 1]);
    msgLines.lineFlags[k] = msgLines.lineFlags[k - 1];
  }
  msgLines.lines[n].clear();
  msgLines.lineFlags[n] = kHardBreak;
  if (count < kLoadLineLimit) ++count;
}

void bufferDeleteLine(int n) {
  if (n < 1 || n > kMaxLines) return;
  for (int k = n; k < kMaxLines; ++k) {
    msgLines.lines[k] = std::move(msgLines.lines[k + 1]);
    msgLines.lineFlags[k] = msgLines.lineFlags[k + 1];
  }
  msgLines.lines[kMaxLines].clear();
  msgLines.lineFlags[kMaxLines] = kHardBreak;
}

}  // namespace kavel
