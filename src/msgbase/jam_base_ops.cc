// JAM(mbp) - Copyright 1993 Joaquim Homrighausen, Andrew Milner, Mats Birch, Mats Wallin.
// ALL RIGHTS RESERVED.
#include "msgbase/jam_base_ops.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/area_table.h"
#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "msgbase/area_scan.h"
#include "msgbase/jam/jam_base.h"
#include "msgbase/jam/jam_convert.h"
#include "msgbase/last_read.h"
#include "msgbase/msg_maintenance.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "translate/translate.h"
#include "ui/buttons.h"
#include "ui/dialog_box.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

constexpr std::string_view kSavingText = "Saving message # ";
constexpr uint32_t kHighestShown = 65535;

// ---- The base of an area --------------------------------------------------------------------

// The base read last, kept while its index and header files keep their size and time: a walk
// over the messages of an area opens the base once, not once per message. The object stays
// when another base is read into it, so its index keeps its memory.
struct OpenBase {
  std::string path;
  bool valid = false;
  jam::Base base;
  struct stat jhr{}, jdx{};
};
OpenBase gOpen;

bool sameFile(const std::string& name, const struct stat& was) {
  struct stat now{};
  if (::stat(name.c_str(), &now) != 0) return false;
  return now.st_size == was.st_size && now.st_mtim.tv_sec == was.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == was.st_mtim.tv_nsec && now.st_ino == was.st_ino;
}

void forgetBase() {
  gOpen.valid = false;
  gOpen.path.clear();
  gOpen.base.close();
}

const std::string& basePath(AreaPos area) {
  static const std::string none;
  const AreaRecord* a = areaAt(area);
  return a != nullptr ? a->path : none;
}

// The base of `area` as it is on disk now, or nullptr with the reason in *status.
const jam::Base* readBase(AreaPos area, jam::Status* status = nullptr) {
  const std::string& path = basePath(area);
  if (gOpen.valid && gOpen.path == path) {
    const jam::Paths& p = gOpen.base.paths();
    if (sameFile(p.jhr, gOpen.jhr) && sameFile(p.jdx, gOpen.jdx)) return &gOpen.base;
  }
  forgetBase();
  jam::Status s = gOpen.base.open(path);
  if (status != nullptr) *status = s;
  if (!s.ok()) return nullptr;
  // Taken after the open: a change meanwhile makes the next call read the base again.
  ::stat(gOpen.base.paths().jhr.c_str(), &gOpen.jhr);
  ::stat(gOpen.base.paths().jdx.c_str(), &gOpen.jdx);
  gOpen.path = path;
  gOpen.valid = true;
  return &gOpen.base;
}

// The DOS code that stands for a JAM error.
int dosError(const jam::Status& s) {
  if (s.ok()) return 0;
  if (s.dosError != 0) return s.dosError;
  switch (s.error) {
    case jam::Error::missing:
    case jam::Error::noSuchMessage:
      return kDosFileNotFound;
    case jam::Error::locked:
    case jam::Error::changed:
      return kDosAccessDenied;
    case jam::Error::writeFailed:
      return kDosDiskWriteError;
    default:
      return kDosDiskReadError;
  }
}

// A Writer on the base of `area`; the cached reader is dropped, since the base will change.
int openWriter(AreaPos area, jam::Writer& w) {
  forgetBase();
  return dosError(w.open(basePath(area)));
}

uint16_t shownNumber(uint32_t n) { return n <= kHighestShown ? static_cast<uint16_t>(n) : 0; }

// ---- Headers --------------------------------------------------------------------------------

MsgHeader headerFromJam(const jam::MessageHeader& j) {
  MsgHeader h;
  assignCut(h.fromName, j.first(jam::kSenderName), kNameMax);
  assignCut(h.toName, j.first(jam::kReceiverName), kNameMax);
  assignCut(h.subject, j.first(jam::kSubject), kSubjectMax);
  h.origAddr = parseAddress(j.first(jam::kOAddress), false);
  h.destAddr = parseAddress(j.first(jam::kDAddress), false);
  // Echomail names no destination in a JAM base (crashmail writes DADDRESS in netmail only); a
  // tosser writing the same message into a *.MSG area puts this system there, and so does the
  // header here: the sysop's next message (Alt-F8), the list's highlight and Change Message's
  // in-transit bit see it as addressed to this system.
  if (j.first(jam::kDAddress).empty() && (j.attribute & jam::kMsgTypeNet) == 0)
    h.destAddr = config.mainAddress;
  h.routeTo = {0, h.destAddr.net, h.destAddr.node, 0};
  h.routeFrom = {0, h.origAddr.net, h.origAddr.node, 0};
  h.attributes = jam::msgAttributesFromJam(j.attribute);
  h.replyTo = shownNumber(j.replyTo);
  h.nextReply = shownNumber(j.reply1st);
  h.dateText = jam::dateTextFromUnix(j.dateWritten);
  h.writtenStamp = jam::dosStampFromUnix(j.dateWritten);
  h.arrivedStamp = jam::dosStampFromUnix(j.dateReceived);
  return h;
}

// "DD Mon YY  HH:MM:SS" as a Unix time; 0 for a text that is none.
uint32_t unixFromDateText(std::string_view text) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string t(text.substr(0, text.find('\0')));
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  char month[4] = {};
  if (std::sscanf(t.c_str(), "%d %3s %d %d:%d:%d", &day, month, &year, &hour, &minute,
                  &second) != 6) {
    return 0;
  }
  LocalTime lt;
  lt.year = year < 80 ? 2000 + year : 1900 + year;
  lt.day = day, lt.hour = hour, lt.minute = minute, lt.second = second;
  lt.month = 0;
  for (int m = 0; m < 12; ++m)
    if (std::strcmp(month, kMonths[m]) == 0) lt.month = m + 1;
  uint32_t seconds = 0;
  if (lt.month == 0 || !jam::unixFromTime(lt, &seconds)) return 0;
  return seconds;
}

uint32_t typeBits(AreaKind kind) {
  switch (kind) {
    case kAreaEcho:
      return jam::kMsgTypeEcho;
    case kAreaNetmail:
      return jam::kMsgTypeNet;
    default:
      return jam::kMsgTypeLocal;
  }
}

// A JAM header for a message in *.MSG terms: the addresses and names as subfields, then the
// kludge, SEEN-BY and PATH lines of body; the text that is left goes to *text.
jam::MessageHeader headerToJam(const MsgHeader& h, AreaKind kind, std::string_view body,
                               uint32_t keep, std::string* text) {
  jam::MessageHeader j;
  j.attribute = jam::jamAttributesFromMsg(h.attributes, keep);
  uint32_t written = h.writtenStamp != 0 ? jam::unixFromDosStamp(h.writtenStamp) : 0;
  // A DOS stamp counts seconds in twos: a date text inside the stamp's two seconds gives the
  // odd one back, so a message read from a JAM base and written again keeps its DateWritten.
  const uint32_t fromText = unixFromDateText(h.dateText);
  if (written == 0 || (fromText >= written && fromText - written <= 1)) written = fromText;
  if (written == 0) jam::unixFromTime(localNow(), &written);
  j.dateWritten = written;
  j.add(jam::kOAddress, formatAddress(h.origAddr));
  if (kind == kAreaNetmail) j.add(jam::kDAddress, formatAddress(h.destAddr));
  j.add(jam::kSenderName, h.fromName);
  j.add(jam::kReceiverName, h.toName);
  j.add(jam::kSubject, h.subject);
  // Lines end in CR alone in a JAM text: the LF after a CR of a *.MSG body goes.
  std::string lines;
  lines.reserve(body.size());
  for (size_t i = 0; i < body.size() && body[i] != '\0'; ++i) {
    if (body[i] == '\n' && i > 0 && body[i - 1] == '\r') continue;
    lines += body[i];
  }
  *text = jam::textToJam(lines, j);
  return j;
}

// ---- The operations -------------------------------------------------------------------------

bool readJamHeader(AreaPos area, uint16_t number, jam::MessageHeader& out, jam::Status* st) {
  const jam::Base* b = readBase(area, st);
  if (b == nullptr) return false;
  jam::Status s = b->readHeader(number, out);
  if (st != nullptr) *st = s;
  return s.ok();
}

uint16_t jamReadLastRead(AreaPos area) {
  jam::LastRead r;
  if (!jam::readLastRead(basePath(area), config.sysopName, r).ok()) return 0;
  return static_cast<uint16_t>(std::min(r.lastReadMsg, kHighestShown));
}

// "Area 12 cannot be opened:" and the reason, broken at blanks into lines the box holds.
void showUnreadable(const AreaRecord& a, std::string_view why) {
  std::string lines[3] = {"Area " + std::to_string(a.number) + " cannot be opened:"};
  for (size_t i = 1; i < std::size(lines) && !why.empty(); ++i) {
    size_t cut = why.size() <= kDialogTextMax ? why.size() : why.rfind(' ', kDialogTextMax);
    if (cut == std::string_view::npos || cut == 0) cut = std::min(why.size(), kDialogTextMax);
    lines[i] = why.substr(0, cut);
    why.remove_prefix(std::min(why.size(), cut + 1));
  }
  askDialog({lines[0], lines[1], lines[2]}, {kOkButton});
}

// The bases that could not be read at their area's last scan. Their area holds no last-read
// pointer of the base (0 in its place): none is written back, though the base may read again
// by then (a tosser was half-way through a write), so the sysop's pointer is not lost.
std::set<std::string>& unreadAtScan() {
  static std::set<std::string> bases;
  return bases;
}

void jamScan(AreaPos area, bool buildList) {
  scanAreaNumbers(area, buildList, [&](const std::function<void(uint16_t)>& add) -> uint16_t {
    // After the pointer the area held was written back (or, for a base that was unreadable,
    // left alone).
    unreadAtScan().erase(basePath(area));
    jam::Status s;
    const jam::Base* b = readBase(area, &s);
    if (b == nullptr) {
      // No base yet is an empty area (the tosser makes it with the first message).
      if (s.error != jam::Error::missing) unreadAtScan().insert(basePath(area));
      if (buildList && s.error != jam::Error::missing) showUnreadable(*areaAt(area), s.text());
      return 0;
    }
    // Kept from one scan to the next, with its memory: 256 KB of fresh pages for a full base
    // each time would cost a tenth of the scan.
    static std::vector<uint32_t> numbers;
    if (jam::Status n = b->numbers(numbers); !n.ok()) {
      if (buildList) showUnreadable(*areaAt(area), n.text());
    }
    for (uint32_t n : numbers)
      if (n != 0 && n <= kHighestShown) add(static_cast<uint16_t>(n));
    return jamReadLastRead(area);
  });
}

bool jamReadHeader(AreaPos area, uint16_t number, MsgHeader& out) {
  jam::MessageHeader j;
  if (!readJamHeader(area, number, j, nullptr)) return false;
  out = headerFromJam(j);
  return true;
}

bool jamReadHeaderWords(AreaPos area, uint16_t number, HeaderWords& out) {
  MsgHeader h;
  jam::MessageHeader j;
  if (!readJamHeader(area, number, j, nullptr)) return false;
  h = headerFromJam(j);
  out = HeaderWords{static_cast<uint16_t>(h.destAddr.net), static_cast<uint16_t>(h.destAddr.node),
                    static_cast<uint16_t>(h.origAddr.net), static_cast<uint16_t>(h.origAddr.node),
                    static_cast<uint16_t>(std::min<uint32_t>(j.cost, 65535)),
                    h.replyTo, h.nextReply, h.attributes};
  return true;
}

int jamReadBody(AreaPos area, uint16_t number, std::string& body) {
  body.clear();
  jam::Status s;
  const jam::Base* b = readBase(area, &s);
  if (b == nullptr) return dosError(s);
  jam::MessageHeader j;
  if (s = b->readHeader(number, j); !s.ok()) return dosError(s);
  std::string text;
  if (s = b->readText(j, text); !s.ok()) return dosError(s);
  body = jam::bodyFromJam(j, text);
  body += '\0';
  return 0;
}

int jamSetAttributes(AreaPos area, uint16_t number, uint32_t set, uint32_t clear) {
  jam::Writer w;
  if (int rc = openWriter(area, w); rc != 0) return rc;
  return dosError(w.setAttributes(number, set, clear));
}

ReadResult jamRead(AreaPos area, uint16_t number, Message& out) {
  AreaRecord* a = areaAt(area);
  if (a == nullptr) return ReadResult::cannotOpen;
  if (a->total == 0) return ReadResult::ok;
  jam::MessageHeader j;
  jam::Status s;
  if (!readJamHeader(area, number, j, &s)) {
    return s.error == jam::Error::noSuchMessage || s.error == jam::Error::missing
               ? ReadResult::cannotOpen
               : ReadResult::shortHeader;
  }
  std::string body;
  if (jamReadBody(area, number, body) != 0) return ReadResult::shortHeader;
  out.msgId.clear();
  out.replyId.clear();
  out.charset = translateState.areaIndex;
  out.header = headerFromJam(j);
  BodyParser parser(out, false);
  parser.feed(std::string_view(body).substr(0, body.find('\0')));
  parser.finish();
  // Where a body too long for the text was left, counted as in a *.MSG file of the same body
  // (readMessageRest gives the rest from readBody).
  out.stop = BodyReadStop{};
  out.stop.area = area;
  out.stop.number = number;
  out.stop.cut = parser.stopped;
  out.stop.restOffset = kStoredHeaderSize + parser.storedLineStart;
  out.stop.keepLines = parser.storedLineFirst - 1;
  out.stop.fileSize = static_cast<int64_t>(kStoredHeaderSize + body.size());
  if (completeReadMessage(*a, out)) jamSetAttributes(area, number, jam::kMsgRead, 0);
  return ReadResult::ok;
}

int storeNew(const MsgHeader& header, std::string_view body, AreaPos area, LogAction action,
             bool isCurrent, std::string_view statusText, uint16_t* savedNumber,
             AreaPos sourceArea) {
  AreaRecord* a = areaAt(area);
  if (a == nullptr) return kDosPathNotFound;
  if (!a->scanned) jamScan(area, false);
  StatusBox(std::string(statusText) + std::to_string(a->highest + 1));
  std::string text;
  // Written here: Local, and not Sent, so the tosser exports it.
  jam::MessageHeader j = headerToJam(header, a->kind, body, typeBits(a->kind), &text);
  j.attribute = (j.attribute | jam::kMsgLocal) & ~jam::kMsgSent;
  j.replyTo = header.replyTo;
  jam::Writer w;
  forgetBase();
  jam::Status s = w.open(basePath(area));
  if (s.error == jam::Error::missing) {
    // The first message of an area the tosser has not written into yet.
    if (jam::Status c = jam::createBase(basePath(area), 1, j.dateWritten); !c.ok())
      return dosError(c);
    s = w.open(basePath(area));
  }
  if (!s.ok()) return dosError(s);
  uint32_t n = 0;
  if (s = w.append(j, text, &n); !s.ok()) return dosError(s);
  if (n > kHighestShown) return kAreaFullError;
  forgetBase();
  noteNewMessage(area, static_cast<uint16_t>(n), header, action, isCurrent,
                 n != uint32_t{a->highest} + 1, savedNumber, sourceArea);
  return 0;
}

int jamSaveNew(const MsgHeader& header, MsgLines& text, std::span<const std::string> notes,
               AreaPos area, LogAction action, std::string_view replyToId, bool isCurrent,
               uint16_t* savedNumber, std::string_view bodyTail,
               std::span<const std::string> trailer, AreaPos sourceArea) {
  const AreaRecord* a = areaAt(area);
  if (a == nullptr) return kDosPathNotFound;
  MsgHeader copy = header;
  const std::string body =
      newMessageBody(copy, a->kind, text, notes, replyToId, bodyTail, trailer);
  return storeNew(copy, body, area, action, isCurrent, kSavingText, savedNumber, sourceArea);
}

int jamRewrite(AreaPos area, uint16_t number, const MsgHeader& header, MsgLines& text) {
  const AreaRecord* a = areaAt(area);
  if (a == nullptr) return kDosPathNotFound;
  jam::Writer w;
  if (int rc = openWriter(area, w); rc != 0) return rc;
  jam::MessageHeader old;
  if (jam::Status s = w.readHeader(number, old); !s.ok()) return dosError(s);
  std::string body;
  writeBody(text, body, false);
  std::string rest;
  jam::MessageHeader j = headerToJam(header, a->kind, body, old.attribute, &rest);
  j.replyTo = old.replyTo, j.reply1st = old.reply1st, j.replyNext = old.replyNext;
  j.dateReceived = old.dateReceived, j.dateProcessed = old.dateProcessed;
  return dosError(w.rewrite(number, j, rest));
}

// An address subfield with the net and node given, its zone and point kept.
void setNetNode(jam::MessageHeader& j, uint16_t id, uint16_t net, uint16_t node) {
  for (jam::Subfield& f : j.subfields) {
    if (f.loId != id) continue;
    NetAddress a = parseAddress(f.data, false);
    a.net = static_cast<int16_t>(net);
    a.node = static_cast<int16_t>(node);
    f.data = formatAddress(a);
    return;
  }
  if (net != 0 || node != 0) {
    j.add(id, formatAddress(NetAddress{0, static_cast<int16_t>(net), static_cast<int16_t>(node), 0}));
  }
}

int jamPatchHeaderWords(AreaPos area, uint16_t number, const HeaderWords& words) {
  jam::Writer w;
  if (int rc = openWriter(area, w); rc != 0) return rc;
  jam::MessageHeader j;
  if (jam::Status s = w.readHeader(number, j); !s.ok()) return dosError(s);
  HeaderWords now;
  if (!jamReadHeaderWords(area, number, now)) return kDosDiskReadError;
  if (words.destNet != now.destNet || words.destNode != now.destNode ||
      words.origNet != now.origNet || words.origNode != now.origNode || words.cost != now.cost) {
    // Addresses are subfields and the cost a field with no patch of its own: the header is
    // written anew (the text as it is), with every word given.
    std::string text;
    if (jam::Status s = w.readText(j, text); !s.ok()) return dosError(s);
    // Only an address that was changed is written: echomail keeps having no DADDRESS.
    if (words.origNet != now.origNet || words.origNode != now.origNode)
      setNetNode(j, jam::kOAddress, words.origNet, words.origNode);
    if (words.destNet != now.destNet || words.destNode != now.destNode)
      setNetNode(j, jam::kDAddress, words.destNet, words.destNode);
    j.cost = words.cost;
    j.attribute = jam::jamAttributesFromMsg(words.attributes, j.attribute);
    j.replyTo = words.replyTo;
    j.reply1st = words.nextReply;
    return dosError(w.rewrite(number, j, text));
  }
  const uint32_t want = jam::jamAttributesFromMsg(words.attributes, j.attribute);
  if (want != j.attribute) {
    if (jam::Status s = w.setAttributes(number, want & ~j.attribute, j.attribute & ~want); !s.ok())
      return dosError(s);
  }
  if (words.replyTo != shownNumber(j.replyTo) || words.nextReply != shownNumber(j.reply1st)) {
    return dosError(w.setReplyLinks(number, words.replyTo, words.nextReply, j.replyNext));
  }
  return 0;
}

// Deleted, with the reply links around it closed: its parent or elder sibling points past it
// to its next sibling, and its replies no longer name it.
int jamRemove(AreaPos area, uint16_t number) {
  jam::Writer w;
  if (int rc = openWriter(area, w); rc != 0) return rc;
  jam::MessageHeader gone;
  if (jam::Status s = w.readHeader(number, gone); !s.ok()) return dosError(s);
  // A chain longer than the base is a loop: the walks stop there.
  const size_t limit = w.index().size();
  jam::MessageHeader h;
  if (gone.replyTo != 0 && w.readHeader(gone.replyTo, h).ok()) {
    if (h.reply1st == number) {
      w.setReplyLinks(gone.replyTo, h.replyTo, gone.replyNext, h.replyNext);
    } else {
      uint32_t at = h.reply1st;
      for (size_t steps = 0; at != 0 && steps < limit && w.readHeader(at, h).ok(); ++steps) {
        if (h.replyNext == number) {
          w.setReplyLinks(at, h.replyTo, h.reply1st, gone.replyNext);
          break;
        }
        at = h.replyNext;
      }
    }
  }
  uint32_t child = gone.reply1st;
  for (size_t steps = 0; child != 0 && steps < limit && w.readHeader(child, h).ok(); ++steps) {
    if (h.replyTo == number) w.setReplyLinks(child, 0, h.reply1st, h.replyNext);
    child = h.replyNext;
  }
  return dosError(w.setAttributes(number, jam::kMsgDeleted, 0));
}

bool jamExists(AreaPos area, uint16_t number) {
  jam::MessageHeader j;
  return readJamHeader(area, number, j, nullptr);
}

int jamReadProblem(AreaPos area, uint16_t number) {
  jam::MessageHeader j;
  jam::Status s;
  return readJamHeader(area, number, j, &s) ? 0 : dosError(s);
}

int jamWriteLastRead(AreaPos area) {
  const AreaRecord* a = areaAt(area);
  if (a == nullptr || !a->scanned || unreadAtScan().contains(basePath(area))) return 0;
  jam::LastRead r;
  bool found = false;
  const std::string& name = config.sysopName;
  const std::string jlr = jam::basePaths(basePath(area)).jlr;
  if (jam::readLastRead(basePath(area), name, r, &found).ok() && found &&
      std::min(r.lastReadMsg, kHighestShown) == a->lastRead) {
    noteLastReadWrite(area, jlr, 0);
    return 0;
  }
  jam::Writer w;
  int rc = openWriter(area, w);
  if (rc == 0) {
    const uint32_t crc = jam::crc32Lower(name);
    r.userCrc = crc;
    if (!found) r.userId = crc;
    r.lastReadMsg = a->lastRead;
    r.highReadMsg = std::max(r.highReadMsg, r.lastReadMsg);
    rc = dosError(w.writeLastRead(r));
  }
  noteLastReadWrite(area, jlr, rc);
  return rc;
}

int jamSaveNewBytes(const MsgHeader& header, std::string_view body, AreaPos area,
                    LogAction action, bool isCurrent, std::string_view statusText,
                    uint16_t* savedNumber, AreaPos sourceArea) {
  return storeNew(header, body, area, action, isCurrent, statusText, savedNumber, sourceArea);
}

// What a search looks through, into out: the names and the subject (cut as the header holds
// them), each ended by a NUL, then from *bodyAt on the body as readBody gives it.
void searchBytes(const jam::MessageHeader& j, std::string_view text, std::string& out,
                 size_t* bodyAt) {
  out.clear();
  auto field = [&](uint16_t id, size_t max) {
    for (const jam::Subfield& f : j.subfields) {
      if (f.loId != id) continue;
      out.append(std::string_view(f.data).substr(0, max));
      break;
    }
    out += '\0';
  };
  field(jam::kSenderName, kNameMax);
  field(jam::kReceiverName, kNameMax);
  field(jam::kSubject, kSubjectMax);
  *bodyAt = out.size();
  jam::appendBodyFromJam(j, text, out);
  out += '\0';
}

// The bytes in blocks of at most size, the header's text before bodyAt and the body after it
// never in one.
bool handOver(std::string_view all, size_t bodyAt, size_t size,
              const std::function<bool(std::string_view, StoredPart)>& each) {
  for (size_t at = 0; at < all.size();) {
    const size_t end = std::min({at + size, all.size(), at < bodyAt ? bodyAt : all.size()});
    if (!each(all.substr(at, end - at), at < bodyAt ? StoredPart::headerText : StoredPart::body))
      return false;
    at = end;
  }
  return true;
}

int jamReadBlocks(AreaPos area, uint16_t number, char*, size_t size,
                  const std::function<bool(std::string_view)>& each) {
  if (size == 0) return kDosInvalidHandle;
  jam::Status s;
  const jam::Base* b = readBase(area, &s);
  if (b == nullptr) return dosError(s);
  jam::MessageHeader j;
  std::string text, all;
  if (s = b->readHeader(number, j); !s.ok()) return dosError(s);
  if (s = b->readText(j, text); !s.ok()) return dosError(s);
  size_t bodyAt = 0;
  searchBytes(j, text, all, &bodyAt);
  handOver(all, all.size(), size, [&](std::string_view block, StoredPart) { return each(block); });
  return 0;
}

// The base opened once for the whole walk, each header from the .jhr window and each text
// from the .jdt window (in a base written in number order both are read straight through).
void jamWalkBlocks(AreaPos area, std::span<const uint16_t> numbers, char*, size_t size,
                   const BytesWalk& walk) {
  jam::Status opened;
  const jam::Base* b = readBase(area, &opened);
  jam::MessageHeader j;
  std::string all;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (walk.before && !walk.before(i)) return;
    int rc = dosError(opened);
    if (b != nullptr) {
      std::string_view text;
      jam::Status s = b->readHeader(numbers[i], j);
      if (s.ok()) s = b->textView(j, text);
      rc = dosError(s);
      if (rc == 0 && size == 0) rc = kDosInvalidHandle;
      if (rc == 0) {
        size_t bodyAt = 0;
        searchBytes(j, text, all, &bodyAt);
        handOver(all, bodyAt, size, walk.each);
      }
    }
    if (walk.after) walk.after(i, rc);
  }
}

// The reply becomes the answered message's Reply1st, or the ReplyNext of its last reply so
// far; `number` comes back as the message that points to it (0 when the answered one is gone,
// and then the reply names no message).
int jamLinkReply(AreaPos area, uint16_t& number, uint16_t newReply) {
  jam::Writer w;
  if (int rc = openWriter(area, w); rc != 0) return rc;
  jam::MessageHeader h;
  if (!w.readHeader(number, h).ok()) {
    number = 0;
    jam::MessageHeader reply;
    if (!w.readHeader(newReply, reply).ok()) return 0;
    return dosError(w.setReplyLinks(newReply, 0, reply.reply1st, reply.replyNext));
  }
  if (h.reply1st == 0 || h.reply1st == newReply) {
    return dosError(w.setReplyLinks(number, h.replyTo, newReply, h.replyNext));
  }
  // A chain longer than the base is a loop: the reply takes the place where the walk ends.
  uint32_t at = h.reply1st;
  for (size_t steps = 0; steps <= w.index().size(); ++steps) {
    jam::MessageHeader sibling;
    if (!w.readHeader(at, sibling).ok()) break;
    if (sibling.replyNext == 0 || sibling.replyNext == newReply ||
        steps == w.index().size()) {
      number = shownNumber(at);
      return dosError(w.setReplyLinks(at, sibling.replyTo, sibling.reply1st, newReply));
    }
    at = sibling.replyNext;
  }
  return dosError(w.setReplyLinks(number, h.replyTo, newReply, h.replyNext));
}

constexpr MessageBase kJamBase = {
    .scan = jamScan,
    .readHeader = jamReadHeader,
    .readHeaderWords = jamReadHeaderWords,
    .read = jamRead,
    .readBody = jamReadBody,
    .saveNew = jamSaveNew,
    .saveNewBytes = jamSaveNewBytes,
    .rewrite = jamRewrite,
    .patchHeaderWords = jamPatchHeaderWords,
    .remove = jamRemove,
    .exists = jamExists,
    .readProblem = jamReadProblem,
    .readLastRead = jamReadLastRead,
    .writeLastRead = jamWriteLastRead,
    .readBlocks = jamReadBlocks,
    .walkBlocks = jamWalkBlocks,
    .linkReply = jamLinkReply,
    // remove closes the links around a message itself.
    .readLinks = [](AreaPos, const std::vector<uint16_t>&, AreaLinks&) {},
    .unlinkDeleted = [](AreaPos, const AreaLinks&, const std::vector<bool>&) {
      return LinkRepair{};
    },
};

// ---- Squish: listed, never opened -----------------------------------------------------------

void squishScan(AreaPos area, bool buildList) {
  scanAreaNumbers(area, buildList, [&](const std::function<void(uint16_t)>&) -> uint16_t {
    if (buildList) showUnreadable(*areaAt(area), "Squish bases are not supported");
    return 0;
  });
}

constexpr MessageBase kSquishBase = {
    .scan = squishScan,
    .readHeader = [](AreaPos, uint16_t, MsgHeader&) { return false; },
    .readHeaderWords = [](AreaPos, uint16_t, HeaderWords&) { return false; },
    .read = [](AreaPos, uint16_t, Message&) { return ReadResult::cannotOpen; },
    .readBody = [](AreaPos, uint16_t, std::string&) { return int{kDosAccessDenied}; },
    .saveNew = [](const MsgHeader&, MsgLines&, std::span<const std::string>, AreaPos, LogAction,
                  std::string_view, bool, uint16_t*, std::string_view,
                  std::span<const std::string>, AreaPos) { return int{kDosAccessDenied}; },
    .saveNewBytes = [](const MsgHeader&, std::string_view, AreaPos, LogAction, bool,
                       std::string_view, uint16_t*, AreaPos) { return int{kDosAccessDenied}; },
    .rewrite = [](AreaPos, uint16_t, const MsgHeader&, MsgLines&) { return int{kDosAccessDenied}; },
    .patchHeaderWords = [](AreaPos, uint16_t, const HeaderWords&) {
      return int{kDosAccessDenied};
    },
    .remove = [](AreaPos, uint16_t) { return int{kDosFileNotFound}; },
    .exists = [](AreaPos, uint16_t) { return false; },
    .readProblem = [](AreaPos, uint16_t) { return int{kDosFileNotFound}; },
    .readLastRead = [](AreaPos) { return uint16_t{0}; },
    .writeLastRead = [](AreaPos) { return 0; },
    .readBlocks = [](AreaPos, uint16_t, char*, size_t, const std::function<bool(std::string_view)>&) {
      return int{kDosFileNotFound};
    },
    .walkBlocks = [](AreaPos area, std::span<const uint16_t> numbers, char* buffer, size_t size,
                     const BytesWalk& walk) {
      walkByReadBlocks(kSquishBase, area, numbers, buffer, size, walk, 0, 0);
    },
    .linkReply = [](AreaPos, uint16_t& number, uint16_t) {
      number = 0;
      return 0;
    },
    .readLinks = [](AreaPos, const std::vector<uint16_t>&, AreaLinks&) {},
    .unlinkDeleted = [](AreaPos, const AreaLinks&, const std::vector<bool>&) {
      return LinkRepair{};
    },
};

}  // namespace

const MessageBase& jamMessageBase() { return kJamBase; }
const MessageBase& squishMessageBase() { return kSquishBase; }

}  // namespace kavel
