#include "editor/deleted_lines.h"

#include "core/msgtext.h"
#include "platform/text.h"
#include "translate/text_columns.h"

namespace kavel {

DeletedLines deletedLines;

// A ring instead of moving all hundred entries on every push: a block delete of 300 lines
// pushes 300 times.
void pushDeletedLine(std::string_view t) {
  deletedLines.top = (deletedLines.top + 1) % kDeletedLinesMax;
  // Cut to 80 columns in whole characters (a line of UTF-8 takes more bytes than columns).
  deletedLines.entries[static_cast<size_t>(deletedLines.top)].assign(t.substr(0, bytesWithinColumns(t, static_cast<int>(kLineMax))));
  if (deletedLines.count < kDeletedLinesMax) ++deletedLines.count;
}

std::string popDeletedLine() {
  if (deletedLines.count == 0) return "";
  std::string t = std::move(deletedLines.entries[static_cast<size_t>(deletedLines.top)]);
  deletedLines.entries[static_cast<size_t>(deletedLines.top)].clear();
  deletedLines.top = (deletedLines.top + kDeletedLinesMax - 1) % kDeletedLinesMax;
  --deletedLines.count;
  return t;
}

void clearDeletedLines() { deletedLines = DeletedLines{}; }

}  // namespace kavel
