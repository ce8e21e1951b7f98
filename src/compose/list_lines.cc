#include "compose/list_lines.h"

#include "core/msgtext.h"
#include "platform/text.h"

namespace kavel {

bool isListLine(std::string_view line, std::string_view key) {
  return upperCase(line.substr(0, key.size())) == key;
}

std::string listLineText(const MsgLines& t, int i, std::string_view key, int* lines) {
  std::string text = t.lines[i].substr(key.size());
  int n = 1;
  for (int k = i; k < kMaxLines && t.lineFlags[k] == kSoftBreak; ++k, ++n) {
    text += t.lines[k + 1];
  }
  if (lines != nullptr) *lines = n;
  return text;
}

std::vector<std::string> listEntries(std::string_view text) {
  std::vector<std::string> entries;
  size_t at = 0;
  for (;;) {
    size_t comma = text.find(',', at);
    std::string_view piece = text.substr(at, comma == std::string_view::npos ? comma : comma - at);
    std::string entry = trimBlanks(cutTo(piece, kListEntryMax));
    if (!entry.empty()) entries.push_back(std::move(entry));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return entries;
}

}  // namespace kavel
