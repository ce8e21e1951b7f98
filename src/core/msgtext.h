// A message in memory (Message: header, text lines and what reading found), reading and writing
// a message body, kludge (control) lines: applying them while reading and generating them for
// a new message.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/area_pos.h"
#include "core/header.h"
#include "translate/charsets.h"
#include "translate/utf8.h"

namespace kavel {

constexpr int kMaxLines = 300;        // lines of the buffer, numbered 1..kMaxLines
constexpr int kLoadLineLimit = 297;   // a body longer than the buffer is held as this many lines
constexpr size_t kLineMax = 80;       // characters per line
constexpr size_t kLoadWrapAt = 77;    // reading wraps a line that already holds this many
                                      // columns (see lineColumns)
constexpr size_t kBodyBlockSize = 1024;  // reading works in blocks of this size
constexpr char kKludgeChar = '\x01';  // first byte of a kludge (control) line
constexpr uint8_t kHardBreak = 0;     // lineFlags: line ends with a hard line break
constexpr uint8_t kSoftBreak = 1;     // lineFlags: line was broken by wrapping

// The text of one message, 300 lines. Index 0 is unused so that line numbers can be used as
// they are.
struct MsgLines {
  std::array<std::string, kMaxLines + 1> lines;
  std::array<uint8_t, kMaxLines + 1> lineFlags{};
};

// The number of the last non-empty line, 0 when all are empty.
int lastLine(const MsgLines& t);
// Every line empty with a hard break.
void clearMsgLines(MsgLines& t);

constexpr uint8_t kNoCharset = 255;

// Where reading a body stopped, for the body that is longer than the 300 lines: a copy, forward
// or re-send must carry the whole text, so it takes the rest from the message base.
struct BodyReadStop {
  bool cut = false;          // the stored body goes on after what the text holds
  AreaPos area;              // the message read (the message base fills these two)
  uint16_t number = 0;
  uint64_t restOffset = 0;   // offset of the first stored line not read whole
  int keepLines = 0;         // lines 1..keepLines hold the body before that offset
  bool lfEndsLines = false;  // the body's lines end in LF alone (it holds no CR)
  int64_t fileSize = -1;     // the stored size when it was read
  int readError = 0;         // DOS code of a read that failed part-way (what came before stays)
};

// One message as its owner holds it: the header, the text, and what reading found in it. Each
// owner has its own (the reader the one it shows, a walk over marked messages one it reuses).
struct Message {
  MsgHeader header;
  MsgLines text;
  // Kept whole (a line holds at most 80 characters): only what the screen shows is cut.
  std::string msgId;              // address and serial of its MSGID line
  std::string replyId;            // the same of its REPLY line
  uint8_t charset = kNoCharset;   // translation named by its CHARSET line, 255 = none
  BodyReadStop stop;              // cut or not, and where
  // The note lines a new message carries between its kludge lines and its text (where a copy
  // or a cross-post came from): at most 20 of at most 80 characters. A message read has none.
  std::vector<std::string> notes;
};
// Empty header and text, nothing found.
void clearMessage(Message& m);

// What reading counts of a line: while the line is well-formed UTF-8 the columns of its whole
// characters (a wide character two, a combining mark none), a sequence still open waiting at
// openAt; once it is not, its bytes, as for every single-byte set.
struct LineWidth {
  bool utf8 = true;
  size_t columns = 0;  // while utf8
  size_t openAt = 0;   // where the open sequence starts, while open.pending()
  Utf8Decoder open;
  // Measured afresh from what a line holds.
  void measure(std::string_view line);
};
// The columns reading counts for a whole line: its characters' columns when it is well-formed
// UTF-8, else its bytes. A line read holds at most kLoadWrapAt of them, so UTF-8 text fills the
// line (77 Cyrillic letters, 38 CJK characters) and may hold more than 80 bytes.
size_t lineColumns(std::string_view line);

// One body parsed into a message's text, kludge lines applied to it (header, MSGID, REPLY,
// CHARSET) as they end. The message base reads the file and feeds it here in blocks; nothing in
// this folder does I/O. Constructing one clears the text. A body that fits in the 300 lines is read whole (so a text
// saved from the editor comes back as it was); a longer one is held as its first 297 lines,
// with `taken`, `storedLineStart` and `storedLineFirst` telling where the rest begins.
// Given a line function instead, the parser hands every line to it (the lines the reader
// would show, wrapped alike) with no limit, leaves the message alone and applies no
// kludge: the rest of a body longer than the buffer, for a copy that must hold all of it.
using BodyLineFn = std::function<void(std::string_view line, bool soft)>;
struct BodyParser {
  // lfEndsLines: the body holds no CR at all (written with Unix line ends), so LF ends a line.
  // Otherwise its first kludge line would swallow the whole text, and hidden kludges would hide
  // the message.
  BodyParser(Message& m, bool lfEndsLines);
  BodyParser(bool lfEndsLines, BodyLineFn each);
  // False once reading must stop (the body goes on past line 300).
  bool feed(char c);
  bool feed(std::string_view block);
  // Applies the kludge line still open at the end (with a line function: hands it over).
  void finish();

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
  // What a byte does on a line that is UTF-8 so far.
  enum class Fit : uint8_t { kFits, kBytes, kAgain, kRefused };
  Fit fitUtf8(char c);
  Fit leaveUtf8(size_t at, size_t incoming);
  void wrapLine(size_t keep);
  const char* plainUtf8Run(const char* p, const char* end);
  size_t runColumns_ = 0;
  void endLine(bool soft);
  void endKludge();
  void noteCut();
  void backToCut();

  Message* msg_ = nullptr;  // the message filled (none with a line function)
  BodyLineFn each_;        // set: every line goes here, none into a message
  int limit_ = kMaxLines;
  std::string* line_;      // the line being filled (a line of the text, or own_); none past 300
  std::string own_;
  std::string tail_;       // the words a wrap carries to the next line, with a line function
  LineWidth width_;        // of the line being filled
};

// A whole body already in memory into m's text, its kludges applied to m.
void loadBodyFromBytes(std::string_view body, Message& m);

// Whether the 0x8D of a "0x8D LF" pair after the byte `before` is a soft line end (see
// BodyParser): always where lines end in CR, after a blank where they end in LF alone.
inline bool softBreakAfter(char before, bool lfEndsLines) { return !lfEndsLines || before == ' '; }

// Appends lines 1..lastLine(t): hard lines end in CR LF; soft lines keep one of their trailing
// blanks (in the buffer too) and end in blank, 0x8D, LF, or in 0x8D, LF alone when the break
// falls inside a word (the line ends in no blank), so that reading joins the word again. The last
// line always ends in CR LF: a body written here always has a CR, which keeps its soft breaks
// apart from characters. withClosingNul adds the final 0x00 byte
// (a new message appends its echomail trailer first and the NUL itself).
void writeBody(MsgLines& t, std::string& out, bool withClosingNul);

// Acts on one line if it is a known kludge (INTL FMPT TOPT to m.header, MSGID REPLY CHARSET).
void applyKludge(std::string_view line, Message& m);

// Lines generated for a new message (kludge lines start with 0x01; at most 80 characters).
constexpr size_t kKludgeQueueMax = 10;
constexpr size_t kNoteLinesMax = 20;

// The INTL line of a netmail message from h, or empty when neither zone is foreign (neither 0
// nor the main zone); a zone of 0 is written as the main zone. New messages and changed ones
// share this rule.
std::string intlKludgeLine(const MsgHeader& h);

// The set the text being saved is written in, as a composing flow names it for the time of its
// saves. Not active: the CHARSET line of the translation in force alone, as for every save
// before sets were named. Active and `named`: a CHRS line for `set` first ("NAME 2", "UTF-8 4"),
// and the CHARSET line names the set when the translation in force names another one.
// Active and not named (an ASCII-only text, or bytes of a translation that is no set): the
// CHARSET line alone.
struct SavedTextSet {
  bool active = false;
  bool named = false;
  Charset set;
};
extern SavedTextSet savedTextSet;
// A copy of a message read, in the set it came in (forward, re-send, copy): the original's own
// CHRS and CHARSET lines, which the saves write as they are instead of the ones made for the
// set. Empty: none carried.
extern std::vector<std::string> carriedCharsetLines;
// The CHRS and CHARSET lines a save into an area of that kind writes for the set given
// (CHARSET only as SETCHARSET asks).
std::vector<std::string> charsetKludgeLines(AreaKind kind, const SavedTextSet& ts);

// The kludge lines of h as it will be written into an area of that kind: FMPT, TOPT, INTL
// (netmail), MSGID, REPLY (netmail and echo: names replyToId, the MSGID of the message
// answered, when not empty), CHRS and CHARSET (carriedCharsetLines, else charsetKludgeLines
// of savedTextSet). At most 10, each only while memory is not short.
std::vector<std::string> kludgeLinesForSave(const MsgHeader& h, AreaKind kind,
                                            std::string_view replyToId);
// The MSGID serial of the next new message: the later of secondsNow() and the last one + 1,
// so messages saved within one second of each other still get different serials.
uint32_t nextMsgIdSerial();

// Appends a note line (cut to 80 characters: whole ones of a UTF-8 text, else bytes) to m's
// notes; false when 20 are held or memory is short.
bool addNoteLine(Message& m, std::string_view text);

// Each line followed by CR LF.
void appendLines(std::string& out, std::span<const std::string> lines);

// The address of the first " * Origin: " line of the text that yields one (formatAddress
// form), or empty.
std::string originAddressText(const MsgLines& t);

void resetMsgTextState();

}  // namespace kavel
