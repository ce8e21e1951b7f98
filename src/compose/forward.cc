#include "compose/forward.h"

#include <string>

#include "compose/copy_set.h"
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
#include "msgbase/msgfile.h"
#include "platform/text.h"
#include "reader/area_list.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "translate/translate.h"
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

// The names are UTF-8 here, as the notes are.
void addKindNotes(Message& copy, ComposeKind kind, EntryOptions& opts) {
  MsgHeader& h = copy.header;
  const std::string sysop = configTextUtf8(config.sysopName);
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
      h.fromName = sysop;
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
  HeaderFieldsUtf8 fields(true);
  OriginalFields original{h, h};
  decodeHeader(original.shown, from);
  h = original.shown;
  const KindText text = kindText(kind);
  StatusText(text.title);
  addKindNotes(copy, kind, opts);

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
  DrawHeader(h, target, static_cast<uint16_t>(t->highest + 1), editorDecoding());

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
    bool same = false;
    if (!encodeCopy(copy, tail, copy.stop.keepLines + 1, from, to, target, same, &original))
      return true;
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
