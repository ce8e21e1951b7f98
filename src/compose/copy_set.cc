#include "compose/copy_set.h"

#include <optional>
#include <string_view>

#include "msgbase/area_settings.h"
#include "translate/charset_kludge.h"
#include "translate/charsets.h"
#include "translate/utf8.h"

namespace kavel {

namespace {

// The first character of a UTF-8 text that a set cannot hold; lines counted from firstLine.
Unencodable firstUnencodableIn(std::string_view utf8, Charset cs, int firstLine) {
  Unencodable u;
  if (cs.isUtf8()) return u;
  int line = firstLine;
  size_t column = 1;
  for (size_t at = 0; at < utf8.size();) {
    const char32_t cp = decodeUtf8At(utf8, at);
    if (cp == '\r') {
      ++line;
      column = 1;
    } else if (cp >= 0x80 && !encodeChar(cp, cs)) {
      return Unencodable{true, line, column, cp};
    } else if (cp != '\n') {
      ++column;
    }
  }
  return u;
}

// The notes of a copy, one a line, as firstUnencodableIn reads them.
std::string joinedNotes(const Message& copy) {
  std::string all;
  for (const std::string& n : copy.notes) all += n + '\r';
  return all;
}

}  // namespace

std::vector<std::string> charsetLinesOf(const MsgLines& t) {
  std::vector<std::string> lines;
  const int last = lastLine(t);
  for (int i = 1; i <= last; ++i)
    if (isCharsetKludge(t.lines[static_cast<size_t>(i)])) lines.push_back(t.lines[static_cast<size_t>(i)]);
  return lines;
}

TextSet targetSet(AreaPos target, const TextSet& from) {
  if (from.bytes) return from;
  const std::optional<Charset> cs = areaCharsetSet(target);
  return cs ? TextSet{false, *cs} : from;
}

bool encodeCopy(Message& copy, std::string& tail, int restLine, const TextSet& from, TextSet& to,
                AreaPos target, bool& same) {
  const Unencodable inNotes = firstUnencodableIn(joinedNotes(copy), to.set, 0);
  same = to == from && !inNotes.found && !findUnencodable(copy.header, MsgLines{}, to).found;
  if (same) {
    encodeHeader(copy.header, to);
    for (std::string& n : copy.notes) n = fromUtf8(n, to);
    return true;
  }
  decodeText(copy.text, from);
  std::string rest = toUtf8(tail, from);
  bool replace = false;
  // The notes and the rest of a long body are never in the editor: a character there is asked
  // about as one of the text would be, before anything is encoded.
  const Unencodable inRest =
      inNotes.found ? inNotes : firstUnencodableIn(rest, to.set, restLine);
  if (inRest.found && !findUnencodable(copy.header, copy.text, to).found) {
    SetChoice choice = configuredSetChoice(target);
    if (choice == SetChoice::kAsk) choice = askSetChoice(inRest, to);
    if (choice == SetChoice::kEdit) return false;
    if (choice == SetChoice::kUtf8) to.set = Charset::utf8();
    replace = choice == SetChoice::kReplace;
  }
  if (!encodeDraft(copy, to, target)) return false;
  // What encodeDraft does not cover: replaced by the nearest characters once the set is
  // settled (a character the set cannot hold was asked about above or by encodeDraft).
  auto encoded = [&](const std::string& utf8) {
    return to.set.isUtf8() || !(replace || inRest.found) ? fromUtf8(utf8, to)
                                                         : encodeNearest(decodeUtf8(utf8), to.set).bytes;
  };
  for (std::string& n : copy.notes) n = encoded(n);
  tail = encoded(rest);
  return true;
}

}  // namespace kavel
