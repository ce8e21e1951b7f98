#include "compose/whole_text.h"

#include <string_view>
#include <vector>

#include "compose/quote.h"
#include "core/msgtext.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"

namespace kavel {

namespace {

constexpr char kSoftBreakByte = '\x8D';

// The stored lines of a body's rest as the reader takes them apart: CR ends a line (LF too in
// a body without CR); 0x8D followed by LF is a soft line end where the reader takes it as one
// (softBreakAfter) and both go (the line goes on), any other 0x8D is a character; NUL and the LF of CR LF vanish. Without control and trailer
// lines (unless keepControl) and without empty lines at the end.
std::vector<std::string> restLines(std::string_view rest, bool lfEndsLines, bool keepControl) {
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == kSoftBreakByte && i + 1 < rest.size() && rest[i + 1] == '\n' &&
        softBreakAfter(i > 0 ? rest[i - 1] : '\0', lfEndsLines)) {
      ++i;
    } else if (c == '\r' || (lfEndsLines && c == '\n')) {
      lines.push_back(std::move(current));
      current.clear();
    } else if (c != '\0' && c != '\n') {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(std::move(current));
  std::vector<std::string> kept;
  for (std::string& l : lines)
    if (keepControl || !isControlOrTrailerLine(l)) kept.push_back(std::move(l));
  while (!kept.empty() && kept.back().empty()) kept.pop_back();
  return kept;
}

int nonEmptyLines(const MsgLines& t) {
  int n = 0;
  for (int i = 1; i <= kMaxLines; ++i)
    if (!t.lines[i].empty()) ++n;
  return n;
}

}  // namespace

int prepareWholeText(Message& m, AreaPos area, uint16_t number, std::string& tail,
                     bool keepControlLines) {
  tail.clear();
  MsgLines& t = m.text;
  const BodyReadStop stop = m.stop;
  if (stop.area != area || stop.number != number) return kDosDiskReadError;
  std::string rest;
  if (stop.cut) {
    if (int rc = readMessageRest(stop, rest); rc != 0) return rc;
    // The stored line the reader stopped in comes whole from the file instead.
    for (int i = stop.keepLines + 1; i <= kMaxLines; ++i) {
      t.lines[i].clear();
      t.lineFlags[i] = kHardBreak;
    }
  }
  const int before = nonEmptyLines(t);
  if (!keepControlLines) StripControlLines(t);
  if (!stop.cut) return 0;
  std::vector<std::string> lines = restLines(rest, stop.lfEndsLines, keepControlLines);
  if (lines.empty()) return 0;
  // Empty lines at the end of the part held are no end of the text here: they stay.
  const int keptEnd = stop.keepLines - (before - nonEmptyLines(t));
  for (int i = lastLine(t); i < keptEnd; ++i) tail += "\r\n";
  for (const std::string& l : lines) tail += l + "\r\n";
  return 0;
}

}  // namespace kavel
