// The one text buffer (MsgLines), reading and writing a message body, kludge (control)
// lines: applying them to a header while reading and generating them for a new message.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/header.h"

namespace kavel {

constexpr int kMaxLines = 300;        // lines of the buffer, numbered 1..kMaxLines
constexpr int kLoadLineLimit = 297;   // a body longer than the buffer is held as this many lines
constexpr size_t kLineMax = 80;       // characters per line
constexpr size_t kLoadWrapAt = 77;    // reading wraps a line that already holds this many
constexpr size_t kBodyBlockSize = 1024;  // reading works in blocks of this size
constexpr char kKludgeChar = '\x01';  // first byte of a kludge (control) line
constexpr uint8_t kHardBreak = 0;     // lineFlags: line ends with a hard line break
constexpr uint8_t kSoftBreak = 1;     // lineFlags: line was broken by wrapping

// Index 0 is unused so that line numbers can be used as they are.
struct MsgLines {
  std::array<std::string, kMaxLines + 1> lines;
  std::array<uint8_t, kMaxLines + 1> lineFlags{};
};
extern MsgLines msgLines;

// The number of the last non-empty line, 0 when all are empty.
int lastLine();
// Every line empty with a hard break.
void clearMsgLines();

// Values from the kludge lines of the message read last.
constexpr uint8_t kNoCharset = 255;
// Kept whole (a line holds at most 80 characters): only what the screen shows is cut.
extern std::string msgIdText;    // address and serial of its MSGID line
extern std::string replyIdText;  // the same of its REPLY line
extern uint8_t msgCharset;       // translation named by its CHARSET line, 255 = not loaded

// One body parsed into msgLines, kludge lines applied to the header as they end. The message
// base reads the file and feeds it here in blocks; nothing in this folder does I/O.
// Constructing one clears msgLines. A body that fits in the 300 lines is read whole (so a text
// saved from the editor comes back as it was); a longer one is held as its first 297 lines,
// with `taken`, `storedLineStart` and `storedLineFirst` telling where the rest begins.
// Given a line function instead, the parser hands every line to it (the lines the reader
// would show, wrapped alike) with no limit, leaves msgLines and the header alone and applies no
// kludge: the rest of a body longer than the buffer, for a copy that must hold all of it.
using BodyLineFn = std::function<void(std::string_view line, bool soft)>;
struct BodyParser {
  // lfEndsLines: the body holds no CR at all (written with Unix line ends), so LF ends a line.
  // Otherwise its first kludge line would swallow the whole text, and hidden kludges would hide
  // the message.
  BodyParser(MsgHeader& h, bool lfEndsLines);
  BodyParser(MsgHeader& h, bool lfEndsLines, BodyLineFn each);
  // False once reading must stop (the body goes on past line 300).
  bool feed(char c);
  bool feed(std::string_view block);
  // Applies the kludge line still open at the end (with a line function: hands it over).
  void finish();

  MsgHeader& header;
  bool lfEndsLines = false;
  int j = 1;            // the line being filled
  bool kludge = false;  // that line is a kludge line
  // 0x8D followed by LF is a soft line end only where it can be told from a character: in a
  // body with CR line ends always, in one whose lines end in LF alone only after a blank (the
  // "blank 0x8D LF" of a soft break written here). Elsewhere it is a character (CP866 capital
  // EN, a byte of a UTF-8 character) and is kept. It is held until the next byte tells which.
  bool heldSoftBreak = false;
  char before = '\0';   // the byte offered last
  // Where a body longer than the buffer was left: a copy of the message must carry the rest.
  // A stored line (up to its line end) can fill several buffer lines, so the rest is counted
  // from the start of the stored line that was not read whole.
  size_t taken = 0;            // bytes offered so far
  size_t storedLineStart = 0;  // offset of the first byte after the last line end
  int storedLineFirst = 1;     // the buffer line that stored line began in
  bool stopped = false;        // a byte was refused: the body goes on after line 297

 private:
  // What reading had when line 298 was reached: a body that turns out longer than the buffer
  // is held as it was then.
  struct AtCut {
    bool kept = false;
    size_t storedLineStart = 0;
    int storedLineFirst = 1;
    int j = 1;
    bool kludge = false;
    std::string line;  // the line being filled then (a wrap may have begun it)
    uint8_t flag = kHardBreak;
    MsgHeader header;
    std::string msgId, replyId;
    uint8_t charset = 0;
  };
  AtCut atCut;
  bool step(char c);
  bool take(char c);
  void endLine(bool soft);
  void endKludge();
  void noteCut();
  void backToCut();

  BodyLineFn each_;        // set: every line goes here, none into msgLines
  int limit_ = kMaxLines;
  std::string* line_;      // the line being filled (msgLines.lines[j], or own_); none past 300
  std::string own_;
  std::string tail_;       // the words a wrap carries to the next line, with a line function
};

// A whole body already in memory.
void loadBodyFromBytes(std::string_view body, MsgHeader& h);

// Whether the 0x8D of a "0x8D LF" pair after the byte `before` is a soft line end (see
// BodyParser): always where lines end in CR, after a blank where they end in LF alone.
inline bool softBreakAfter(char before, bool lfEndsLines) { return !lfEndsLines || before == ' '; }

// Appends lines 1..lastLine(): hard lines end in CR LF; soft lines keep one of their trailing
// blanks (in the buffer too) and end in blank, 0x8D, LF, or in 0x8D, LF alone when the break
// falls inside a word (the line ends in no blank), so that reading joins the word again. The last
// line always ends in CR LF: a body written here always has a CR, which keeps its soft breaks
// apart from characters. withClosingNul adds the final 0x00 byte
// (a new message appends its echomail trailer first and the NUL itself).
void writeBody(std::string& out, bool withClosingNul);

// Acts on one line if it is a known kludge (INTL FMPT TOPT MSGID REPLY CHARSET).
void applyKludge(std::string_view line, MsgHeader& h);

// Lines generated for a new message (each starts with 0x01, at most 80 characters).
constexpr size_t kKludgeQueueMax = 10;
constexpr size_t kNoteLinesMax = 20;
extern std::vector<std::string> kludgeQueue;
extern std::vector<std::string> noteLines;

// The INTL line of a netmail message from h, or empty when neither zone is foreign (neither 0
// nor the main zone); a zone of 0 is written as the main zone. New messages and changed ones
// share this rule.
std::string intlKludgeLine(const MsgHeader& h);

// Empties kludgeQueue and fills it for h as it will be written into an area of that kind:
// FMPT, TOPT, INTL (netmail), MSGID, REPLY (netmail and echo), CHARSET.
void queueKludgesForSave(const MsgHeader& h, AreaKind kind, bool isReply);
// The MSGID serial of the next new message: the later of secondsNow() and the last one + 1,
// so messages saved within one second of each other still get different serials.
uint32_t nextMsgIdSerial();

// Appends a note line (cut to 80); false when 20 are held or memory is short.
bool addNoteLine(std::string_view text);
void clearNoteLines();

// The queued kludge lines, then the note lines, each followed by CR LF.
void writeQueuedLines(std::string& out);

// The address of the first " * Origin: " line of the body that yields one (formatAddress
// form), or empty.
std::string originAddressText();

void resetMsgTextState();

}  // namespace kavel
