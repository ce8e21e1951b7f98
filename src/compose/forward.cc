#include "compose/forward.h"

#include <string>

#include "compose/header_entry.h"
#include "compose/routing.h"
#include "compose/text_set.h"
#include "compose/trailer.h"
#include "compose/whole_text.h"
#include "core/area_table.h"
#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "msgbase/message_base.h"
#include "msgbase/area_scan.h"
#include "msgbase/area_settings.h"
#include "msgbase/msgfile.h"
#include "platform/text.h"
#include "reader/area_list.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "translate/charset_kludge.h"
#include "translate/translate.h"
#include "translate/utf8.h"
#include "ui/dos_error.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

struct KindText {
  const char* title;
  AreaListMode mode;
};

KindText kindText(ComposeKind kind) {
  switch (kind) {
    case kComposeForward:
      return {"Forward Message", kAreaListForward};
    case kComposeReSend:
      return {"Re-Send Message", kAreaListReSend};
    default:
      return {"Copy Message", kAreaListCopy};
  }
}

// An echo message names no address: its note then ends with the name, not with a bare " On ".
std::string on(const std::string& name, const NetAddress& a) {
  const std::string address = formatAddress(a);
  return address.empty() ? name : name + " On " + address;
}

// The header of the copy from the message on screen: a new message of ours, not a copy of the
// old file's bookkeeping (its routing, reply links, arrival and the sent bits).
void prepareHeader(MsgHeader& h, const MsgHeader& original) {
  h = original;
  h.routeTo = NetAddress{};
  h.routeFrom = NetAddress{};
  h.attributes = static_cast<uint16_t>((h.attributes | kAttrLocal) & ~(kAttrReceived | kAttrSent));
  h.nextReply = 0;
  h.replyTo = 0;
  h.writtenStamp = 0;
  h.arrivedStamp = 0;
  if (h.origAddr.zone == 0) h.origAddr.zone = config.mainAddress.zone;
}

// The names are UTF-8 here (utf8), or the bytes of a translation of the user's own.
void addKindNotes(Message& copy, ComposeKind kind, EntryOptions& opts, bool utf8) {
  MsgHeader& h = copy.header;
  const std::string sysop = utf8 ? configTextUtf8(config.sysopName) : toMessage(config.sysopName);
  switch (kind) {
    case kComposeForward:
      h.attributes |= kAttrKillSent;
      addNoteLine(copy, std::string(kForwardedByNote) + on(sysop, config.mainAddress));
      addNoteLine(copy, std::string(kOriginallyToNote) + on(h.toName, h.destAddr));
      opts.editTo = true;
      break;
    case kComposeReSend:
      h.attributes |= kAttrKillSent;
      addNoteLine(copy, kReSentNote);
      addNoteLine(copy, std::string(kOriginallyFromNote) + on(h.fromName, h.origAddr));
      addNoteLine(copy, std::string(kOriginallyToNote) + on(h.toName, h.destAddr));
      h.fromName = utf8 ? sysop : cutTo(sysop, kNameMax);
      h.origAddr = config.mainAddress;
      opts.editTo = true;
      opts.editSubject = true;
      break;
    default:
      addNoteLine(copy, std::string(kCopiedByNote) + on(sysop, config.mainAddress));
      break;
  }
}

void applyTargetKind(MsgHeader& h, AreaKind kind, EntryOptions& opts) {
  switch (kind) {
    case kAreaLocal:
      h.attributes &= kAttrPrivate | kAttrLocal;
      opts.editStatus = true;
      break;
    case kAreaEcho:
      h.attributes = kAttrLocal;
      break;
    case kAreaNetmail:
      opts.editStatus = true;
      opts.lookup = true;
      break;
  }
}

// The lines of a text that name its set (CHRS, CHARSET), as it holds them.
std::vector<std::string> charsetLinesOf(const MsgLines& t) {
  std::vector<std::string> lines;
  const int last = lastLine(t);
  for (int i = 1; i <= last; ++i)
    if (isCharsetKludge(t.lines[static_cast<size_t>(i)])) lines.push_back(t.lines[static_cast<size_t>(i)]);
  return lines;
}

// The original's charset lines, written by the saves made while one of these lives.
class CarriedLines {
 public:
  explicit CarriedLines(std::vector<std::string> lines) { carriedCharsetLines = std::move(lines); }
  ~CarriedLines() { carriedCharsetLines.clear(); }
  CarriedLines(const CarriedLines&) = delete;
  CarriedLines& operator=(const CarriedLines&) = delete;
};

// The set a copy into `target` is written in: the one the area's CHARSET file names, else the
// original's. The bytes of a translation of the user's own go on as they are.
TextSet targetSet(AreaPos target, const TextSet& from) {
  if (from.bytes) return from;
  const std::optional<Charset> cs = areaCharsetSet(target);
  return cs ? TextSet{false, *cs} : from;
}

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

// The copy written in `to` (names, subject and notes UTF-8 by now). Its text and the rest of a
// long body (`tail`, lines from restLine on) stay the original's bytes when `to` is the
// original's set and names, subject and notes fit in it; otherwise they are decoded from `from`
// and everything is encoded into `to`, with the question every save asks about a character
// `to` cannot hold (`to` may become UTF-8). False when the user goes back instead: nothing is
// to be saved. *same tells whether the text stayed the original's bytes.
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

}  // namespace

bool ForwardMessage(ReaderState& s, AreaPos area, ComposeKind kind, bool* saved) {
  if (saved != nullptr) *saved = false;
  if (kind != kComposeForward && kind != kComposeReSend && kind != kComposeCopy) return false;
  const AreaRecord* source = areaAt(area);
  if (source == nullptr || source->total == 0) return false;
  const uint16_t number = s.currentMsg;
  // The copy saved: the message on screen, stripped of its control lines; the screen keeps it.
  Message copy = s.shown;
  // The set it is in and the lines that name it, taken before its control lines go.
  const TextSet from = messageSet(s.shown.text);
  const std::vector<std::string> named = charsetLinesOf(s.shown.text);

  EntryOptions& opts = composeState.options;
  opts = EntryOptions{};
  composeState.sameArea = true;
  MsgHeader& h = copy.header;
  prepareHeader(h, s.shown.header);
  // The subject of a received message names no file of ours, whatever it says: a received
  // attach ("../../etc/passwd" is ours, too) goes on as no attach, as a reply does, unless
  // the user names a file anew.
  if ((s.shown.header.attributes & kAttrLocal) == 0) {
    h.attributes &= static_cast<uint16_t>(~kAttrFileAttached);
    opts.foreignSubject = true;
  }
  // Names, subject and notes are UTF-8 while the copy is made (the header entry edits them by
  // characters), the text keeps its bytes; both are settled before the save.
  HeaderFieldsUtf8 fields(!from.bytes);
  if (!from.bytes) decodeHeader(h, from);
  const KindText text = kindText(kind);
  StatusText(text.title);
  addKindNotes(copy, kind, opts, !from.bytes);

  AreaPos target = area;
  AreaList(target, text.mode);
  AreaRecord* t = areaAt(target);
  if (t == nullptr) return false;
  if (target != area) {
    addNoteLine(copy, std::string(kFromAreaNote) +
                (source->echoTag.empty() ? "\"" + source->name + "\"" : source->echoTag));
    composeState.sameArea = false;
  }
  addNoteLine(copy, std::string(kCreatedAtNote) + formatAddress(h.origAddr));
  applyTargetKind(h, t->kind, opts);
  // An echomail message without an origin line names no node it came from: a netmail from
  // 0/0 is one no tosser routes, so such a forward goes out from us.
  if (t->kind == kAreaNetmail && !usableDestination(h.origAddr)) h.origAddr = config.mainAddress;

  if (!EnterHeader(h, opts, t->kind)) return false;
  // Only a re-sent message is ours to send from a point's private net address.
  fixUpAddresses(h, t->kind, kind == kComposeReSend);
  h.dateText = dateTextNow();
  if (!t->scanned) messageBase(target).scan(target, false);
  DrawHeader(h, target, static_cast<uint16_t>(t->highest + 1), editorDecoding(from));

  // The text without its control and trailer lines, and all of it: a copy cut at the
  // reader's 297 lines would lose the rest of the original for good once it is killed.
  std::string tail;
  int rc = prepareWholeText(copy, area, number, tail);
  if (rc == 0) {
    addNoteLine(copy, "");
    // Into an area of the same set the copy is the original's bytes, named by the original's
    // own CHRS and CHARSET lines; into an area of another set it is encoded into that one.
    // The bytes of a translation of the user's own go on as they are, as they always did.
    TextSet to = targetSet(target, from);
    bool same = from.bytes;
    if (!from.bytes &&
        !encodeCopy(copy, tail, copy.stop.keepLines + 1, from, to, target, same)) {
      return true;
    }
    WritingSet writing(to, isAsciiOnly(copy));
    CarriedLines carried(same && !from.bytes ? named : std::vector<std::string>{});
    rc = messageBase(target).saveNew(h, copy.text, copy.notes, target, logActionFor(kind), {},
                                     composeState.sameArea, nullptr, tail, echoTrailer(target),
                                     area);
  }
  if (rc != 0) {
    showDosError(rc);
  } else if (saved != nullptr) {
    *saved = true;
  }
  return true;
}

}  // namespace kavel
