#include "core/msgtext.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "core/config.h"
#include "platform/text.h"
#include "platform/platform.h"
#include "translate/charset_kludge.h"
#include "translate/utf8.h"
#include "translate/translate.h"
#include "translate/width.h"

namespace kavel {


namespace {

uint32_t lastMsgIdSerial = 0;
bool msgIdSerialUsed = false;

// The small lists take an entry only while more than this much memory is free.
constexpr uint32_t kSmallListReserve = 200;

constexpr char kSoftBreakByte = '\x8D';
constexpr std::string_view kOriginPrefix = " * Origin: ";
constexpr size_t kOriginAddressMax = 20;

}  // namespace

int lastLine(const MsgLines& t) {
  for (int i = kMaxLines; i >= 1; --i)
    if (!t.lines[i].empty()) return i;
  return 0;
}

void clearMsgLines(MsgLines& t) {
  for (int i = 0; i <= kMaxLines; ++i) {
    t.lines[i].clear();
    t.lineFlags[i] = kHardBreak;
  }
}

void clearMessage(Message& m) {
  m.header = MsgHeader{};
  clearMsgLines(m.text);
  m.msgId.clear();
  m.replyId.clear();
  m.charset = kNoCharset;
  m.stop = BodyReadStop{};
  m.notes.clear();
}

// ---- Reading --------------------------------------------------------------------------------


BodyParser::BodyParser(Message& m, bool lfEnds)
    : lfEndsLines(lfEnds), msg_(&m), line_(&m.text.lines[1]) {
  clearMsgLines(m.text);
}

BodyParser::BodyParser(bool lfEnds, BodyLineFn each)
    : lfEndsLines(lfEnds), each_(std::move(each)), limit_(INT_MAX), line_(&own_) {}

bool BodyParser::feed(char c) {
  ++taken;
  if (!each_ && j > kLoadLineLimit && !atCut.kept) noteCut();
  const bool ok = step(c);
  before = c;
  if (!ok) {
    // Longer than the buffer: held as its first 297 lines, as any long message is shown.
    backToCut();
    stopped = true;
    return false;
  }
  return true;
}

void BodyParser::noteCut() {
  atCut.kept = true;
  atCut.storedLineStart = storedLineStart;
  atCut.storedLineFirst = storedLineFirst;
  atCut.j = j;
  atCut.kludge = kludge;
  atCut.line = msg_->text.lines[static_cast<size_t>(j)];
  atCut.flag = msg_->text.lineFlags[static_cast<size_t>(j)];
  atCut.header = msg_->header;
  atCut.msgId = msg_->msgId;
  atCut.replyId = msg_->replyId;
  atCut.charset = msg_->charset;
}

void BodyParser::backToCut() {
  if (!atCut.kept) return;
  MsgLines& t = msg_->text;
  for (int i = atCut.j; i <= kMaxLines; ++i) {
    t.lines[static_cast<size_t>(i)].clear();
    t.lineFlags[static_cast<size_t>(i)] = kHardBreak;
  }
  t.lines[static_cast<size_t>(atCut.j)] = atCut.line;
  t.lineFlags[static_cast<size_t>(atCut.j)] = atCut.flag;
  storedLineStart = atCut.storedLineStart;
  storedLineFirst = atCut.storedLineFirst;
  j = atCut.j;
  line_ = &t.lines[static_cast<size_t>(j)];
  kludge = atCut.kludge;
  heldSoftBreak = false;
  msg_->header = atCut.header;
  msg_->msgId = atCut.msgId;
  msg_->replyId = atCut.replyId;
  msg_->charset = atCut.charset;
  width_.measure(*line_);
}

void LineWidth::measure(std::string_view line) {
  utf8 = true;
  columns = 0;
  openAt = 0;
  open.clear();
  for (size_t i = 0; i < line.size(); ++i) {
    const bool wasOpen = open.pending();
    char32_t cp = 0;
    switch (open.step(static_cast<uint8_t>(line[i]), cp)) {
      case Utf8Decoder::kChar:
        columns += columnsAdded(cp, (wasOpen ? openAt : i) == 0);
        break;
      case Utf8Decoder::kMore:
        if (!wasOpen) openAt = i;
        break;
      case Utf8Decoder::kBad:
        utf8 = false;
        return;
    }
  }
}

size_t lineColumns(std::string_view line) {
  LineWidth w;
  w.measure(line);
  return w.utf8 && !w.open.pending() ? w.columns : line.size();
}

namespace {

// A line cut with no blank to break at: where a UTF-8 sequence the line ends in, which c goes
// on, starts, so that the wrap moves it whole to the next line; 0 when there is none.
size_t openSequenceStart(std::string_view line, char c) {
  if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) return 0;
  for (size_t back = 1; back <= 3 && back <= line.size(); ++back) {
    const uint8_t b = static_cast<uint8_t>(line[line.size() - back]);
    if ((b & 0xC0) == 0x80) continue;
    const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    return length > back ? line.size() - back : 0;
  }
  return 0;
}

}  // namespace

bool BodyParser::step(char c) {
  if (heldSoftBreak) {
    heldSoftBreak = false;
    if (c == '\x0A') return true;  // a soft line end: both bytes go
    if (!take(kSoftBreakByte)) return false;
    before = kSoftBreakByte;  // a character after all: it is what c follows
  }
  if (c == kSoftBreakByte && softBreakAfter(before, lfEndsLines)) {
    if (j > limit_) return false;
    heldSoftBreak = true;
    return true;
  }
  return take(c);
}

// The line being filled is done; the next one starts (with the words a wrap carried). Empty
// lines past the last one are no text: never stored, and j stops at line 301 (any text that
// follows there makes the body longer than the buffer).
void BodyParser::endLine(bool soft) {
  endKludge();
  if (each_) {  // no limit, so no line count either
    each_(*line_, soft);
    line_->swap(tail_);
    tail_.clear();
    width_.measure(*line_);
    return;
  }
  if (soft) msg_->text.lineFlags[static_cast<size_t>(j)] = kSoftBreak;
  if (j <= kMaxLines) ++j;
  line_ = j <= kMaxLines ? &msg_->text.lines[static_cast<size_t>(j)] : nullptr;
  if (line_ != nullptr) width_.measure(*line_);
}

// Ends the line being filled with a soft break after its first `keep` bytes; the rest begins
// the next line.
void BodyParser::wrapLine(size_t keep) {
  std::string& line = *line_;
  if (keep < line.size()) {
    (each_ ? tail_ : msg_->text.lines[static_cast<size_t>(j) + 1]).assign(line, keep, std::string::npos);
    line.resize(keep);
  }
  endLine(true);
}

// The line, UTF-8 so far, is no UTF-8 from the character that starts at `at` on (a byte that
// cannot go on, or a line end inside a character): from now on its bytes count. One that
// already holds more than that with the `incoming` byte is wrapped first: after its last blank
// when the rest fits in bytes, else before that character, so what stays is whole UTF-8.
BodyParser::Fit BodyParser::leaveUtf8(size_t at, size_t incoming) {
  width_.utf8 = false;
  width_.open.clear();
  const std::string& line = *line_;
  if (line.size() + incoming <= kLoadWrapAt) return Fit::kBytes;
  if (j >= limit_) return Fit::kRefused;
  size_t keep = lastPosOf(line, ' ');
  if (keep <= 1 || line.size() - keep + incoming > kLoadWrapAt) keep = at;
  wrapLine(keep);
  return Fit::kAgain;
}

// c on a line that is well-formed UTF-8 so far: a character wraps the line when it would take
// a column past the 77th, after the last blank or, with none, before the character itself.
BodyParser::Fit BodyParser::fitUtf8(char c) {
  const bool wasOpen = width_.open.pending();
  const size_t at = wasOpen ? width_.openAt : line_->size();  // where c's character starts
  char32_t cp = 0;
  switch (width_.open.step(static_cast<uint8_t>(c), cp)) {
    case Utf8Decoder::kMore:
      if (!wasOpen) width_.openAt = at;
      return Fit::kFits;
    case Utf8Decoder::kBad:
      return leaveUtf8(at, 1);
    case Utf8Decoder::kChar:
      break;
  }
  const size_t w = columnsAdded(cp, at == 0);
  if (width_.columns + w <= kLoadWrapAt) {
    width_.columns += w;
    return Fit::kFits;
  }
  if (j >= limit_) return Fit::kRefused;
  size_t keep = lastPosOf(*line_, ' ');
  if (keep <= 1) keep = at;
  wrapLine(keep);  // the next line is measured with the character's first bytes: c again
  return Fit::kAgain;
}

bool BodyParser::take(char c) {
  if (c == '\x0A' && lfEndsLines) c = '\x0D';
  if (c == '\x00' || c == '\x0A') return true;
  if (c == '\x0D') {
    if (line_ != nullptr && width_.utf8 && width_.open.pending() &&
        leaveUtf8(width_.openAt, 0) == Fit::kRefused)
      return false;
    endLine(false);
    storedLineStart = taken;
    storedLineFirst = j;
    return true;
  }
  if (j > limit_) return false;
  // Each round that wraps leaves a shorter line than the one before; the last one takes c.
  for (;;) {
    if (width_.utf8) {
      const Fit fit = fitUtf8(c);
      if (fit == Fit::kRefused) return false;
      if (fit == Fit::kAgain) continue;
      if (fit == Fit::kFits) break;
    }
    std::string& line = *line_;
    if (line.size() < kLoadWrapAt) break;
    if (j >= limit_) return false;
    size_t p = lastPosOf(line, ' ');
    if (p <= 1) p = openSequenceStart(line, c);
    wrapLine(p > 1 ? p : line.size());
  }
  // Marked after the wrap: a 0x01 that starts the next line makes that line the kludge.
  if (c == kKludgeChar) kludge = true;
  line_->push_back(c);
  return true;
}

bool BodyParser::feed(std::string_view block) {
  const char* p = block.data();
  const char* const end = p + block.size();
  while (p != end) {
    // A run of ordinary bytes goes into the line at once, up to where it would wrap; every
    // byte that can end a line, wrap it or make it a kludge takes the way through feed(char).
    if (!heldSoftBreak && j <= limit_) {
      const char* q = p;
      if (!width_.utf8) {
        if (line_->size() < kLoadWrapAt) {
          const size_t room = std::min<size_t>(kLoadWrapAt - line_->size(),
                                               static_cast<size_t>(end - p));
          while (q != p + room && static_cast<uint8_t>(*q) > 0x0D &&
                 static_cast<uint8_t>(*q) != static_cast<uint8_t>(kSoftBreakByte))
            ++q;
        }
      } else if (!width_.open.pending()) {
        q = plainUtf8Run(p, end);
      }
      if (q != p) {
        if (!each_ && j > kLoadLineLimit && !atCut.kept) noteCut();
        line_->append(p, static_cast<size_t>(q - p));
        taken += static_cast<size_t>(q - p);
        if (width_.utf8) width_.columns = runColumns_;
        before = *(q - 1);
        p = q;
        continue;
      }
    }
    if (!feed(*p)) return false;
    ++p;
  }
  return true;
}

void BodyParser::endKludge() {
  if (kludge && !each_ && j <= kMaxLines)
    applyKludge(msg_->text.lines[static_cast<size_t>(j)], *msg_);
  kludge = false;
}

// From p on, the whole characters that go into a UTF-8 line as they are, up to where it would
// wrap: none that can end a line, wrap it, make it a kludge or be cut by the block's end (a
// 0x8D inside a character may be a soft line end). Their columns are left in runColumns_.
const char* BodyParser::plainUtf8Run(const char* p, const char* end) {
  size_t columns = width_.columns;
  const bool lineStart = line_->empty();
  const std::string_view rest(p, static_cast<size_t>(end - p));
  size_t at = 0;
  while (at < rest.size() && columns < kLoadWrapAt) {
    const uint8_t b = static_cast<uint8_t>(rest[at]);
    if (b < 0x80) {
      if (b <= 0x0D) break;
      ++columns;
      ++at;
      continue;
    }
    size_t next = at;
    const char32_t cp = decodeUtf8At(rest, next);
    if (next == at + 1) break;  // a bad byte, or a sequence the block cuts
    if (rest.substr(at + 1, next - at - 1).find(kSoftBreakByte) != std::string_view::npos) break;
    const size_t w = columnsAdded(cp, lineStart && at == 0);
    if (columns + w > kLoadWrapAt) break;
    columns += w;
    at = next;
  }
  runColumns_ = columns;
  return p + at;
}

void BodyParser::finish() {
  if (heldSoftBreak) {
    heldSoftBreak = false;
    if (!take(kSoftBreakByte)) {
      backToCut();
      stopped = true;
    }
  }
  // The body ends inside a character: the line is no UTF-8.
  if (!stopped && line_ != nullptr && width_.utf8 && width_.open.pending() &&
      leaveUtf8(width_.openAt, 0) == Fit::kRefused) {
    backToCut();
    stopped = true;
  }
  if (each_) {
    if (!line_->empty()) each_(*line_, false);
    line_->clear();
    return;
  }
  endKludge();
}

void loadBodyFromBytes(std::string_view body, Message& m) {
  BodyParser r(m, body.find('\x0D') == std::string_view::npos);
  r.feed(body);
  r.finish();
}

// ---- Writing --------------------------------------------------------------------------------

void writeBody(MsgLines& t, std::string& out, bool withClosingNul) {
  int last = lastLine(t);
  for (int i = 1; i <= last; ++i) {
    std::string& line = t.lines[i];
    if (t.lineFlags[i] == kHardBreak || i == last) {
      out += line;
      out += "\r\n";
    } else {
      // One trailing blank stays in the buffer too: it tells the next write (a series of
      // copies writes the same buffer again) that the break falls between words.
      while (line.size() >= 2 && line.back() == ' ' && line[line.size() - 2] == ' ') line.pop_back();
      out += line;
      out += kSoftBreakByte;
      out += '\n';
    }
  }
  if (withClosingNul) out += '\0';
}

void appendLines(std::string& out, std::span<const std::string> lines) {
  for (const std::string& l : lines) out += l + "\r\n";
}

// ---- Kludge lines ---------------------------------------------------------------------------

namespace {

enum class Kludge { Intl, Fmpt, Topt, None, MsgId, Reply, Charset };

struct KnownKludge {
  std::string_view name;  // compared as a prefix right after the 0x01
  Kludge action;
};

// Recognised in this order; only the start of the line is compared, so "REPLYTO" is a REPLY.
constexpr KnownKludge kKnownKludges[] = {
    {"INTL", Kludge::Intl},    {"FMPT", Kludge::Fmpt},   {"TOPT", Kludge::Topt},
    {"JFCB", Kludge::None},    {"JFCE", Kludge::None},   {"TCL1", Kludge::None},
    {"TCL2", Kludge::None},    {"MSGID", Kludge::MsgId}, {"REPLY", Kludge::Reply},
    {"EID", Kludge::None},     {"VIA", Kludge::None},    {"PATH", Kludge::None},
    {"PID", Kludge::None},     {"CHARSET", Kludge::Charset}, {"CHRS", Kludge::Charset},
};

// Words 2 and 3 with one blank between (just word 2 when there is no third word).
std::string idWords(std::string_view line) {
  std::string r(wordAt(line, 2));
  std::string_view w3 = wordAt(line, 3);
  if (!w3.empty()) {
    r += ' ';
    r += w3;
  }
  return r;  // kept whole: the REPLY of an answer must name the MSGID exactly
}

}  // namespace

void applyKludge(std::string_view line, Message& m) {
  MsgHeader& h = m.header;
  // Only a line that starts with 0x01 is a kludge line, whatever else it contains.
  if (line.empty() || line[0] != kKludgeChar) return;
  std::string_view rest = line.substr(1);
  for (const KnownKludge& k : kKnownKludges) {
    if (rest.substr(0, k.name.size()) != k.name) continue;
    switch (k.action) {
      case Kludge::Intl:
        h.routeTo = h.destAddr;
        h.routeFrom = h.origAddr;
        h.destAddr = parseAddress(wordAt(line, 2), true);
        h.origAddr = parseAddress(wordAt(line, 3), true);
        // A TOPT or FMPT line seen before INTL keeps its point.
        if (h.routeTo.point > 0) {
          h.destAddr.point = h.routeTo.point;
          h.routeTo.point = 0;
        }
        if (h.routeFrom.point > 0) {
          h.origAddr.point = h.routeFrom.point;
          h.routeFrom.point = 0;
        }
        break;
      case Kludge::Fmpt:
        h.origAddr.point = parseInt16(wordAt(line, 2));
        break;
      case Kludge::Topt:
        h.destAddr.point = parseInt16(wordAt(line, 2));
        break;
      case Kludge::MsgId:
        m.msgId = idWords(line);
        break;
      case Kludge::Reply:
        m.replyId = idWords(line);
        break;
      case Kludge::Charset:
        if (config.readCharset) m.charset = charsetKludgeTranslation(line);
        break;
      case Kludge::None:
        break;
    }
    return;
  }
}

namespace {

void queueLine(std::vector<std::string>& kludgeQueue, std::string line) {
  if (kludgeQueue.size() >= kKludgeQueueMax || freeMemoryBytes() <= kSmallListReserve) return;
  if (line.size() > kLineMax) line.resize(kLineMax);
  kludgeQueue.push_back(std::move(line));
}

}  // namespace

uint32_t nextMsgIdSerial() {
  uint32_t now = secondsNow();
  uint32_t serial = now;
  if (msgIdSerialUsed && now <= lastMsgIdSerial) serial = lastMsgIdSerial + 1;
  lastMsgIdSerial = serial;
  msgIdSerialUsed = true;
  return serial;
}

std::string intlKludgeLine(const MsgHeader& h) {
  const int16_t mainZone = config.mainAddress.zone;
  auto foreign = [&](int16_t zone) { return zone != 0 && zone != mainZone; };
  if (!foreign(h.destAddr.zone) && !foreign(h.origAddr.zone)) return {};
  NetAddress dest = h.destAddr, orig = h.origAddr;
  if (dest.zone == 0) dest.zone = mainZone;
  if (orig.zone == 0) orig.zone = mainZone;
  return "\x01" "INTL " + formatAddressNoPoint(dest) + " " + formatAddressNoPoint(orig);
}

std::vector<std::string> kludgeLinesForSave(const MsgHeader& h, AreaKind kind,
                                            std::string_view replyToId) {
  std::vector<std::string> kludgeQueue;
  auto queueLine = [&](std::string line) { kavel::queueLine(kludgeQueue, std::move(line)); };
  if (kind == kAreaNetmail) {
    if (h.origAddr.point > 0) queueLine("\x01" "FMPT " + numberToText(h.origAddr.point));
    if (h.destAddr.point > 0) queueLine("\x01" "TOPT " + numberToText(h.destAddr.point));
    if (std::string intl = intlKludgeLine(h); !intl.empty()) queueLine(intl);
  }
  if ((kind == kAreaNetmail || kind == kAreaEcho) && config.useMsgId) {
    queueLine("\x01" "MSGID: " + formatAddress(config.mainAddress) + " " +
              hex8(nextMsgIdSerial()));
    if (!replyToId.empty()) queueLine("\x01" "REPLY: " + std::string(replyToId));
  }
  for (std::string line : carriedCharsetLines.empty() ? charsetKludgeLines(kind, savedTextSet)
                                                      : carriedCharsetLines)
    queueLine(std::move(line));
  return kludgeQueue;
}

SavedTextSet savedTextSet;
std::vector<std::string> carriedCharsetLines;

std::vector<std::string> charsetKludgeLines(AreaKind kind, const SavedTextSet& ts) {
  std::vector<std::string> lines;
  const bool named = ts.active && ts.named;
  if (named) {
    // FTS-5003: level 2 for a set of one byte a character, 4 for UTF-8.
    lines.push_back("\x01" "CHRS: " + std::string(charsetName(ts.set)) +
                    (ts.set.isUtf8() ? " 4" : " 2"));
  }
  if (config.setCharset && (!config.setCharsetNetmailOnly || kind == kAreaNetmail)) {
    std::string name = translateState.currentTranslation.name;
    // A reader that looks at the CHARSET line alone must not take the text for another set.
    if (named && charsetByName(trimBlanks(name)) != std::optional<Charset>(ts.set))
      name = std::string(charsetName(ts.set));
    lines.push_back("\x01" "CHARSET: " + name);
  }
  return lines;
}

bool addNoteLine(Message& m, std::string_view text) {
  if (m.notes.size() >= kNoteLinesMax || freeMemoryBytes() <= kSmallListReserve) return false;
  // A note in UTF-8 (a copy's, while its names are UTF-8) is cut between characters.
  m.notes.push_back(cutChars(text, kLineMax));
  return true;
}

// ---- Origin line ----------------------------------------------------------------------------

std::string originAddressText(const MsgLines& t) {
  int last = lastLine(t);
  for (int i = 1; i <= last; ++i) {
    const std::string& line = t.lines[i];
    if (line.compare(0, kOriginPrefix.size(), kOriginPrefix) != 0) continue;
    std::string text = line;
    // A long origin line may fill several lines of the buffer: its address is at the end.
    for (int k = i; t.lineFlags[k] == kSoftBreak && k < kMaxLines; ++k)
      text += t.lines[k + 1];
    std::string word = cutTo(wordAt(text, wordCount(text)), kOriginAddressMax);
    size_t b = 0, e = word.size();
    auto strip = [](char c) { return c == '(' || c == ')' || c == ' '; };
    while (b < e && strip(word[b])) ++b;
    while (e > b && strip(word[e - 1])) --e;
    NetAddress a = parseAddress(std::string_view(word).substr(b, e - b), false);
    if (a.net > 0 || a.node > 0) return formatAddress(a);
  }
  return {};
}

void resetMsgTextState() {
  lastMsgIdSerial = 0;
  msgIdSerialUsed = false;
  carriedCharsetLines.clear();
}

}  // namespace kavel
