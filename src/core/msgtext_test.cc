#include "core/msgtext.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "core/config.h"
#include "translate/utf8.h"
#include "translate/translate.h"
#include "platform/platform.h"
#include "core/header.h"
#include "platform/overrides.h"

namespace kavel {
namespace {

using namespace std::string_literals;

// The message the checks read into.
Message msg;

class MsgTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetCoreState();
    clearMessage(msg);
    resetTranslateState();
    config.mainAddress = {2, 280, 1, 0};
  }
  void TearDown() override {
    platformOverrides.clock.reset();
    platformOverrides.freeMemory = -1;
    resetTranslateState();
  }
  // Every line 1..n as a list, to compare with an expectation in one go.
  std::vector<std::string> lines(int n) {
    std::vector<std::string> r;
    for (int i = 1; i <= n; ++i) r.push_back(msg.text.lines[i]);
    return r;
  }
  MsgHeader& h = msg.header;
  std::vector<std::string> kludgeQueue;  // the kludge lines of the last kludgeLinesForSave
};

TEST_F(MsgTextTest, LineEndsAndDroppedBytes) {
  // CR ends a line; LF, 0x8D and NUL vanish, also in the middle of the body.
  loadBodyFromBytes("Hello\r\nWorld\x8D\nwide\0 open\r\r\nend\0tail"s, msg);
  EXPECT_EQ(lastLine(msg.text), 4);
  EXPECT_EQ(lines(4), (std::vector<std::string>{"Hello", "Worldwide open", "", "endtail"}));
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(msg.text.lineFlags[i], kHardBreak);
}

TEST_F(MsgTextTest, ABodyWithoutAnyCrEndsItsLinesAtLf) {
  // Written with Unix line ends: the kludge ends at its LF instead of swallowing the text.
  loadBodyFromBytes("\x01MSGID: 2:280/1 1234abcd\nHello\nsoft \x8D\nbreak\n\nend"s, msg);
  EXPECT_EQ(lines(lastLine(msg.text)),
            (std::vector<std::string>{"\x01MSGID: 2:280/1 1234abcd", "Hello", "soft break", "", "end"}));
  EXPECT_EQ(msg.msgId, "2:280/1 1234abcd");
  // One CR anywhere, even in the last block of a long file: LF is dropped as usual.
  std::string mixed = "a\nb" + std::string(3000, 'x') + "\r";
  loadBodyFromBytes(mixed, msg);
  EXPECT_EQ(msg.text.lines[1].substr(0, 3), "abx");
}

TEST_F(MsgTextTest, ABodyThatFitsIsReadWholeALongerOneIsHeldAs297Lines) {
  for (int n : {297, 298, 300, 301, 400}) {
    SCOPED_TRACE(n);
    std::string body = "\x01MSGID: 2:280/1 00000001\r";
    for (int i = 2; i <= n; ++i) body += "L" + std::to_string(i) + "\r\n";
    body += "\r\n"s + '\0';  // an empty line and the closing NUL are no more text
    if (n > 300) {
      body.replace(body.rfind("L298"), 4, "\x01MSGID: 2:280/1 00000298");
    }
    BodyParser r(msg, false);
    r.feed(body);
    r.finish();
    EXPECT_EQ(lastLine(msg.text), n <= 300 ? n : 297);
    EXPECT_EQ(msg.text.lines[static_cast<size_t>(lastLine(msg.text))], "L" + std::to_string(lastLine(msg.text)));
    EXPECT_EQ(r.stopped, n > 300);
    // The kludge lines of what is not held change nothing.
    EXPECT_EQ(msg.msgId, "2:280/1 00000001");
    if (n > 300) {
      EXPECT_EQ(r.storedLineFirst, 298);
    }
  }
}

TEST_F(MsgTextTest, WrapAt77) {
  // No blank: 77 characters stay, the rest goes on, nothing is lost.
  loadBodyFromBytes(std::string(100, 'x') + "\r\n", msg);
  EXPECT_EQ(lastLine(msg.text), 2);
  EXPECT_EQ(msg.text.lines[1], std::string(77, 'x'));
  EXPECT_EQ(msg.text.lineFlags[1], kSoftBreak);
  EXPECT_EQ(msg.text.lines[2], std::string(23, 'x'));
  EXPECT_EQ(msg.text.lineFlags[2], kHardBreak);

  // Words: broken after the last blank before the limit; line 1 ends in that blank.
  std::string unit = "abcde ";
  std::string para;
  for (int i = 0; i < 20; ++i) para += unit;
  loadBodyFromBytes(para + "\r", msg);
  std::string twelve, eight;
  for (int i = 0; i < 12; ++i) twelve += unit;
  for (int i = 0; i < 8; ++i) eight += unit;
  EXPECT_EQ(lines(2), (std::vector<std::string>{twelve, eight}));
  EXPECT_EQ(msg.text.lineFlags[1], kSoftBreak);

  // A blank only at position 1 does not count as a break point.
  loadBodyFromBytes(" " + std::string(76, 'x') + "yz", msg);
  EXPECT_EQ(lines(2), (std::vector<std::string>{" " + std::string(76, 'x'), "yz"}));
}

// A line that is well-formed UTF-8 wraps at 77 columns, one that is not at 77 bytes; nothing is
// lost, a wrap never splits a character or parts a mark from its letter, and what stays on a
// line that turns out not to be UTF-8 is whole UTF-8.
TEST_F(MsgTextTest, Utf8LinesWrapByColumnsOthersByBytes) {
  auto times = [](std::string_view s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  const std::string zhe = "\xD0\x96", sun = "\xE6\x97\xA5", smile = "\xF0\x9F\x98\x80";
  const std::string acute = "\xCC\x81";
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> lines;  // empty: only the checks below
  };
  const Case cases[] = {
      {"Cyrillic without blanks", times(zhe, 100) + "\r", {times(zhe, 77), times(zhe, 23)}},
      {"Cyrillic words", times("\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE ", 20) + "\r",
       {times("\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE ", 12),
        times("\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE ", 8)}},
      {"CJK: the 39th would take columns 77 and 78", times(sun, 50) + "\r",
       {times(sun, 38), times(sun, 12)}},
      {"emoji after 76 letters", std::string(76, 'x') + smile + "\r",
       {std::string(76, 'x'), smile}},
      {"a letter with 10 000 marks", "a" + times(acute, 10000) + "b\r",
       {"a" + times(acute, 10000) + "b"}},
      {"marks stay with their letter", std::string(76, 'x') + "e" + acute + "f\r",
       {std::string(76, 'x') + "e" + acute, "f"}},
      {"CP866 counts bytes", times("\x8F\xE0", 50) + "\r",
       {times("\x8F\xE0", 38) + "\x8F", "\xE0" + times("\x8F\xE0", 11)}},
      {"a bad byte after 77 bytes", times(zhe, 60) + "\xFF" + "abc\r",
       {times(zhe, 60), "\xFF" "abc"}},
      {"a bad byte after words", times(zhe + " ", 30) + zhe + zhe + "\xFF\r",
       {times(zhe + " ", 30), zhe + zhe + "\xFF"}},
      {"a line end inside a character", times(zhe, 60) + "\xD0\rnext\r",
       {times(zhe, 60), "\xD0", "next"}},
      {"the body ends inside a character", times(zhe, 60) + "\xE6\x97", {times(zhe, 60), "\xE6\x97"}},
      {"2 000 wide characters", times(sun, 2000) + "\r", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool lfEnds : {false, true}) {
      std::string body = c.body;
      if (lfEnds) std::replace(body.begin(), body.end(), '\r', '\n');
      BodyParser r(msg, lfEnds);
      r.feed(body);
      r.finish();
      const int last = lastLine(msg.text);
      if (!c.lines.empty()) {
        EXPECT_EQ(lines(last), c.lines) << lfEnds;
      }
      std::string joined;
      for (int i = 1; i <= last; ++i) {
        const std::string& l = msg.text.lines[static_cast<size_t>(i)];
        EXPECT_LE(lineColumns(l), kLoadWrapAt) << "line " << i;
        joined += l;
        if (msg.text.lineFlags[static_cast<size_t>(i)] == kHardBreak) joined += lfEnds ? '\n' : '\r';
      }
      EXPECT_EQ(joined.substr(0, body.size()), body) << "every byte kept, in order";
    }
  }
  // The 2 000 wide characters: 38 to a line, each line whole.
  loadBodyFromBytes(times(sun, 2000) + "\r", msg);
  EXPECT_EQ(lastLine(msg.text), 53);
  for (int i = 1; i < 53; ++i) EXPECT_EQ(msg.text.lines[static_cast<size_t>(i)], times(sun, 38)) << i;

  // Written and read again: the same lines.
  loadBodyFromBytes(times("\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE" + sun + " ", 40) + "\r", msg);
  const std::vector<std::string> before = lines(lastLine(msg.text));
  std::string out;
  writeBody(msg.text, out, true);
  loadBodyFromBytes(out, msg);
  EXPECT_EQ(lines(lastLine(msg.text)), before);
}

TEST_F(MsgTextTest, LineColumnsCountCharactersOfUtf8AndBytesOfAnythingElse) {
  struct Case {
    std::string line;
    size_t columns;
  };
  const Case cases[] = {
      {"", 0},
      {"abc\x01", 4},
      {"\xD0\x96\xD0\x96", 2},            // Cyrillic: a column each
      {"\xE6\x97\xA5x", 3},                // CJK: two
      {"\xCC\x81", 1},                      // a mark with nothing before it: its no-break space
      {"a\xCC\x81\xCC\x81", 1},              // marks on a letter: none
      {"\xD0\x96\xE6\x97", 4},              // cut inside a character: bytes
      {"\xD0\x96\xFF", 3},                  // a bad byte: bytes
      {"\x8F\xE0\xA8\xA2\xA5\xE2", 6},       // CP866
      {"\xC0\xAF", 2},                      // over-long
      {"\xED\xA0\x80", 3},                  // a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(lineColumns(c.line), c.columns) << c.line;
}

// A body of wrapped UTF-8 lines longer than the buffer: the rest begins exactly at the stored
// line that was not read whole, and the lines held are the body before it.
TEST_F(MsgTextTest, AUtf8BodyLongerThanTheBufferKeepsItsRestExact) {
  std::string stored;  // 100 Cyrillic letters and a CJK character: two buffer lines
  for (int i = 0; i < 100; ++i) stored += "\xD0\x96";
  stored += "\xE6\x97\xA5";
  for (int extra : {0, 1, 2}) {
    SCOPED_TRACE(extra);
    std::string body;
    for (int i = 0; i < 149; ++i) body += stored + "\r\n";
    body += std::string(static_cast<size_t>(extra) * 40, 'y') + stored + "\r\n";  // line 299..
    body += "last\r\n";
    BodyParser r(msg, false);
    r.feed(body);
    r.finish();
    ASSERT_TRUE(r.stopped);
    ASSERT_LT(r.storedLineStart, body.size());
    // It starts right after a CR (the LF after it is no text).
    EXPECT_EQ(body[r.storedLineStart - 1], '\r') << r.storedLineStart;
    std::string held;
    for (int i = 1; i < r.storedLineFirst; ++i) {
      held += msg.text.lines[static_cast<size_t>(i)];
      if (msg.text.lineFlags[static_cast<size_t>(i)] == kHardBreak) held += "\r\n";
    }
    EXPECT_TRUE(held == body.substr(0, r.storedLineStart + 1)) << held.size() << " " << r.storedLineStart;
    EXPECT_EQ(r.storedLineFirst, 297);
    EXPECT_LE(lastLine(msg.text), 298);
  }
}

TEST_F(MsgTextTest, WrapNearTheLineLimit) {
  // Line 297 wraps into line 298, which keeps one byte; a body that goes on past line 300 is
  // held so.
  std::string body;
  for (int i = 1; i <= 296; ++i) body += "l\r";
  body += std::string(80, 'z') + "\r\nafter\r\n";
  for (int i = 1; i <= 5; ++i) body += "more\r\n";
  loadBodyFromBytes(body, msg);
  EXPECT_EQ(msg.text.lines[297], std::string(77, 'z'));
  EXPECT_EQ(msg.text.lines[298], "z");
  EXPECT_EQ(lastLine(msg.text), 298);
}

TEST_F(MsgTextTest, WriteBodyBytes) {
  msg.text.lines[1] = "Hard line";
  msg.text.lines[2] = "soft with blanks   ";
  msg.text.lineFlags[2] = kSoftBreak;
  msg.text.lines[3] = "";
  msg.text.lines[4] = "last";
  std::string out = "HDR";
  writeBody(msg.text, out, true);
  EXPECT_EQ(out, "HDRHard line\r\nsoft with blanks \x8D\n\r\nlast\r\n\0"s);
  EXPECT_EQ(msg.text.lines[2], "soft with blanks ");  // trimmed to one blank in the buffer too
  // A break inside a word gets no blank (reading joins the word again); the last line ends
  // hard even when its flag is soft.
  clearMsgLines(msg.text);
  msg.text.lines[1] = "https://example.org/aaaa";
  msg.text.lineFlags[1] = kSoftBreak;
  msg.text.lines[2] = "aaaa";
  msg.text.lineFlags[2] = kSoftBreak;
  out.clear();
  writeBody(msg.text, out, false);
  EXPECT_EQ(out, "https://example.org/aaaa\x8D\naaaa\r\n");
  loadBodyFromBytes(out, msg);
  EXPECT_EQ(lines(lastLine(msg.text)), std::vector<std::string>{"https://example.org/aaaaaaaa"});
  msg.text.lines[1] = "Hard line";
  msg.text.lines[2] = "soft with blanks   ";
  msg.text.lineFlags[2] = kSoftBreak;
  msg.text.lines[3] = "";
  msg.text.lines[4] = "last";
  out.clear();
  writeBody(msg.text, out, false);
  EXPECT_EQ(out, "Hard line\r\nsoft with blanks \x8D\n\r\nlast\r\n");
  clearMsgLines(msg.text);
  out.clear();
  writeBody(msg.text, out, true);
  EXPECT_EQ(out, "\0"s);
}

TEST_F(MsgTextTest, SoftBreaksFlowBackTogether) {
  msg.text.lines[1] = "The quick brown fox ";
  msg.text.lineFlags[1] = kSoftBreak;
  msg.text.lines[2] = "jumps over the lazy dog.";
  msg.text.lines[3] = "Next paragraph.";
  std::string out;
  writeBody(msg.text, out, true);
  loadBodyFromBytes(out, msg);
  EXPECT_EQ(lastLine(msg.text), 2);
  EXPECT_EQ(lines(2), (std::vector<std::string>{"The quick brown fox jumps over the lazy dog.",
                                                "Next paragraph."}));
}

TEST_F(MsgTextTest, LongParagraphRoundTripIsStable) {
  // A paragraph read, written and read again gives the same lines and the same bytes.
  std::string para;
  for (int i = 0; i < 60; ++i) para += "word" + std::to_string(i) + " ";
  loadBodyFromBytes(para + "\r\n", msg);
  std::vector<std::string> first = lines(lastLine(msg.text));
  std::string once;
  writeBody(msg.text, once, true);
  loadBodyFromBytes(once, msg);
  EXPECT_EQ(lines(lastLine(msg.text)), first);
  std::string twice;
  writeBody(msg.text, twice, true);
  EXPECT_EQ(twice, once);
}

TEST_F(MsgTextTest, IntlAndPointsInBothOrders) {
  for (const char* body : {"\x01INTL 2:280/1 1:105/6\r\x01TOPT 3\r",
                           "\x01TOPT 3\r\x01INTL 2:280/1 1:105/6\r"}) {
    h = MsgHeader{};
    h.destAddr = {0, 280, 1, 0};
    h.origAddr = {0, 105, 6, 0};
    loadBodyFromBytes(body, msg);
    EXPECT_EQ(h.destAddr, (NetAddress{2, 280, 1, 3})) << body;
    EXPECT_EQ(h.origAddr, (NetAddress{1, 105, 6, 0})) << body;
    EXPECT_EQ(h.routeTo.point, 0);
  }
  // FMPT before INTL keeps its point; the stored net/node go to the route fields.
  h = MsgHeader{};
  h.destAddr = h.routeTo = {0, 280, 9, 0};
  h.origAddr = {0, 105, 6, 0};
  loadBodyFromBytes("\x01" "FMPT 7\r\n\x01INTL 2:280/1 1:105/6\r\n", msg);
  EXPECT_EQ(h.origAddr, (NetAddress{1, 105, 6, 7}));
  EXPECT_EQ(h.routeFrom, (NetAddress{0, 105, 6, 0}));
  EXPECT_EQ(h.routeTo, (NetAddress{0, 280, 9, 0}));
  // INTL with a bare node takes the main net.
  loadBodyFromBytes("\x01INTL 2:5 1:105/6\r", msg);
  EXPECT_EQ(h.destAddr, (NetAddress{2, 280, 5, 0}));
}

TEST_F(MsgTextTest, KludgeTable) {
  loadBodyFromBytes("\x01MSGID: 2:280/1 12345678\r\x01REPLYTO 1:2/3 abc\rtext\r", msg);
  EXPECT_EQ(msg.msgId, "2:280/1 12345678");
  EXPECT_EQ(msg.replyId, "1:2/3 abc");  // only the start of the name is compared
  EXPECT_EQ(msg.text.lines[1], "\x01MSGID: 2:280/1 12345678");  // kludge lines stay in the text

  // Case matters, the 0x01 must come first, unknown and inactive names change nothing.
  msg.msgId.clear();
  h = MsgHeader{};
  loadBodyFromBytes("\x01msgid: 1:1/1 1\r \x01MSGID: 1:1/1 2\r\x01PATH: 280/1\r\x01VIA x\r"
                    "\x01" "FMP 5\r\x01TOPT\r",
                    msg);
  EXPECT_EQ(msg.msgId, "");
  EXPECT_EQ(h, MsgHeader{});

  // The id is kept whole (a cut serial or domain breaks the REPLY of every answer); a lone
  // word gives no trailing blank.
  applyKludge("\x01MSGID: " + std::string(40, 'a') + " b", msg);
  EXPECT_EQ(msg.msgId, std::string(40, 'a') + " b");
  applyKludge("\x01REPLY: 2:280/5555.12@fidonet.org 0123abcd", msg);
  EXPECT_EQ(msg.replyId, "2:280/5555.12@fidonet.org 0123abcd");
  applyKludge("\x01MSGID: 2:280/1", msg);
  EXPECT_EQ(msg.msgId, "2:280/1");
}

TEST_F(MsgTextTest, CharsetKludgeOnlyWhenReadCharset) {
  setTranslationList({"IBMPC", "LATIN-1"}, {"PC", "ISO"});
  loadBodyFromBytes("\x01" "CHARSET: LATIN-1\r", msg);
  EXPECT_EQ(msg.charset, kNoCharset);
  config.readCharset = true;
  loadBodyFromBytes("\x01" "CHARSET: LATIN-1\r", msg);
  EXPECT_EQ(msg.charset, 1);
  loadBodyFromBytes("\x01" "CHARSET: KOI8-R", msg);  // applied at the end of the file too
  EXPECT_EQ(msg.charset, kNoCharset);
}

TEST_F(MsgTextTest, AbsurdNumbersInKludges) {
  h.destAddr = {0, 1, 1, 0};
  loadBodyFromBytes("\x01TOPT 99999\r\x01" "FMPT -5\r", msg);
  EXPECT_EQ(h.destAddr.point, 0);
  EXPECT_EQ(h.origAddr.point, -5);
  loadBodyFromBytes("\x01INTL 70000:-1/abc x\x01y\r", msg);
  EXPECT_EQ(h.destAddr, (NetAddress{0, -1, 0, 0}));
  EXPECT_EQ(h.origAddr, (NetAddress{}));
  // A negative point is not queued as FMPT.
  kludgeQueue = kludgeLinesForSave(h, kAreaNetmail, {});
  EXPECT_TRUE(kludgeQueue.empty());
}

TEST_F(MsgTextTest, WrappedKludgeLineIsAppliedOnce) {
  std::string longId = std::string(70, '9');
  loadBodyFromBytes("\x01MSGID: 2:280/1 " + longId + "\rtext\r", msg);
  // The line wraps at the blank before the long serial; the first part is applied.
  EXPECT_EQ(msg.msgId, "2:280/1");
  EXPECT_EQ(msg.text.lines[2], longId);

  // A kludge that starts exactly where a full line wraps is still applied.
  msg.msgId.clear();
  loadBodyFromBytes(std::string(77, 'x') + "\x01MSGID: 1:1/1 5\r", msg);
  EXPECT_EQ(msg.text.lines[2], "\x01MSGID: 1:1/1 5");
  EXPECT_EQ(msg.msgId, "1:1/1 5");
}

TEST_F(MsgTextTest, QueueForNetmailFromPoint) {
  MsgHeader m;
  m.origAddr = {2, 280, 1, 5};
  m.destAddr = {2, 280, 2, 0};
  kludgeQueue = kludgeLinesForSave(m, kAreaNetmail, {});
  EXPECT_EQ(kludgeQueue, (std::vector<std::string>{"\x01" "FMPT 5"}));
  m.destAddr = {1, 105, 6, 0};
  kludgeQueue = kludgeLinesForSave(m, kAreaNetmail, {});
  EXPECT_EQ(kludgeQueue,
            (std::vector<std::string>{"\x01" "FMPT 5", "\x01INTL 1:105/6 2:280/1"}));
  // A zone of 0 is written as the main zone (the header keeps it).
  m.origAddr = {0, 280, 1, 0};
  kludgeQueue = kludgeLinesForSave(m, kAreaNetmail, {});
  EXPECT_EQ(kludgeQueue, (std::vector<std::string>{"\x01INTL 1:105/6 2:280/1"}));
  EXPECT_EQ(m.origAddr.zone, 0);
  // Not netmail: no addressing lines.
  kludgeQueue = kludgeLinesForSave(m, kAreaEcho, {});
  EXPECT_TRUE(kludgeQueue.empty());
}

TEST_F(MsgTextTest, QueueOrderThenNotes) {
  LocalTime t{2001, 3, 5, 9, 7, 3, 1};
  platformOverrides.clock = t;
  setTranslationList({"IBMPC", "LATIN-1"}, {});
  Translation latin = identityTranslation();
  latin.name = "LATIN-1";
  setCurrentTranslation(latin);
  config.useMsgId = true;
  config.setCharset = true;
  config.mainAddress = {2, 280, 1, 5};
  msg.msgId = "1:105/6 0badf00d";
  MsgHeader m;
  m.origAddr = {2, 280, 1, 5};
  m.destAddr = {1, 105, 6, 2};
  addNoteLine(msg, "* Carbon copy of a message");
  addNoteLine(msg, "* Second note");
  kludgeQueue = kludgeLinesForSave(m, kAreaNetmail, msg.msgId);
  std::string out;
  appendLines(out, kludgeQueue);
  appendLines(out, msg.notes);
  EXPECT_EQ(out,
            "\x01" "FMPT 5\r\n"
            "\x01TOPT 2\r\n"
            "\x01INTL 1:105/6 2:280/1\r\n"
            "\x01MSGID: 2:280/1.5 3aa35737\r\n"
            "\x01REPLY: 1:105/6 0badf00d\r\n"
            "\x01" "CHARSET: LATIN-1\r\n"
            "* Carbon copy of a message\r\n"
            "* Second note\r\n");

  // Echomail: MSGID, REPLY, CHARSET; with NETMAIL-only charset no CHARSET; local: nothing.
  config.setCharsetNetmailOnly = true;
  kludgeQueue = kludgeLinesForSave(m, kAreaEcho, msg.msgId);
  ASSERT_EQ(kludgeQueue.size(), 2u);
  EXPECT_EQ(kludgeQueue[0].substr(0, 8), "\x01MSGID: ");
  EXPECT_EQ(kludgeQueue[1], "\x01REPLY: 1:105/6 0badf00d");
  kludgeQueue = kludgeLinesForSave(m, kAreaLocal, msg.msgId);
  EXPECT_TRUE(kludgeQueue.empty());
  // Not a reply, or no MSGID known: no REPLY.
  config.setCharsetNetmailOnly = false;
  kludgeQueue = kludgeLinesForSave(m, kAreaEcho, {});
  EXPECT_EQ(kludgeQueue.size(), 2u);
  EXPECT_EQ(kludgeQueue[1], "\x01" "CHARSET: LATIN-1");
}

TEST_F(MsgTextTest, MsgIdSerialsAreUniqueWithinARun) {
  LocalTime t{2001, 3, 5, 9, 7, 3, 1};
  platformOverrides.clock = t;
  uint32_t s1 = nextMsgIdSerial();
  uint32_t s2 = nextMsgIdSerial();
  uint32_t s3 = nextMsgIdSerial();
  EXPECT_EQ(s1, secondsNow());
  EXPECT_EQ(s2, s1 + 1);
  EXPECT_EQ(s3, s1 + 2);
  t.minute = 8;  // the clock moves past the last serial: it is used again
  platformOverrides.clock = t;
  EXPECT_EQ(nextMsgIdSerial(), secondsNow());
  t.minute = 0;  // the clock goes back: serials still grow
  platformOverrides.clock = t;
  uint32_t before = secondsAt({2001, 3, 5, 9, 8, 3, 1});
  EXPECT_EQ(nextMsgIdSerial(), before + 1);
}

TEST_F(MsgTextTest, ListLimits) {
  for (int i = 0; i < 25; ++i) addNoteLine(msg, "note " + std::to_string(i));
  ASSERT_EQ(msg.notes.size(), kNoteLinesMax);
  EXPECT_EQ(msg.notes.front(), "note 0");
  EXPECT_EQ(msg.notes.back(), "note 19");
  EXPECT_FALSE(addNoteLine(msg, "one more"));
  msg.notes.clear();
  EXPECT_TRUE(addNoteLine(msg, std::string(100, 'n')));
  EXPECT_EQ(msg.notes[0].size(), kLineMax);
  msg.notes.clear();
  platformOverrides.freeMemory = 200;  // 200 bytes or less: refused without a word
  EXPECT_FALSE(addNoteLine(msg, "x"));
  config.useMsgId = true;
  kludgeQueue = kludgeLinesForSave(MsgHeader{}, kAreaEcho, {});
  EXPECT_TRUE(kludgeQueue.empty());
  platformOverrides.freeMemory = 201;
  EXPECT_TRUE(addNoteLine(msg, "x"));
}

TEST_F(MsgTextTest, OriginAddress) {
  struct Case {
    std::string body;
    std::string want;
  } cases[] = {
      {"Text\r--- x\r * Origin: My BBS (2:280/1)\r", "2:280/1"},
      {" * Origin: Point (2:280/1.5@fidonet)\r", "2:280/1.5"},
      {"no origin here\r", ""},
      {"* Origin: missing blank (2:280/1)\r", ""},
      {" * Origin: nothing useful (here)\r * Origin: second (1:105/6)\r", "1:105/6"},
      {" * Origin: zero (0:0/0)\r", ""},
      {" * Origin: trailing blanks (2:5/6)   \r", "2:5/6"},
  };
  for (const Case& c : cases) {
    loadBodyFromBytes(c.body, msg);
    EXPECT_EQ(originAddressText(msg.text), c.want) << c.body;
  }
  // An origin line broken by wrapping takes its next line along.
  std::string origin = " * Origin: " + std::string(60, 'N') + " Long name (2:280/1234)\r";
  loadBodyFromBytes(origin, msg);
  ASSERT_EQ(msg.text.lineFlags[1], kSoftBreak);
  EXPECT_EQ(originAddressText(msg.text), "2:280/1234");
}

TEST_F(MsgTextTest, RandomBytesKeepTheBufferSound) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 50; ++round) {
    std::string body(static_cast<size_t>(rng() % 40000), '\0');
    for (char& c : body) {
      // Plenty of line ends and kludge markers among the random bytes.
      uint32_t r = rng() % 16;
      c = r == 0 ? '\r' : r == 1 ? '\x01' : r == 2 ? ' ' : static_cast<char>(rng());
    }
    msg.header = MsgHeader{};
    loadBodyFromBytes(body, msg);
    EXPECT_LE(lastLine(msg.text), kMaxLines);
    for (int i = 1; i <= kMaxLines; ++i) {
      const std::string& l = msg.text.lines[i];
      ASSERT_LE(lineColumns(l), kLoadWrapAt) << round << " line " << i;
      ASSERT_EQ(l.find_first_of("\r\n"s + '\0'), std::string::npos) << round;
    }
    EXPECT_LE(msg.msgId.size(), kLineMax);
    EXPECT_LE(msg.replyId.size(), kLineMax);
    std::string out;
    writeBody(msg.text, out, true);  // must not fail on anything read
    EXPECT_EQ(out.back(), '\0');
  }
}

// Runs of plain bytes take a faster way into the buffer than single bytes: however a body is
// cut into blocks, the buffer, its flags and where reading stopped come out the same; and the
// parser with a line function gives the buffer's lines, then goes on past line 297.
TEST_F(MsgTextTest, BlocksBytesAndLineFunctionReadAlike) {
  std::mt19937 rng(777);
  const std::string special = "\r\n\x8D\x01 \0"s;
  for (int round = 0; round < 60; ++round) {
    std::string body;
    const size_t size = rng() % 30000;
    // Characters of two, three and four bytes, a combining mark, and the first byte of one
    // alone, so that UTF-8 lines take the fast way and the byte by byte way too.
    const std::string utf8[] = {"\xD0\x96", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\xCC\x81",
                                "\xD1\x8D", "\xE6"};
    while (body.size() < size) {
      if (rng() % 3 == 0) {
        body += special[rng() % special.size()];
      } else if (round % 3 == 2 && rng() % 2 == 0) {
        const std::string& ch = utf8[rng() % std::size(utf8)];
        for (size_t k = rng() % 60; k > 0; --k) body += ch;
      } else {
        body.append(rng() % 120, static_cast<char>('a' + rng() % 26));
      }
    }
    const bool lfEnds = round % 2 == 1;
    struct Read {
      std::vector<std::string> lines;
      std::vector<uint8_t> flags;
      bool stopped;
      size_t start;
      int first;
      std::string msgId;
    };
    auto read = [&](size_t piece) {
      resetMsgTextState();
      clearMessage(msg);
      msg.header = MsgHeader{};
      BodyParser p(msg, lfEnds);
      for (size_t at = 0; at < body.size() && p.feed(std::string_view(body).substr(at, piece));)
        at += piece;
      p.finish();
      return Read{lines(kMaxLines), {msg.text.lineFlags.begin(), msg.text.lineFlags.end()},
                  p.stopped, p.storedLineStart, p.storedLineFirst, msg.msgId};
    };
    const Read whole = read(body.size() + 1);
    for (size_t piece : {size_t{1}, size_t{7} + rng() % 500}) {
      const Read r = read(piece);
      ASSERT_EQ(r.lines, whole.lines) << round << " piece " << piece;
      EXPECT_EQ(r.flags, whole.flags) << round;
      EXPECT_EQ(r.stopped, whole.stopped) << round;
      EXPECT_EQ(r.start, whole.start) << round;
      EXPECT_EQ(r.first, whole.first) << round;
      EXPECT_EQ(r.msgId, whole.msgId) << round;
    }
    resetMsgTextState();
      clearMessage(msg);
    std::vector<std::pair<std::string, bool>> each;
    msg.header = MsgHeader{};
    BodyParser all(lfEnds, [&](std::string_view l, bool soft) { each.emplace_back(l, soft); });
    all.feed(body);
    all.finish();
    EXPECT_EQ(lastLine(msg.text), 0) << "the buffer is left alone";
    const int held = whole.stopped ? whole.first - 1 : kMaxLines;
    for (int i = 1; i <= held && i <= static_cast<int>(each.size()); ++i) {
      ASSERT_EQ(each[static_cast<size_t>(i - 1)].first, whole.lines[static_cast<size_t>(i - 1)])
          << round << " line " << i;
      EXPECT_EQ(each[static_cast<size_t>(i - 1)].second,
                whole.flags[static_cast<size_t>(i)] == kSoftBreak)
          << round << " line " << i;
    }
    if (whole.stopped) {
      EXPECT_GT(static_cast<int>(each.size()), held) << round;
    }
  }
}

// 0x8D followed by LF is a soft line end; alone it is a character: CP866 capital EN, or a
// byte of a UTF-8 character. It survives reading and every rewrite.
TEST_F(MsgTextTest, ALone8DIsACharacterOnReadingAndWriting) {
  struct Case {
    std::string body;
    std::vector<std::string> lines;
  } cases[] = {
      {"\x8D\xA5\xE2\r"s, {"\x8D\xA5\xE2"}},                     // CP866 "Net"
      {"\xD0\x9D\xD0\xB5\xD1\x82\r"s, {"\xD0\x9D\xD0\xB5\xD1\x82"}},  // the same in UTF-8
      {"soft \x8D\nbreak\r"s, {"soft break"}},
      {"end \x8D\r\nnext\r"s, {"end \x8D", "next"}},
      {"\x8D\x8D\nx\r"s, {"\x8Dx"}},                             // the second one is the soft end
      {"tail\x8D"s, {"tail\x8D"}},                                // at the very end of the body
      // No CR: a soft end only after a blank, as written here; else a character and LF.
      {"unix \x8D\nline\n\x8D\n"s, {"unix line", "\x8D"}},
      {"\x8E\x8D\nnext\n"s, {"\x8E\x8D", "next"}},             // CP866 "ON" at a line end
      {"Toky\xC5\x8D\nnext\n"s, {"Toky\xC5\x8D", "next"}},      // UTF-8 "Tokyo" with macron
      {"ab\x8D\ncd\r\n"s, {"abcd"}},                             // CR line ends: soft
  };
  for (const Case& c : cases) {
    loadBodyFromBytes(c.body, msg);
    EXPECT_EQ(lines(lastLine(msg.text)), c.lines);
  }
  // Written back and read again: the same text.
  std::string words;
  for (int i = 0; i < 12; ++i) words += "\x8D\xA5\xE2 word ";
  loadBodyFromBytes("\x8D\xA5\xE2 \x8D\r"s + words + "\x8D\r", msg);
  ASSERT_EQ(msg.text.lineFlags[2], kSoftBreak);
  std::vector<std::string> before = lines(lastLine(msg.text));
  std::string out;
  writeBody(msg.text, out, true);
  loadBodyFromBytes(out, msg);
  EXPECT_EQ(lines(lastLine(msg.text)), before);
}


}  // namespace
}  // namespace kavel
