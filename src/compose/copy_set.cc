#include "compose/copy_set.h"

#include <optional>
#include <string_view>

#include "msgbase/area_settings.h"
#include "translate/charset_kludge.h"
#include "translate/charsets.h"
#include "translate/utf8.h"

namespace kavel {

namespace {

// The first character of UTF-8 lines (each ended by CR, LF ignored) that the set cannot hold,
// its line counted from firstLine (0: the notes, which the question names as the header's).
Unencodable firstUnencodableIn(std::string_view utf8, const TextSet& ts, int firstLine) {
  Unencodable u = findUnencodable(utf8, ts);
  if (u.found) u.line = firstLine == 0 ? 0 : u.line + firstLine - 1;
  return u;
}

// UTF-8 lines (ended by CR LF, the last maybe not) encoded into a set as the save encodes a
// text, a buffer of lines at a time, with the same line ends; what was replaced goes to
// changes, its lines counted from firstLine (0: the header's notes).
std::string encodedLines(std::string_view utf8, const TextSet& ts, int firstLine,
                         std::vector<TextChange>& changes) {
  std::string out;
  MsgLines chunk;
  int held = 0;
  auto flush = [&](bool last) {
    for (TextChange& c : encodeText(chunk, ts)) {
      c.line = firstLine == 0 ? 0 : c.line + firstLine - 1;
      changes.push_back(std::move(c));
    }
    if (firstLine != 0) firstLine += held;
    for (int i = 1; i <= held; ++i) {
      out += chunk.lines[static_cast<size_t>(i)];
      if (i < held || !last) out += "\r\n";
    }
    held = 0;
    clearMsgLines(chunk);
  };
  size_t start = 0;
  while (start <= utf8.size()) {
    size_t end = utf8.find("\r\n", start);
    const bool last = end == std::string_view::npos;
    if (last) end = utf8.size();
    if (last && start == end) break;  // the text ended with its line end
    chunk.lines[static_cast<size_t>(++held)] = std::string(utf8.substr(start, end - start));
    if (held == kMaxLines || last) flush(last);
    if (last) return out;
    start = end + 2;
  }
  if (held > 0) flush(false);
  return out;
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
                AreaPos target, bool& same, const OriginalFields* original) {
  MsgHeader& h = copy.header;
  // A field the user left as it was keeps its stored bytes in the original's set: a trip
  // through UTF-8 could change them (a byte the set leaves undefined, a blank of a table).
  auto kept = [&](std::string MsgHeader::*field) {
    return original != nullptr && h.*field == original->shown.*field;
  };
  MsgHeader typed = h;
  for (std::string MsgHeader::*field : {&MsgHeader::fromName, &MsgHeader::toName, &MsgHeader::subject})
    if (kept(field)) (typed.*field).clear();
  const Unencodable inNotes = firstUnencodableIn(joinedNotes(copy), to, 0);
  same = to == from && !inNotes.found && !findUnencodable(typed, MsgLines{}, to).found;
  if (same) {
    for (std::string MsgHeader::*field : {&MsgHeader::fromName, &MsgHeader::toName, &MsgHeader::subject}) {
      const size_t max = field == &MsgHeader::subject ? kSubjectMax : kNameMax;
      h.*field = kept(field) ? original->stored.*field : encodeField(h.*field, to, max);
    }
    for (std::string& n : copy.notes) n = fromUtf8(n, to);
    return true;
  }
  decodeText(copy.text, from);
  std::string rest = toUtf8(tail, from);
  // The notes and the rest of a long body are never in the editor: a character there is asked
  // about as one of the text would be, before anything is encoded.
  const Unencodable inRest = inNotes.found ? inNotes : firstUnencodableIn(rest, to, restLine);
  bool replaceAsked = false;
  if (inRest.found && !findUnencodable(copy.header, copy.text, to).found) {
    SetChoice choice = configuredSetChoice(target);
    if (choice == SetChoice::kAsk) choice = askSetChoice(inRest, to);
    if (choice == SetChoice::kEdit) return false;
    if (choice == SetChoice::kUtf8) to = TextSet{false, Charset::utf8()};
    replaceAsked = choice == SetChoice::kReplace;
  }
  if (!encodeDraft(copy, to, target)) return false;
  // What encodeDraft does not cover, encoded as it encodes the text once the set is settled:
  // a character the set cannot hold (asked about above or by encodeDraft) as its nearest.
  std::vector<TextChange> changes;
  for (std::string& n : copy.notes) n = encodedLines(n, to, 0, changes);
  tail = encodedLines(rest, to, restLine, changes);
  if (replaceAsked) showTextChanges(changes);
  return true;
}

}  // namespace kavel
