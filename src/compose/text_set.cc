#include "compose/text_set.h"

#include <algorithm>
#include <array>
#include <optional>

#include "compose/compose_state.h"
#include "core/area_table.h"
#include "core/config.h"
#include "platform/text.h"
#include "reader/reader_screen.h"
#include "translate/translate.h"
#include "translate/utf8.h"
#include "translate/width.h"
#include "ui/buttons.h"
#include "ui/cp437.h"
#include "ui/dialog_box.h"
#include "ui/line_input.h"

namespace kavel {

namespace {

constexpr std::string_view kUtf8Button = "  UTF-8   ";
constexpr std::string_view kReplaceButton = " Replace  ";
constexpr std::string_view kEditButtonLabel = "   Edit   ";
constexpr std::string_view kReplacedTitle = "Replaced by the nearest:";
constexpr size_t kChangesShown = 4;

// The set of the screen's code page: what the bytes of a text under "none" are.
Charset screenSet() {
  return charsetByName(screenCodePage() == 866 ? "CP866" : "CP437").value_or(Charset::utf8());
}

// A set, or the byte path when the translation in force is one of the user's own.
TextSet inForce(const std::optional<Charset>& named) {
  const std::string name = trimBlanks(translateState.currentTranslation.name);
  if (std::optional<Charset> cs = charsetByName(name)) return {false, *cs};
  if (name == kNoTranslationName) return {false, named.value_or(screenSet())};
  return {true, Charset::utf8()};
}

bool allAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

// The character itself (in UTF-8, for a dialog line set as UTF-8) and "U+20AC"; a control
// code or a mark, which shows nothing by itself, by its code point alone.
std::string describeChar(char32_t ch) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (char32_t v = ch; v != 0 || hex.size() < 4; v >>= 4) hex.insert(hex.begin(), kHex[v & 0xF]);
  std::string s = "U+" + hex;
  if (ch >= 0x20 && visibleGlyph(ch) == ch && columnWidth(ch) > 0) {
    std::string glyph;
    appendUtf8(ch, glyph);
    s = "\"" + glyph + "\" " + s;
  }
  return s;
}

// The set a text in ts is checked against and encoded into: on the byte path the screen's code
// page, whose bytes then go through the typing table.
Charset encodingSet(const TextSet& ts) { return ts.bytes ? screenSet() : ts.set; }

// Whether ts holds a character beyond ASCII: its set has it, and on the byte path the typing
// table types its screen byte.
bool holds(char32_t cp, const TextSet& ts) {
  const std::optional<uint8_t> b = encodeChar(cp, encodingSet(ts));
  return b && (!ts.bytes || translateState.currentTranslation.typing[*b] != 0);
}

// A UTF-8 line encoded; each character the set cannot hold replaced and noted.
std::string encodeLine(std::string_view utf8, const TextSet& ts, int line,
                       std::vector<TextChange>& changes) {
  if (allAscii(utf8) && !ts.bytes) return std::string(utf8);
  const std::u32string text = decodeUtf8(utf8);
  const Charset cs = encodingSet(ts);
  if (cs.isUtf8()) return encodeUtf8(text);
  if (!ts.bytes) {
    NearestEncoded ne = encodeNearest(text, cs);
    for (Replacement& r : ne.replaced) changes.push_back({line, r.from, std::move(r.to)});
    return std::move(ne.bytes);
  }
  // The byte path: each character's screen byte through the typing table; one it cannot
  // type, or that the screen's code page lacks, as its nearest characters that it can, else
  // "?".
  const std::array<uint8_t, 256>& typing = translateState.currentTranslation.typing;
  std::string out;
  for (const char32_t cp : text) {
    if (cp < 0x80 || holds(cp, ts)) {
      const std::optional<uint8_t> b = encodeChar(cp, cs);
      out.push_back(static_cast<char>(toMessage(b ? *b : static_cast<uint8_t>(cp))));
      continue;
    }
    std::string to;
    for (const char c : encodeNearest(std::u32string(1, cp), cs).bytes) {
      const uint8_t typed = typing[static_cast<uint8_t>(c)];
      if (typed == 0) {
        to = "?";
        break;
      }
      to.push_back(static_cast<char>(typed));
    }
    if (to.empty()) to = "?";
    out += to;
    changes.push_back({line, cp, to});
  }
  return out;
}

// The first character of a UTF-8 line the set cannot hold: its screen column, 0 for none.
size_t firstUnencodable(std::string_view utf8, const TextSet& ts, char32_t& ch) {
  size_t column = 1;
  for (size_t at = 0; at < utf8.size();) {
    if (static_cast<uint8_t>(utf8[at]) < 0x80) {
      ++at;
      ++column;
      continue;
    }
    const char32_t cp = decodeUtf8At(utf8, at);
    if (!holds(cp, ts)) {
      ch = cp;
      return column;
    }
    column += static_cast<size_t>(std::max(0, columnWidth(cp)));
  }
  return 0;
}

}  // namespace

TextSet messageSet(const MsgLines& text) {
  const TextDecoding d = messageDecoding(text);
  if (d.decoded) return {false, d.set};
  return inForce(std::nullopt);
}

TextSet composeSet() {
  // An area whose CHARSET file names UTF-8 is shown in UTF-8, and written in it.
  if (translateState.areaUtf8) return {false, Charset::utf8()};
  return inForce(std::nullopt);
}

TextDecoding editorDecoding(const TextSet&) { return {true, Charset::utf8(), false}; }

std::string configTextUtf8(std::string_view text) {
  std::u32string chars = isValidUtf8(text) ? decodeUtf8(text) : decodeText(text, screenSet());
  if (chars.size() > kNameMax) chars.resize(kNameMax);
  return encodeUtf8(chars);
}

std::string bytePathForInput(std::string_view field) {
  return encodeUtf8(decodeText(toScreen(field), screenSet()));
}

std::string bytePathFromInput(std::string_view typed) { return toMessage(screenBytesOf(typed)); }

std::string fieldForInput(std::string_view field) {
  return headerFieldsUtf8 ? std::string(field) : bytePathForInput(field);
}

std::string fieldFromInput(std::string_view typed) {
  return headerFieldsUtf8 ? std::string(typed) : bytePathFromInput(typed);
}

std::string toUtf8(std::string_view text, const TextSet& ts) {
  if (ts.bytes) return bytePathForInput(text);
  if (allAscii(text)) return std::string(text);
  return encodeUtf8(decodeText(text, ts.set));
}

std::string fromUtf8(std::string_view utf8, const TextSet& ts) {
  if (ts.bytes) return bytePathFromInput(utf8);
  if (allAscii(utf8)) return std::string(utf8);
  return kavel::encodeText(decodeUtf8(utf8), ts.set).bytes;
}

namespace {

std::string encodeFieldNoted(std::string_view utf8, const TextSet& ts, size_t maxBytes,
                             std::vector<TextChange>& changes) {
  if (!ts.bytes && ts.set.isUtf8()) {
    const std::u32string text = decodeUtf8(utf8);
    return encodeUtf8(std::u32string_view(text).substr(0, cutToBytes(text, ts.set, maxBytes)));
  }
  std::string bytes = encodeLine(utf8, ts, 0, changes);
  if (bytes.size() > maxBytes) bytes.resize(maxBytes);
  return bytes;
}

}  // namespace

std::string encodeField(std::string_view utf8, const TextSet& ts, size_t maxBytes) {
  std::vector<TextChange> ignored;
  return encodeFieldNoted(utf8, ts, maxBytes, ignored);
}

void decodeText(MsgLines& text, const TextSet& ts) {
  for (int i = 1; i <= kMaxLines; ++i) {
    std::string& line = text.lines[static_cast<size_t>(i)];
    if (!line.empty()) line = toUtf8(line, ts);
  }
}

void decodeHeader(MsgHeader& h, const TextSet& ts) {
  h.fromName = toUtf8(h.fromName, ts);
  h.toName = toUtf8(h.toName, ts);
  h.subject = toUtf8(h.subject, ts);
}

namespace {

// The first character the set cannot hold in the lines that next gives, one a call (line 1
// first), until it gives none.
template <class NextLine>
Unencodable firstUnencodableLine(const TextSet& ts, NextLine next) {
  Unencodable u;
  if (!ts.bytes && ts.set.isUtf8()) return u;
  std::optional<std::string_view> line;
  for (int i = 1; (line = next()); ++i) {
    const size_t column = firstUnencodable(*line, ts, u.ch);
    if (column != 0) {
      u.found = true;
      u.line = i;
      u.column = column;
      return u;
    }
  }
  return u;
}

}  // namespace

Unencodable findUnencodable(const MsgLines& text, const TextSet& ts) {
  const int last = lastLine(text);
  int i = 0;
  return firstUnencodableLine(ts, [&]() -> std::optional<std::string_view> {
    if (++i > last) return std::nullopt;
    return text.lines[static_cast<size_t>(i)];
  });
}

Unencodable findUnencodable(std::string_view lines, const TextSet& ts) {
  size_t start = 0;
  std::string withoutLf;
  return firstUnencodableLine(ts, [&]() -> std::optional<std::string_view> {
    if (start >= lines.size()) return std::nullopt;
    size_t end = lines.find('\r', start);
    if (end == std::string_view::npos) end = lines.size();
    std::string_view line = lines.substr(start, end - start);
    start = end + 1;
    if (line.find('\n') == std::string_view::npos) return line;
    withoutLf = line;
    std::erase(withoutLf, '\n');
    return withoutLf;
  });
}

Unencodable findUnencodable(const MsgHeader& h, const MsgLines& text, const TextSet& ts) {
  Unencodable u;
  if (!ts.bytes && ts.set.isUtf8()) return u;
  for (std::string_view field : {std::string_view(h.fromName), std::string_view(h.toName),
                                 std::string_view(h.subject)}) {
    const size_t column = firstUnencodable(field, ts, u.ch);
    if (column != 0) {
      u.found = true;
      u.column = column;
      return u;
    }
  }
  return findUnencodable(text, ts);
}

std::vector<TextChange> encodeText(MsgLines& text, const TextSet& ts) {
  std::vector<TextChange> changes;
  for (int i = 1; i <= kMaxLines; ++i) {
    std::string& line = text.lines[static_cast<size_t>(i)];
    if (!line.empty()) line = encodeLine(line, ts, i, changes);
  }
  return changes;
}

std::vector<TextChange> encodeHeader(MsgHeader& h, const TextSet& ts) {
  std::vector<TextChange> changes;
  h.fromName = encodeFieldNoted(h.fromName, ts, kNameMax, changes);
  h.toName = encodeFieldNoted(h.toName, ts, kNameMax, changes);
  h.subject = encodeFieldNoted(h.subject, ts, kSubjectMax, changes);
  return changes;
}

SetChoice configuredSetChoice(AreaPos area) {
  uint8_t choice = config.unencodable;
  if (const AreaRecord* a = areaAt(area)) {
    const std::string tag = upperCase(a->echoTag), name = upperCase(trimBlanks(a->name));
    for (const auto& [listed, c] : config.unencodableAreas)
      if ((!tag.empty() && listed == tag) || listed == name) choice = c;
  }
  switch (choice) {
    case kUnencodableUtf8: return SetChoice::kUtf8;
    case kUnencodableReplace: return SetChoice::kReplace;
    default: return SetChoice::kAsk;
  }
}

SetChoice askSetChoice(const Unencodable& first, const TextSet& ts) {
  const std::string where =
      first.line == 0 ? std::string("The header holds ")
                      : "Line " + numberToText(first.line) + " holds ";
  const std::string setName = ts.bytes ? trimBlanks(translateState.currentTranslation.name)
                                       : std::string(charsetName(ts.set));
  uint8_t answer = 0;
  {
    setDialogTextUtf8(1, where + describeChar(first.ch));
    const std::string cannot = setName + " cannot hold it.";
    int n = 2;
    for (std::string_view line : {std::string_view(cannot),
                                  std::string_view("Write the message in UTF-8, replace with"),
                                  std::string_view("the nearest characters, or edit it?")})
      setDialogText(n++, line);
    setDialogText(n, "");
    setDialogButton(1, kUtf8Button);
    setDialogButton(2, kReplaceButton);
    setDialogButton(3, kEditButtonLabel);
    setDialogButton(4, "");
    answer = DialogBox();
  }
  switch (answer) {
    case 1: return SetChoice::kUtf8;
    case 2: return SetChoice::kReplace;
    default: return SetChoice::kEdit;
  }
}

void showTextChanges(const std::vector<TextChange>& changes) {
  if (changes.empty()) return;
  std::vector<std::string> lines{std::string(kReplacedTitle)};
  for (size_t i = 0; i < changes.size() && i < kChangesShown; ++i) {
    const TextChange& c = changes[i];
    std::string at = c.line == 0 ? std::string("header") : "line " + numberToText(c.line);
    lines.push_back(at + ": " + describeChar(c.from) + " -> \"" + c.to + "\"");
  }
  if (changes.size() > kChangesShown)
    lines.push_back("and " + numberToText(static_cast<int64_t>(changes.size() - kChangesShown)) +
                    " more");
  for (size_t i = 1; i <= kDialogLines; ++i)
    setDialogTextUtf8(static_cast<int>(i), i <= lines.size() ? lines[i - 1] : std::string());
  setDialogButton(1, kOkButton);
  setDialogButton(2, "");
  DialogBox();
}

KeptLines lossyLines(const Message& stored, const TextSet& ts) {
  KeptLines kept;
  auto note = [&](const std::string& bytes) {
    if (bytes.empty() || allAscii(bytes)) return;
    std::string utf8 = toUtf8(bytes, ts);
    if (fromUtf8(utf8, ts) != bytes) kept.emplace(std::move(utf8), bytes);
  };
  for (const std::string* f : {&stored.header.fromName, &stored.header.toName, &stored.header.subject})
    note(*f);
  for (int i = 1; i <= kMaxLines; ++i) note(stored.text.lines[static_cast<size_t>(i)]);
  return kept;
}

bool encodeDraft(Message& draft, TextSet& ts, AreaPos area, Unencodable* at,
                 const KeptLines* kept) {
  // The lines and fields left as they were stored step aside while the rest is checked.
  struct Aside {
    std::string* place;
    std::string utf8;
    const std::string* bytes;
  };
  std::vector<Aside> aside;
  auto setAside = [&](std::string& place) {
    if (kept == nullptr || place.empty()) return;
    if (auto it = kept->find(place); it != kept->end()) {
      aside.push_back({&place, std::move(place), &it->second});
      place.clear();
    }
  };
  MsgHeader& h = draft.header;
  for (std::string* f : {&h.fromName, &h.toName, &h.subject}) setAside(*f);
  for (int i = 1; i <= kMaxLines; ++i) setAside(draft.text.lines[static_cast<size_t>(i)]);

  const TextSet stored = ts;
  SetChoice choice = SetChoice::kUtf8;  // nothing to decide: the set holds every character
  const Unencodable first = findUnencodable(draft.header, draft.text, ts);
  if (first.found) {
    choice = configuredSetChoice(area);
    if (choice == SetChoice::kAsk) choice = askSetChoice(first, ts);
    if (choice == SetChoice::kEdit) {
      for (Aside& a : aside) *a.place = std::move(a.utf8);
      if (at != nullptr) *at = first;
      return false;
    }
    if (choice == SetChoice::kUtf8) ts = TextSet{false, Charset::utf8()};
  }
  // In another set than the stored one the stored bytes mean other characters: those are
  // encoded with the rest.
  const bool asStored = ts == stored;
  if (!asStored)
    for (Aside& a : aside) *a.place = std::move(a.utf8);
  std::vector<TextChange> changes = encodeHeader(draft.header, ts);
  std::vector<TextChange> body = encodeText(draft.text, ts);
  changes.insert(changes.end(), body.begin(), body.end());
  if (asStored)
    for (Aside& a : aside) *a.place = *a.bytes;
  if (choice == SetChoice::kReplace) showTextChanges(changes);
  return true;
}

std::string chrsLine(Charset cs) {
  return charsetKludgeLines(kAreaLocal, SavedTextSet{true, true, cs}).front();
}

std::vector<std::string> charsetLines(const TextSet& ts, bool asciiOnly, AreaKind kind) {
  return charsetKludgeLines(kind, SavedTextSet{true, !ts.bytes && !asciiOnly, ts.set});
}

WritingSet::WritingSet(const TextSet& ts, bool asciiOnly) : previous_(savedTextSet) {
  savedTextSet = SavedTextSet{true, !ts.bytes && !asciiOnly, ts.set};
}

WritingSet::~WritingSet() { savedTextSet = previous_; }

bool isAsciiText(std::string_view s) { return allAscii(s); }

std::string cutSavedName(std::string_view name) {
  if (savedTextSet.active && savedTextSet.named && savedTextSet.set.isUtf8())
    return encodeField(name, TextSet{false, Charset::utf8()}, kNameMax);
  return cutTo(name, kNameMax);
}

bool isAsciiOnly(const Message& m) {
  const MsgHeader& h = m.header;
  if (!allAscii(h.fromName) || !allAscii(h.toName) || !allAscii(h.subject)) return false;
  for (const std::string& n : m.notes)
    if (!allAscii(n)) return false;
  const int last = lastLine(m.text);
  for (int i = 1; i <= last; ++i)
    if (!allAscii(m.text.lines[static_cast<size_t>(i)])) return false;
  return true;
}

}  // namespace kavel
