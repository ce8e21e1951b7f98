#include "compose/reply_flows.h"

#include <string>
#include <string_view>
#include <vector>

#include "address/nodelist.h"
#include "compose/area_translation.h"
#include "compose/attach.h"
#include "compose/carbon_copy.h"
#include "compose/carbon_copy_entry.h"
#include "compose/cross_post.h"
#include "compose/header_entry.h"
#include "compose/quote.h"
#include "compose/routing.h"
#include "compose/text_set.h"
#include "compose/whole_text.h"
#include "core/area_table.h"
#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "editor/editor.h"
#include "editor/recovery.h"
#include "msgbase/message_base.h"
#include "msgbase/area_scan.h"
#include "msgbase/msgfile.h"
#include "platform/text.h"
#include "reader/area_list.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "translate/translate.h"
#include "ui/buttons.h"
#include "ui/dialog_box.h"
#include "ui/dos_error.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

constexpr std::string_view kReplyTitle = "Reply Message";
constexpr std::string_view kCrossReplyTitle = "Cross-Reply Message";
constexpr std::string_view kNewTitle = "New Message";
constexpr std::string_view kAnotherTitle = "Another Message";

constexpr std::string_view kCrossReplyNote = " * Cross-reply from area : (";
constexpr std::string_view kPrivateReplyNote = " * Message is a private reply from echo area ";

constexpr std::string_view kHowToReply = "How to reply.";
constexpr std::string_view kPublicLine = "\"Public\"  = Echomail";
constexpr std::string_view kPrivateLine = "\"Private\" = Matrix  ";
constexpr std::string_view kPublicButton = "  Public  ";
constexpr std::string_view kPrivateButton = " Private  ";

constexpr std::string_view kHowToQuote = "How to quote?";
constexpr std::string_view kNormalButton = "  Normal  ";
constexpr std::string_view kTechnicalButton = "Technical ";

constexpr std::string_view kCarbonCopyTo = "Carbon Copy to ";

// Entries of the CP: and CC: lines that give no copy, so the user knows they went nowhere.
constexpr std::string_view kUnknownTags = "No area has the tag";
constexpr std::string_view kNoCarbonCopy = "No carbon copy for";
constexpr std::string_view kCarbonCopiesFull = "carbon copies: the list holds 100";
constexpr std::string_view kAttachKept1 = "The attached file is kept:";
constexpr std::string_view kAttachKept2 = "it goes to every carbon copy.";

// The answers of "How to reply." and "How to quote?", numbered as their buttons.
constexpr uint8_t kPublic = 1, kPrivate = 2;
constexpr uint8_t kQuoteNormal = 1, kQuoteTechnical = 2, kQuoteNone = 3;

// One message being composed: where it goes and how its saves are made.
struct Plan {
  AreaPos readArea;            // the area being read (its message list grows at once)
  AreaPos target;              // the area the message is written in
  LogAction action = kLogNew;  // of the message itself
  std::string replyToId;       // the MSGID a REPLY line names (empty: none)
  bool killSentCopies = false; // carbon copies of a reply go with Kill Sent
  uint16_t linkTo = 0;         // the message whose reply chain gets the new message
};

AreaKind kindOf(AreaPos area) {
  const AreaRecord* a = areaAt(area);
  return a != nullptr ? a->kind : kAreaLocal;
}

// The REPLY line names the id of the message answered only when the reader held it whole and
// it fits a control line: a cut id names no message at all. Asked before quoting rewrites the
// buffer.
bool answeredIdWhole(const Message& original) {
  constexpr size_t kReplyLineStart = 8;  // "\x01REPLY: "
  return !original.msgId.empty() && msgIdReadWhole(original.text) &&
         kReplyLineStart + original.msgId.size() <= kLineMax;
}

// The header is UTF-8 while a message is composed; the save encodes it with the text.
void startHeader(MsgHeader& h) {
  h = MsgHeader{};
  composeState.options = EntryOptions{};
  h.fromName = configTextUtf8(config.sysopName);
  h.origAddr = config.mainAddress;
}

// The set an answer is written in, its text (a copy of the message answered) decoded for the
// editor: the set of the message answered. When the user takes the area's translation
// instead, the area's set, except for a UTF-8 message (it is answered in UTF-8).
TextSet answerTextSet(ReaderState& s, MsgLines& text) {
  const TextSet answered = messageSet(text);
  const bool switched = chooseComposeTranslation(s, text, answered.bytes);
  if (answered.bytes) {
    // The bytes were carried over to the translation now in force.
    const TextSet now = switched ? composeSet() : answered;
    decodeText(text, now);
    return now;
  }
  decodeText(text, answered);
  const TextSet area = composeSet();
  return switched && !answered.set.isUtf8() && !area.bytes ? area : answered;
}

// Date, then the draft's header in the reader's panel under the number the save will try.
void showComposeHeader(Message& draft, AreaPos target) {
  draft.header.dateText = dateTextNow();
  setRecoveryTarget(target, draft);  // what a hang-up while editing names
  AreaRecord* a = areaAt(target);
  if (a != nullptr && !a->scanned) messageBase(target).scan(target, false);
  DrawHeader(draft.header, target, a != nullptr ? firstNewNumber(*a) : 0, editorDecoding());
}

std::string joined(const std::vector<std::string>& items) {
  std::string s;
  for (const std::string& i : items) s += (s.empty() ? "" : ", ") + i;
  return s;
}

// The CP: lines, then the CC: lines of the text edited, with their refusals and the entries
// that give no copy.
void processListLines(AreaPos target, Message& draft) {
  CrossPostResult cp = ProcessCrossPostLines(target, draft);
  if (cp.refused) askDialog({kCrossPostRefused1, kCrossPostRefused2}, {kOkButton});
  if (!cp.unknownTags.empty()) askDialog({kUnknownTags, joined(cp.unknownTags)}, {kOkButton});

  CarbonCopyResult cc = ProcessCarbonCopyLines(target, draft, lookUpCarbonCopyName);
  if (cc.refused) askDialog({kCarbonCopyRefused1, kCarbonCopyRefused2}, {kOkButton});
  // A name the search did not resolve was asked about already; an address that no netmail can
  // go to (Z:0/0, numbers out of range) was not.
  std::vector<std::string> badAddresses;
  for (const std::string& entry : cc.skipped) {
    if (wordAt(entry, wordCount(entry)).find('/') != std::string_view::npos)
      badAddresses.push_back(entry);
  }
  if (!badAddresses.empty()) askDialog({kNoCarbonCopy, joined(badAddresses)}, {kOkButton});
  if (cc.beyondList > 0) {
    const std::string more = std::string(kNoCarbonCopy) + " " +
                             numberToText(static_cast<int64_t>(cc.beyondList)) + " more";
    askDialog({more, kCarbonCopiesFull}, {kOkButton});
  }
}

// The saves in their order: the message, its link into the reply chain, the cross-posts
// (last listed first), the carbon copies (first listed first). A failed save stops the rest.
void saveAll(const Plan& plan, Message& draft, SaveSeries& series, bool& saved, HeldText& held) {
  MsgHeader& h = draft.header;
  // A file the mailer truncates or deletes once sent reaches only the addressee it is sent to
  // first, and which one that is depends on the sessions. With carbon copies every message of
  // the series names the file plain, so that each addressee gets it whole; the file is kept.
  const bool keepAttach = (h.attributes & kAttrFileAttached) != 0 && hasAttachMark(h.subject) &&
                          !carbonCopiesEmpty(composeState.carbonCopies);
  if (keepAttach) h.subject = withoutAttachMark(h.subject);
  int linkError = 0;
  saved = saveInSeries(series, draft, plan.target, plan.action, plan.replyToId, plan.readArea) == 0;
  // In the message base now: a hang-up from here on loses at most copies.
  if (saved) held.release();
  if (!saved) {
    series.notWritten.push_back(areaLabel(plan.target));
  } else if (plan.linkTo != 0) {
    uint16_t answered = plan.linkTo;
    linkError = messageBase(plan.readArea).linkReply(plan.readArea, answered, series.written.back().number);
  }

  // A copy in another area answers no message there: the number answered belongs to the area
  // being read.
  AreaPos area;
  while (takeCrossPost(composeState.crossPosts, area)) {
    if (series.error != 0) {
      series.notWritten.push_back(areaLabel(area));
      continue;
    }
    MsgHeader message = h;
    if (area != plan.readArea) h.replyTo = 0;
    if (saveCrossPost(series, draft, area, plan.replyToId, plan.readArea) != 0)
      series.notWritten.push_back(areaLabel(area));
    h = message;
  }

  CarbonCopy cc;
  while (takeCarbonCopy(composeState.carbonCopies, cc)) {
    if (series.error != 0) {
      series.notWritten.push_back(carbonCopyLabel(cc.name, cc.address));
      continue;
    }
    h.toName = cc.name;
    h.destAddr = cc.address;
    if (plan.killSentCopies) h.attributes |= kAttrKillSent;
    StatusBox(std::string(kCarbonCopyTo) + cc.name + " " + formatAddress(cc.address));
    h.routeTo = NetAddress{};
    if (needsZoneRouting(h.destAddr) && !AskZoneRouting(h)) {
      series.skipped.push_back(carbonCopyLabel(cc.name, cc.address));
      continue;
    }
    if (saveInSeries(series, draft, plan.target, kLogCarbonCopy, plan.replyToId,
                     plan.readArea) != 0)
      series.notWritten.push_back(carbonCopyLabel(cc.name, cc.address));
  }
  CloseStatusBox();
  showSeriesError(series);
  if (!saved) {
    const AreaRecord* read = areaAt(plan.readArea);
    keepUnsavedText(read != nullptr ? read->path : std::string());
    held.release();
  }
  showDosError(linkError);  // the reply is saved, but the message answered does not lead to it
  if (keepAttach && !series.written.empty()) askDialog({kAttachKept1, kAttachKept2}, {kOkButton});
}

// The editor, then the text checked against its set and encoded into it (or into UTF-8, as
// the user chooses); a character the set cannot hold that the user goes back to edit opens
// the editor again on it. Then the list lines and the saves. The draft stays as typed (UTF-8)
// until the message itself is written, so the recovery file holds what was typed; afterwards
// it is the message as saved.
void editAndSave(const Plan& plan, Message& draft, TextSet ts, ComposeOutcome& outcome) {
  HeldText held;
  for (;;) {
    if (!EditText(draft, false)) return;
    Message written = draft;
    Unencodable at;
    if (encodeDraft(written, ts, plan.target, &at)) {
      WritingSet naming(ts, isAsciiOnly(written));
      processListLines(plan.target, written);
      saveAll(plan, written, outcome.series, outcome.saved, held);
      draft = std::move(written);
      return;
    }
    startEditorAt(at.line > 0 ? at.line : 1, at.line > 0 ? static_cast<int>(at.column) : 1);
  }
}

}  // namespace

bool ReplyMessage(ReaderState& s, ComposeKind kind, AreaPos area, uint16_t number, ComposeOutcome* outcome) {
  ComposeOutcome local;
  ComposeOutcome& out = outcome != nullptr ? *outcome : local;
  out = ComposeOutcome{};
  const AreaRecord* read = areaAt(area);
  if (read == nullptr || read->total == 0) return false;
  const bool cross = kind == kComposeCrossReply;
  StatusText(cross ? kCrossReplyTitle : kReplyTitle);
  // The answer is written over a copy of the message on screen, which is quoted in place.
  const Message& original = s.shown;
  Message& draft = out.draft;
  draft.text = original.text;
  const bool idWhole = answeredIdWhole(original);
  // The names and subject answered, read in the set (or the tables) in force before the
  // translation question may change it.
  const TextSet answered = messageSet(original.text);
  const std::string answeredFrom = toUtf8(original.header.fromName, answered);
  const std::string answeredSubject = toUtf8(original.header.subject, answered);
  const TextSet ts = answerTextSet(s, draft.text);
  HeaderFieldsUtf8 fields(true);

  MsgHeader& h = draft.header;
  startHeader(h);
  EntryOptions& opts = composeState.options;
  h.toName = answeredFrom;
  h.destAddr = original.header.origAddr;
  h.subject = replySubject(answeredSubject);
  h.attributes = static_cast<uint16_t>(
      (original.header.attributes & (kAttrPrivate | kAttrCrash | kAttrKillSent)) | kAttrLocal);
  h.replyTo = number;
  opts.editSubject = true;
  composeState.sameArea = true;

  Plan plan;
  plan.readArea = area;
  plan.target = area;
  plan.action = kLogReply;
  if (idWhole) plan.replyToId = original.msgId;
  plan.killSentCopies = true;

  if (cross) {
    AreaPos chosen = area;
    AreaList(chosen, kAreaListCrossReply);
    if (!chosen) return false;
    if (chosen != area) {
      addNoteLine(draft, std::string(kCrossReplyNote) + std::string(areaKindName(read->kind)) + ") " +
                  (read->echoTag.empty() ? read->name : read->echoTag));
      composeState.sameArea = false;
      h.replyTo = 0;
      plan.target = chosen;
      plan.action = kLogCrossReply;
      if (kindOf(chosen) == kAreaNetmail) {
        if (read->kind == kAreaEcho) {
          h.destAddr = originLineAddress(draft.text);
        } else {
          opts.lookup = true;
        }
      }
    }
  }

  if (kindOf(plan.target) == kAreaEcho && composeState.sameArea) {
    const uint8_t answer = askDialog({kHowToReply, kPublicLine, kPrivateLine},
                                     {kPublicButton, kPrivateButton, kAbortButton});
    if (answer == kPrivate) {
      if (!areaAt(config.netmailArea)) return false;
      addNoteLine(draft, std::string(kPrivateReplyNote) + read->echoTag);
      composeState.sameArea = false;
      plan.target = config.netmailArea;
      h.replyTo = 0;
      h.destAddr = originLineAddress(draft.text);
    } else if (answer != kPublic) {
      return false;
    }
  }

  const AreaKind targetKind = kindOf(plan.target);
  if (targetKind == kAreaNetmail && config.netFlagsForce) h.attributes |= config.netFlags;
  if (targetKind == kAreaEcho) h.attributes = kAttrLocal;
  if (targetKind == kAreaNetmail && isUnlisted(h.destAddr)) opts.editTo = opts.lookup = true;
  // No origin line to answer, or garbage in it: the address is asked for (the entry refuses
  // one that no netmail can be routed to), never written as 0:0/0.
  if (targetKind == kAreaNetmail && !usableDestination(h.destAddr)) opts.lookup = true;
  if (targetKind != kAreaEcho) opts.editStatus = true;

  if (!EnterHeader(h, opts, targetKind)) return false;
  fixUpAddresses(h, targetKind);
  showComposeHeader(draft, plan.target);

  const uint8_t quote = askDialog({kReplyTitle, kHowToQuote},
                                  {kNormalButton, kTechnicalButton, kDontButton, kAbortButton});
  if (quote == kQuoteNormal || quote == kQuoteTechnical) {
    // A message longer than the reader holds is quoted whole, so that the quote's notice
    // counts what it left out; a rest that cannot be read is said, and the held part quoted.
    std::string rest;
    if (original.stop.cut) {
      draft.stop = original.stop;
      if (int rc = prepareWholeText(draft, area, number, rest, quote == kQuoteTechnical); rc != 0) {
        showDosError(rc);
        rest.clear();
      }
      draft.stop = BodyReadStop{};  // the answer is a new text, held whole
    }
    QuoteText(draft.text, quote == kQuoteTechnical, rest);
  } else if (quote == kQuoteNone) {
    ClearText(draft.text);
  } else {
    return false;
  }

  if (composeState.sameArea) plan.linkTo = number;
  editAndSave(plan, draft, ts, out);
  return true;
}

bool NewMessage(ReaderState& s, AreaPos area, bool another, ComposeOutcome* outcome) {
  ComposeOutcome local;
  ComposeOutcome& out = outcome != nullptr ? *outcome : local;
  out = ComposeOutcome{};
  StatusText(another ? kAnotherTitle : kNewTitle);
  const AreaRecord* a = areaAt(area);
  if (a == nullptr || (another && a->total == 0)) return false;
  Message& draft = out.draft;
  chooseComposeTranslation(s, draft.text, false);
  const TextSet ts = composeSet();
  HeaderFieldsUtf8 fields(true);

  MsgHeader& h = draft.header;
  startHeader(h);
  EntryOptions& opts = composeState.options;
  h.attributes = kAttrLocal;
  if (another) {
    h.toName = toUtf8(s.shown.header.toName, messageSet(s.shown.text));
    h.destAddr = s.shown.header.destAddr;
  } else {
    opts.editTo = true;
  }
  opts.editSubject = true;
  if (a->kind != kAreaEcho) opts.editStatus = true;
  if (a->kind == kAreaNetmail) {
    h.attributes = static_cast<uint16_t>(config.netFlags | kAttrLocal);
    if (!another || !usableDestination(h.destAddr)) opts.lookup = true;
  }
  composeState.sameArea = true;

  if (!EnterHeader(h, opts, a->kind)) return false;
  fixUpAddresses(h, a->kind);
  showComposeHeader(draft, area);
  ClearText(draft.text);

  Plan plan;
  plan.readArea = area;
  plan.target = area;
  plan.action = kLogNew;
  editAndSave(plan, draft, ts, out);
  return true;
}

}  // namespace kavel
