#include "msgbase/msgfile.h"
#include "msgbase/msg_maintenance.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>

#include "msgbase/area_files.h"
#include "msgbase/last_read.h"
#include "msgbase/msgbase_test_util.h"
#include "core/area_table.h"
#include "core/config.h"
#include "platform/platform.h"
#include "msgbase/activity_log.h"
#include "core/msgtext.h"
#include "core/header.h"

namespace kavel::testing {
namespace {

// The message the checks read into.
Message msg;

using namespace std::literals;

constexpr std::string_view kDate = "05 Mar 01 09:07:03\0\0"sv;

class MsgFileTest : public MsgbaseTest {
 protected:
  void SetUp() override {
    MsgbaseTest::SetUp();
    clearMessage(msg);
    gTrailerOrigin.clear();
  }
  // The header panel's message before a read, to see that failed reads leave it alone.
  void setScreenMessage() {
    msg.header = MsgHeader{};
    msg.header.fromName = "Untouched";
    clearMsgLines(msg.text);
    msg.text.lines[1] = "old text";
  }
  void expectScreenMessageUntouched() {
    EXPECT_EQ(msg.header.fromName, "Untouched");
    EXPECT_EQ(msg.text.lines[1], "old text");
    EXPECT_EQ(lastLine(msg.text), 1);
  }
  uint16_t storedAttr(AreaPos area, uint16_t n) {
    return storedWord(storedHeaderFromBytes(readBytes(messageFileName(area, n))), kOffAttribute);
  }
  uint16_t storedNext(AreaPos area, uint16_t n) {
    return storedWord(storedHeaderFromBytes(readBytes(messageFileName(area, n))), kOffNextReply);
  }
  uint16_t storedReplyTo(AreaPos area, uint16_t n) {
    return storedWord(storedHeaderFromBytes(readBytes(messageFileName(area, n))), kOffReplyTo);
  }
  // A message with the given nextReply.
  void putLinked(AreaPos area, uint16_t n, uint16_t nextReply, uint16_t replyTo = 0) {
    StoredMsgHeader s = storedHeaderFromBytes(messageBytes("A", "B", "Chain", ""));
    setStoredWord(s, kOffNextReply, nextReply);
    setStoredWord(s, kOffReplyTo, replyTo);
    put(area, std::to_string(n) + ".msg", std::string(storedHeaderBytes(s)) + "Body\r\0"s);
  }
  // The text of a new netmail reply from us to 1:105/5.
  MsgHeader netmailReply() {
    MsgHeader h;
    h.fromName = "Joe Sysop";
    h.toName = "Alice Point";
    h.subject = "Re: Hello there";
    h.dateText = std::string(kDate);
    h.origAddr = NetAddress{2, 280, 1, 0};
    h.destAddr = NetAddress{1, 105, 5, 0};
    h.attributes = kAttrPrivate | kAttrLocal | kAttrInTransit;
    h.replyTo = 12;
    return h;
  }
  void setThreeLineBody() {
    clearMsgLines(msg.text);
    msg.text.lines[1] = "Hello Alice,";
    msg.text.lines[2] = "A soft line ";
    msg.text.lineFlags[2] = kSoftBreak;
    msg.text.lines[3] = "end.";
  }
  static std::string gTrailerOrigin;
  // An echomail trailer with the area's origin, as the composing flows make one.
  static std::vector<std::string> testTrailer(AreaPos a) {
    LoadAreaOrigin(a);
    return {"", "--- KAVEL 3.00", " * Origin: " + originState.areaOrigin + " (2:280/1)",
            "SEEN-BY: 280/1"};
  }
  // Names in the area that look like temporary or partial files.
  std::vector<std::string> leftovers(const std::string& dir) {
    std::vector<std::string> v;
    for (const std::string& n : dirNames(dir)) {
      if (n.rfind(kTempPrefix, 0) == 0) v.push_back(n);
    }
    return v;
  }
};
std::string MsgFileTest::gTrailerOrigin;

// ---- Reading --------------------------------------------------------------------------------

TEST_F(MsgFileTest, ReadsANetmailFixtureAndMarksItReceivedInTheFileOnly) {
  AreaPos a = addTestArea("net", kAreaNetmail);
  std::string bytes = fixture("read_netmail.msg");
  put(a, "3.MSG", bytes);
  ScanArea(a, true);
  ASSERT_EQ(readMessage(a, 3, msg), ReadResult::ok);
  const MsgHeader& h = msg.header;
  EXPECT_EQ(h.fromName, "Alice Point");
  EXPECT_EQ(h.toName, "joe sysop");
  EXPECT_EQ(h.subject, "Hello there");
  EXPECT_EQ(h.dateText, "05 Mar 01 09:07:03");  // up to the first NUL
  EXPECT_EQ(h.destAddr, (NetAddress{2, 280, 1, 0}));
  EXPECT_EQ(h.origAddr, (NetAddress{1, 105, 5, 2}));
  EXPECT_EQ(h.routeTo, (NetAddress{0, 280, 1, 0}));
  EXPECT_EQ(h.replyTo, 7);
  EXPECT_EQ(h.writtenStamp, 0x2A6548E3u);
  EXPECT_EQ(h.arrivedStamp, 0x2A660001u);
  EXPECT_EQ(h.attributes, kAttrPrivate);  // the header on screen keeps its bits
  EXPECT_EQ(msg.msgId, "1:105/5.2 1234abcd");
  EXPECT_EQ(msg.text.lines[4], "Hello Joe,");
  EXPECT_EQ(msg.text.lines[5], "A soft broken line that goes on here.");
  EXPECT_EQ(msg.text.lines[7], "Bye");
  EXPECT_EQ(lastLine(msg.text), 8);
  // Only the received bit changed in the file, in place.
  std::string after = readBytes(dirOf(a) + "3.MSG");
  std::string expected = bytes;
  expected[kOffAttribute] = static_cast<char>(kAttrPrivate | kAttrReceived);
  EXPECT_EQ(after, expected);
  // Already received: the file is not touched again.
  ASSERT_EQ(readMessage(a, 3, msg), ReadResult::ok);
  EXPECT_EQ(readBytes(dirOf(a) + "3.MSG"), expected);
}

TEST_F(MsgFileTest, ReceivedCheckNeedsSysopNameOwnAddressPrivateAndUnreceived) {
  AreaPos a = addTestArea("net", kAreaNetmail);
  struct Case {
    const char* to;
    uint16_t attr;
    const char* intl;  // destination first
    bool marked;
  } cases[] = {
      {"SYSOP", kAttrPrivate, "2:280/1 1:105/5", true},
      {"sysop", kAttrPrivate, "2:280/1 1:105/5", true},
      {"JOE SYSOP", kAttrPrivate, "2:280/1 1:105/5", true},
      {"Joe Sysop", 0, "2:280/1 1:105/5", false},
      {"Someone", kAttrPrivate, "2:280/1 1:105/5", false},
      {"Joe Sysop", kAttrPrivate, "2:280/2 1:105/5", false},
      {"Joe Sysop", kAttrPrivate | kAttrReceived, "2:280/1 1:105/5", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    put(a, std::to_string(n) + ".msg",
        messageBytes("X", c.to, "S", "\x01INTL "s + c.intl + "\rText\r\0"s, c.attr));
    ScanArea(a, true);
    ASSERT_EQ(readMessage(a, static_cast<uint16_t>(n), msg), ReadResult::ok);
    EXPECT_EQ((storedAttr(a, static_cast<uint16_t>(n)) & kAttrReceived) != 0,
              c.marked || (c.attr & kAttrReceived))
        << c.to << " " << c.intl;
  }
}

TEST_F(MsgFileTest, NetmailWithoutIntlGetsTheMainZoneInBothAddresses) {
  AreaPos net = addTestArea("net", kAreaNetmail);
  AreaPos local = addTestArea("local", kAreaLocal);
  StoredMsgHeader s = storedHeaderFromBytes(messageBytes("A", "B", "S", ""));
  setStoredWord(s, kOffOrigNet, 280);
  setStoredWord(s, kOffOrigNode, 7);
  setStoredWord(s, kOffDestNet, 280);
  setStoredWord(s, kOffDestNode, 1);
  std::string bytes = std::string(storedHeaderBytes(s)) + "Hi\r\0"s;
  put(net, "1.msg", bytes);
  put(local, "1.msg", bytes);
  ScanArea(net, true);
  ASSERT_EQ(readMessage(net, 1, msg), ReadResult::ok);
  EXPECT_EQ(msg.header.origAddr, (NetAddress{2, 280, 7, 0}));
  EXPECT_EQ(msg.header.destAddr, (NetAddress{2, 280, 1, 0}));
  ScanArea(local, true);
  ASSERT_EQ(readMessage(local, 1, msg), ReadResult::ok);
  EXPECT_EQ(msg.header.origAddr, (NetAddress{0, 280, 7, 0}));  // other kinds keep theirs
}

TEST_F(MsgFileTest, EchomailOriginComesFromTheOriginLineOnly) {
  AreaPos a = addTestArea("echo", kAreaEcho);
  put(a, "1.msg", fixture("read_echo.msg"));
  StoredMsgHeader s = storedHeaderFromBytes(messageBytes("A", "All", "No origin", ""));
  setStoredWord(s, kOffOrigNet, 280);
  setStoredWord(s, kOffOrigNode, 7);
  put(a, "2.msg", std::string(storedHeaderBytes(s)) + "Just text\r\0"s);
  ScanArea(a, true);
  ASSERT_EQ(readMessage(a, 1, msg), ReadResult::ok);
  EXPECT_EQ(msg.header.origAddr, (NetAddress{2, 280, 7, 0}));
  EXPECT_EQ(msg.header.subject, "Topic \x81" "ber");
  EXPECT_EQ(msg.text.lines[2], "Text with \x84 and  inside.");  // the NUL vanished
  EXPECT_EQ(msg.text.lines[5], " * Origin: Bob's place (2:280/7)");
  EXPECT_EQ(msg.text.lines[7], "\x01PATH: 280/7");
  ASSERT_EQ(readMessage(a, 2, msg), ReadResult::ok);
  EXPECT_EQ(msg.header.origAddr, (NetAddress{0, 0, 0, 0}));
}

TEST_F(MsgFileTest, FailedReadsGiveTheirResultAndLeaveTheMessageOnScreen) {
  AreaPos a = addTestArea("bad", kAreaNetmail);
  put(a, "1.msg", "");
  put(a, "2.msg", std::string(100, 'x'));
  put(a, "3.msg", std::string(189, 'x'));
  ::mkdir((dirOf(a) + "4.msg").c_str(), 0755);
  ASSERT_EQ(::mkfifo((dirOf(a) + "7.msg").c_str(), 0644), 0);  // must not wait for a writer
  put(a, "6.msg", messageBytes("A", "B", "C", ""));
  ScanArea(a, true);
  // The directory and the pipe named like messages are not counted.
  EXPECT_EQ(areaAt(a)->total, 4);
  EXPECT_EQ(areaAt(a)->highest, 6);
  struct Case {
    uint16_t number;
    ReadResult result;
  } cases[] = {{1, ReadResult::shortHeader}, {2, ReadResult::shortHeader}, {3, ReadResult::shortHeader},
               {4, ReadResult::cannotOpen},  {5, ReadResult::cannotOpen},   {7, ReadResult::cannotOpen}};
  for (const Case& c : cases) {
    setScreenMessage();
    EXPECT_EQ(readMessage(a, c.number, msg), c.result) << c.number;
    expectScreenMessageUntouched();
  }
  // A header with nothing after it reads as an empty text.
  setScreenMessage();
  EXPECT_EQ(readMessage(a, 6, msg), ReadResult::ok);
  EXPECT_EQ(lastLine(msg.text), 0);
  // An area that holds no messages gives "read" without touching anything.
  AreaPos empty = addTestArea("empty", kAreaLocal);
  ScanArea(empty, true);
  setScreenMessage();
  EXPECT_EQ(readMessage(empty, 1, msg), ReadResult::ok);
  expectScreenMessageUntouched();
}

TEST_F(MsgFileTest, UnreadableFileGivesCannotOpen) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
  AreaPos a = addTestArea("locked", kAreaLocal);
  put(a, "1.msg", messageBytes("A", "B", "C", "Text\r\0"s));
  ::chmod((dirOf(a) + "1.msg").c_str(), 0);
  ScanArea(a, true);
  EXPECT_EQ(readMessage(a, 1, msg), ReadResult::cannotOpen);
}

TEST_F(MsgFileTest, HostileFilesNeverCrashAndStayBounded) {
  AreaPos a = addTestArea("hostile", kAreaNetmail);
  // Text fields that fill their width with no NUL, and garbage after a NUL.
  std::string h(190, 'N');
  h.replace(kOffSubject, 5, "Subj\0"s);
  put(a, "1.msg", h + "\x01INTL 99999:-5/abc 1:2:3/4.5.6\r\x01" "FMPT -32769\r\x01TOPT 65536\r"s +
                      "\x01MSGID: " + std::string(500, 'M') + "\r\x01" "CHARSET\r\x01INTL\r");
  // Ten megabytes of body: reading stops at line 298.
  put(a, "2.msg", messageBytes("A", "B", "C", std::string(10u << 20, 'x')));
  std::string lines;
  for (int i = 0; i < 400; ++i) lines += "line " + std::to_string(i) + "\r\n";
  put(a, "3.msg", messageBytes("A", "B", "C", lines));
  std::mt19937 rng(42);
  for (int n = 10; n < 40; ++n) {
    std::string junk(static_cast<size_t>(rng() % 5000), '\0');
    for (char& c : junk) c = static_cast<char>(rng());
    put(a, std::to_string(n) + ".msg", junk);
  }
  ScanArea(a, true);
  ASSERT_EQ(readMessage(a, 1, msg), ReadResult::ok);
  EXPECT_EQ(msg.header.fromName, std::string(36, 'N'));
  EXPECT_EQ(msg.header.subject, "Subj");
  EXPECT_EQ(msg.header.dateText, std::string(20, 'N'));
  EXPECT_LE(msg.msgId.size(), 30u);
  ASSERT_EQ(readMessage(a, 2, msg), ReadResult::ok);
  EXPECT_LE(lastLine(msg.text), 298);  // the wrap that would start line 298 puts one byte there
  ASSERT_EQ(readMessage(a, 3, msg), ReadResult::ok);
  EXPECT_EQ(lastLine(msg.text), 297);
  EXPECT_EQ(msg.text.lines[297], "line 296");
  for (int n = 10; n < 40; ++n) {
    ReadResult r = readMessage(a, static_cast<uint16_t>(n), msg);
    EXPECT_TRUE(r == ReadResult::ok || r == ReadResult::shortHeader) << n;
    for (int i = 1; i <= kMaxLines; ++i) ASSERT_LE(lineColumns(msg.text.lines[i]), kLineMax);
  }
}

TEST_F(MsgFileTest, LongBodyTellsWhereReadingStoppedAndTheRestReadsWhole) {
  AreaPos a = addTestArea("long", kAreaLocal);
  auto numbered = [](int from, int to) {
    std::string b;
    for (int i = from; i <= to; ++i) b += "Line " + std::to_string(i) + "\r\n";
    return b;
  };
  std::string words;
  while (words.size() < 200) words += "word ";
  struct Case {
    const char* what;
    std::string body;
    bool cut;
    int keepLines;
    std::string rest;
  } cases[] = {
      // The rest starts right after the CR that ended the last line read (its LF included).
      {"400 lines", numbered(1, 400) + '\0', true, 297, "\n" + numbered(298, 400) + '\0'},
      // The stored line 297 fills three buffer lines: the rest starts where it starts.
      {"wrapped at the end", numbered(1, 296) + words + "\r\n" + numbered(298, 300) + '\0', true,
       296, "\n" + words + "\r\n" + numbered(298, 300) + '\0'},
      {"exactly 300", numbered(1, 300) + '\0', false, 0, ""},
      {"301 lines", numbered(1, 301) + '\0', true, 297, "\n" + numbered(298, 301) + '\0'},
      {"short", numbered(1, 10) + '\0', false, 0, ""},
  };
  for (const Case& c : cases) {
    put(a, "5.msg", messageBytes("A", "B", "C", c.body));
    ScanArea(a, true);
    ASSERT_EQ(readMessage(a, 5, msg), ReadResult::ok) << c.what;
    const BodyReadStop stop = msg.stop;
    EXPECT_EQ(stop.cut, c.cut) << c.what;
    EXPECT_EQ(stop.number, 5) << c.what;
    if (!c.cut) continue;
    EXPECT_EQ(stop.keepLines, c.keepLines) << c.what;
    EXPECT_EQ(msg.text.lines[c.keepLines], "Line " + std::to_string(c.keepLines)) << c.what;
    std::string rest;
    ASSERT_EQ(readMessageRest(stop, rest), 0) << c.what;
    EXPECT_EQ(rest, c.rest) << c.what;
  }
  // Rewritten by another program since: no rest at all rather than a wrong one.
  put(a, "5.msg", messageBytes("A", "B", "C", numbered(1, 400) + '\0'));
  ASSERT_EQ(readMessage(a, 5, msg), ReadResult::ok);
  put(a, "5.msg", messageBytes("A", "B", "C", numbered(1, 401) + '\0'));
  std::string rest = "stale";
  EXPECT_EQ(readMessageRest(msg.stop, rest), kDosDiskReadError);
  EXPECT_EQ(rest, "");
}

// ---- Saving ---------------------------------------------------------------------------------

TEST_F(MsgFileTest, SavesANetmailByteForByte) {
  AreaPos a = addTestArea("net", kAreaNetmail);
  ScanArea(a, true);
  setThreeLineBody();
  msg.notes.clear();
  addNoteLine(msg, "This is a note");
  uint16_t n = 0;
  ASSERT_EQ(saveNewMessage(netmailReply(), msg.text, msg.notes, a, kLogReply, msg.msgId, true, &n),
            0);
  EXPECT_EQ(n, 2);  // 1.msg is the tosser's
  EXPECT_EQ(readBytes(dirOf(a) + "2.msg"), fixture("saved_netmail.msg"));
  EXPECT_EQ(msg.notes.size(), 1u);  // the composing flows own the notes
  const AreaRecord& r = *areaAt(a);
  EXPECT_TRUE(r.written);
  EXPECT_EQ(r.total, 1);
  EXPECT_EQ(r.highest, 2);
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{2}));
  EXPECT_EQ(dirNames(dirOf(a)), (std::set<std::string>{"2.msg"}));
}

TEST_F(MsgFileTest, SavesAnEchomailWithTheAreaOriginInItsTrailer) {
  AreaPos a = addTestArea("echo", kAreaEcho);
  put(a, "ORIGIN", "The area origin\r\n");
  const std::vector<std::string> trailer = testTrailer(a);
  setThreeLineBody();
  MsgHeader h;
  h.fromName = "Someone";
  h.toName = "All";
  h.subject = "Echo subject";
  h.dateText = std::string(kDate);
  h.origAddr = NetAddress{2, 280, 99, 0};
  uint16_t n = 0;
  ASSERT_EQ(saveNewMessage(h, msg.text, {}, a, kLogNew, {}, false, &n, {}, trailer), 0);  // never scanned
  EXPECT_EQ(n, 2);
  EXPECT_EQ(readBytes(dirOf(a) + "2.msg"), fixture("saved_echo.msg"));
  EXPECT_TRUE(areaAt(a)->scanned);
  EXPECT_EQ(areaAt(a)->total, 1);
  EXPECT_EQ(areaAt(a)->unread, 1);  // another area: counted as unread
}

TEST_F(MsgFileTest, NewNumbersSkipTheTossersHighWaterMarkAndNamesAreLowerCase) {
  struct Case {
    const char* dir;
    AreaKind kind;
    std::vector<std::string> files;  // there before the scan
    std::vector<std::string> late;   // written by another program after the scan
    uint16_t number;
    const char* name;
  } cases[] = {
      {"net-empty", kAreaNetmail, {}, {}, 2, "2.msg"},
      {"echo-hwm", kAreaEcho, {"1.msg"}, {}, 2, "2.msg"},
      {"local-empty", kAreaLocal, {}, {}, 1, "1.msg"},
      {"echo-upper", kAreaEcho, {"1.MSG", "2.MSG"}, {}, 3, "3.msg"},
      {"net-upper", kAreaNetmail, {"7.MSG"}, {}, 8, "8.msg"},
      {"net-raced", kAreaNetmail, {}, {"2.msg"}, 3, "3.msg"},
      {"echo-raced-upper", kAreaEcho, {}, {"2.MSG"}, 3, "3.msg"},
  };
  for (const Case& c : cases) {
    AreaPos a = addTestArea(c.dir, c.kind);
    for (const std::string& f : c.files) put(a, f, messageBytes("A", "B", "C", ""));
    ScanArea(a, true);
    for (const std::string& f : c.late) put(a, f, messageBytes("A", "B", "C", ""));
    uint16_t n = 0;
    ASSERT_EQ(saveNewMessage(MsgHeader{}, msg.text, {}, a, kLogNew, {}, true, &n), 0) << c.dir;
    EXPECT_EQ(n, c.number) << c.dir;
    std::set<std::string> want(c.files.begin(), c.files.end());
    want.insert(c.late.begin(), c.late.end());
    want.insert(c.name);
    std::set<std::string> names = dirNames(dirOf(a));
    names.erase("LASTREAD");
    EXPECT_EQ(names, want) << c.dir;
    EXPECT_TRUE(fileExists(messageFileName(a, n))) << c.dir;  // found under its real name
  }
}

TEST_F(MsgFileTest, BodyTailFollowsTheTextAndPrecedesTheTrailer) {
  AreaPos a = addTestArea("tail", kAreaEcho);
  const std::vector<std::string> trailer = testTrailer(a);
  clearMsgLines(msg.text);
  msg.text.lines[1] = "Line one";
  uint16_t n = 0;
  ASSERT_EQ(saveNewMessage(MsgHeader{}, msg.text, {}, a, kLogCopy, {}, false, &n, "Rest 1\r\nRest 2\r\n", trailer),
            0);
  std::string bytes = readBytes(messageFileName(a, n));
  EXPECT_EQ(bytes.substr(190), "Line one\r\nRest 1\r\nRest 2\r\n\r\n--- KAVEL 3.00\r\n"
                               " *"
                               " Origin:  (2:280/1)\r\nSEEN-BY: 280/1\r\n\0"s);
}

TEST_F(MsgFileTest, SkipsNumbersTakenSinceTheScanInAnySpelling) {
  AreaPos a = addTestArea("busy", kAreaNetmail);
  putMessages(a, {40, 41});
  ScanArea(a, true);
  MarkRead(a, 41);
  std::string theirs = messageBytes("Tosser", "B", "Theirs", "Keep me\r\0"s);
  put(a, "42.msg", theirs);
  put(a, "43.MSG", theirs);  // another spelling of a number is taken too
  ::mkdir((dirOf(a) + "44.msg").c_str(), 0755);
  uint16_t n = 0;
  ASSERT_EQ(saveNewMessage(netmailReply(), msg.text, {}, a, kLogNew, {}, true, &n), 0);
  EXPECT_EQ(n, 45);
  EXPECT_EQ(readBytes(dirOf(a) + "42.msg"), theirs);
  EXPECT_EQ(readBytes(dirOf(a) + "43.MSG"), theirs);
  // The area was counted afresh: the tosser's messages are in the list too, the pointer kept.
  const AreaRecord& r = *areaAt(a);
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{40, 41, 42, 43, 45}));
  EXPECT_EQ(r.total, 5);
  EXPECT_EQ(r.highest, 45);
  EXPECT_EQ(r.lastRead, 41);
  EXPECT_TRUE(r.written);
  EXPECT_TRUE(leftovers(dirOf(a)).empty());
}

TEST_F(MsgFileTest, NewMessageGoesAboveEveryNumberTakenSinceTheScan) {
  // A tosser wrote 42 and 50 after the count: the new message must not fill the gap at 43,
  // below a high-water mark its scanner may already have moved past.
  AreaPos a = addTestArea("gap", kAreaEcho);
  putMessages(a, {40, 41});
  ScanArea(a, true);
  putMessages(a, {42, 50});
  uint16_t n = 0;
  ASSERT_EQ(saveNewMessage(netmailReply(), msg.text, {}, a, kLogNew, {}, true, &n), 0);
  EXPECT_EQ(n, 51);
  EXPECT_EQ(dirNames(dirOf(a)).count("43.msg"), 0u);
  EXPECT_EQ(areaAt(a)->highest, 51);
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{40, 41, 42, 50, 51}));
}

TEST_F(MsgFileTest, AreaAtTheLastNumberIsFullAndNothingIsWritten) {
  AreaPos a = addTestArea("full", kAreaLocal);
  put(a, "65535.msg", messageBytes("A", "B", "C", ""));
  ScanArea(a, true);
  EXPECT_EQ(saveNewMessage(MsgHeader{}, msg.text, {}, a, kLogNew, {}, true), kAreaFullError);
  EXPECT_EQ(fileErrorText(kAreaFullError), "Message area is full");
  EXPECT_EQ(dirNames(dirOf(a)), (std::set<std::string>{"65535.msg"}));
  EXPECT_FALSE(areaAt(a)->written);
  EXPECT_EQ(areaAt(a)->total, 1);

  // The numbers above the highest all taken meanwhile: the same error, no endless search.
  AreaPos b = addTestArea("crowded", kAreaLocal);
  put(b, "65533.msg", "");
  ScanArea(b, true);
  put(b, "65534.msg", "");
  put(b, "65535.msg", "");
  EXPECT_EQ(saveNewMessage(MsgHeader{}, msg.text, {}, b, kLogNew, {}, true), kAreaFullError);
  EXPECT_TRUE(leftovers(dirOf(b)).empty());
}

TEST_F(MsgFileTest, ConcurrentWriterIsNeverOverwritten) {
  AreaPos a = addTestArea("race", kAreaEcho);
  ScanArea(a, true);
  const std::string dir = dirOf(a);
  const std::string theirs = messageBytes("Tosser", "All", "Theirs", "tossed\r\0"s);
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A tosser claiming numbers with exclusive creates between our saves; it reports each
    // number it got.
    ::close(report[0]);
    for (uint16_t n = 1; n <= 400; ++n) {
      std::string path = dir + std::to_string(n) + ".msg";
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd >= 0) {
        bool ok = ::write(fd, theirs.data(), theirs.size()) == static_cast<ssize_t>(theirs.size());
        ::close(fd);
        if (!ok || ::write(report[1], &n, sizeof n) != sizeof n) ::_exit(2);
      }
      ::usleep(50);
    }
    ::_exit(0);
  }
  ::close(report[1]);
  setThreeLineBody();
  std::set<uint16_t> ours;
  for (int i = 0; i < 100; ++i) {
    uint16_t n = 0;
    ASSERT_EQ(saveNewMessage(netmailReply(), msg.text, {}, a, kLogNew, {}, true, &n), 0);
    EXPECT_TRUE(ours.insert(n).second) << "number " << n << " given twice";
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::set<uint16_t> tossed;
  for (uint16_t n; ::read(report[0], &n, sizeof n) == sizeof n;) tossed.insert(n);
  ::close(report[0]);

  std::string mine = readBytes(dir + std::to_string(*ours.begin()) + ".msg");
  ASSERT_GT(mine.size(), 190u);
  EXPECT_EQ(mine.back(), '\0');
  for (uint16_t n : tossed) {
    EXPECT_EQ(ours.count(n), 0u) << n << " claimed by both";
    EXPECT_EQ(readBytes(dir + std::to_string(n) + ".msg"), theirs) << n << " overwritten";
  }
  for (uint16_t n : ours) EXPECT_EQ(readBytes(dir + std::to_string(n) + ".msg"), mine) << n;
  std::set<std::string> names = dirNames(dir);
  names.erase("LASTREAD");  // the rescans save the reading position first
  EXPECT_EQ(names.size(), ours.size() + tossed.size());  // nothing else, no temporary files
  ScanArea(a, true);
  EXPECT_EQ(areaAt(a)->total, names.size());
}

// Mounts a file system for a test; skipped where the test cannot mount (not root, no
// privilege in the container).
class MountedArea {
 public:
  // Without options only the directory is made.
  MountedArea(const std::string& dir, const char* options) : dir_(dir) {
    ::mkdir(dir.c_str(), 0755);
    mounted_ = options != nullptr && ::mount("kavel-test", dir.c_str(), "tmpfs", 0, options) == 0;
  }
  ~MountedArea() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool remountReadOnly() {
    return ::mount("kavel-test", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string dir_;
  bool mounted_ = false;
};

TEST_F(MsgFileTest, FullDiskReportsWriteErrorAndLeavesNothingHalfWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
  MountedArea m(root_ + "/small", "size=64k");
  if (!m.mounted()) GTEST_SKIP() << "cannot mount tmpfs here";
  AreaPos a = addAreaAt(root_ + "/small/", kAreaNetmail, "Small");
  put(a, "1.msg", messageBytes("A", "B", "C", "First\r\0"s));
  ScanArea(a, true);
  clearMsgLines(msg.text);
  for (int i = 1; i <= 297; ++i) msg.text.lines[i] = std::string(80, 'x');
  // Fill the disk with one large message first, so a further save cannot fit.
  int rc = 0;
  for (int i = 0; i < 10 && rc == 0; ++i) rc = saveNewMessage(netmailReply(), msg.text, {}, a, kLogNew, {}, true);
  EXPECT_EQ(rc, kDosDiskWriteError);
  EXPECT_EQ(fileErrorText(rc), "Disk write error");
  EXPECT_TRUE(leftovers(dirOf(a)).empty());
  std::set<std::string> names = dirNames(dirOf(a));
  names.erase("LASTREAD");
  for (const std::string& name : names) {
    std::string content = readBytes(dirOf(a) + name);
    ASSERT_GE(content.size(), 190u) << name;
    EXPECT_EQ(content.back(), '\0') << name << " is incomplete";
  }
  EXPECT_EQ(areaAt(a)->total, names.size());
}

TEST_F(MsgFileTest, ReadOnlyAreaReportsAccessDeniedAndKeepsItsFiles) {
  // Root is stopped only by a read-only mount; anyone else by the directory's mode.
  const bool root = ::geteuid() == 0;
  MountedArea m(root_ + "/ro", root ? "size=1m" : nullptr);
  if (root && !m.mounted()) GTEST_SKIP() << "cannot mount tmpfs here";
  AreaPos a = addAreaAt(root_ + "/ro/", kAreaNetmail, "ReadOnly");
  std::string original = messageBytes("A", "Joe Sysop", "C", "\x01INTL 2:280/1 1:1/1\rOld\r\0"s,
                                      kAttrPrivate);
  putLinked(a, 1, 0);
  put(a, "2.msg", original);
  put(a, "LASTREAD", "\x01\x00"sv);
  if (root) {
    ASSERT_TRUE(m.remountReadOnly());
  } else {
    for (const char* f : {"1.msg", "2.msg", "LASTREAD"}) ::chmod((dirOf(a) + f).c_str(), 0444);
    ASSERT_EQ(::chmod((root_ + "/ro").c_str(), 0555), 0);
  }
  ScanArea(a, true);
  setThreeLineBody();
  int rc = saveNewMessage(netmailReply(), msg.text, {}, a, kLogNew, {}, true);
  EXPECT_EQ(rc, kDosAccessDenied);
  EXPECT_EQ(fileErrorText(rc), "File access denied");
  EXPECT_FALSE(areaAt(a)->written);
  EXPECT_EQ(areaAt(a)->total, 2);
  // Rewriting, patches and the pointer fail quietly or with the code; nothing changes.
  ASSERT_EQ(readMessage(a, 2, msg), ReadResult::ok);
  EXPECT_EQ(saveCurrentMessage(a, 2, msg.header, msg.text), kDosAccessDenied);
  uint16_t n = 1;
  linkReply(a, n, 2);
  MarkRead(a, 2);
  WriteLastRead(a);
  EXPECT_EQ(readBytes(dirOf(a) + "2.msg"), original);
  EXPECT_EQ(storedNext(a, 1), 0);
  EXPECT_EQ(readBytes(dirOf(a) + "LASTREAD"), "\x01\x00"s);
  EXPECT_EQ(dirNames(dirOf(a)), (std::set<std::string>{"1.msg", "2.msg", "LASTREAD"}));
}

TEST_F(MsgFileTest, SaveIntoMissingDirectoryReportsPathNotFound) {
  AreaPos a = addAreaAt(root_ + "/absent/", kAreaLocal, "Absent");
  int rc = saveNewMessage(MsgHeader{}, msg.text, {}, a, kLogNew, {}, false);
  EXPECT_EQ(rc, kDosPathNotFound);
  EXPECT_EQ(fileErrorText(rc), "Path not found");
  EXPECT_FALSE(areaAt(a)->written);
}

TEST_F(MsgFileTest, SaveWritesOneLogEntryAfterTheFile) {
  AreaPos a = addTestArea("logged", kAreaNetmail, "Netmail");
  config.logFile = root_ + "/kavel.log";
  ASSERT_TRUE(OpenLog());
  ScanArea(a, true);
  setThreeLineBody();
  ASSERT_EQ(saveNewMessage(netmailReply(), msg.text, {}, a, kLogReply, msg.msgId, true), 0);
  closeLog();
  std::string log = readBytes(config.logFile);
  EXPECT_NE(log.find("KAVEL Reply #2 M Netmail\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  * Subj: Re: Hello there\r\n"), std::string::npos) << log;
}

TEST_F(MsgFileTest, SaveCurrentMessageReplacesTheWholeFile) {
  AreaPos a = addTestArea("edit", kAreaLocal);
  put(a, "5.MSG", messageBytes("Old", "Old", "Old", std::string(5000, 'o') + "\r\0"s));
  ScanArea(a, true);
  ASSERT_EQ(readMessage(a, 5, msg), ReadResult::ok);
  msg.header.subject = "New subject";
  setThreeLineBody();
  ASSERT_EQ(saveCurrentMessage(a, 5, msg.header, msg.text), 0);
  std::string expected(storedHeaderBytes(storeHeader(msg.header)));
  expected += "Hello Alice,\r\nA soft line \x8d\nend.\r\n\0"s;
  EXPECT_EQ(readBytes(dirOf(a) + "5.MSG"), expected);
  EXPECT_EQ(dirNames(dirOf(a)), (std::set<std::string>{"5.MSG"}));
}

// ---- Header patches and reply links ---------------------------------------------------------

TEST_F(MsgFileTest, LinkReplyWalksTheChainToItsEnd) {
  AreaPos a = addTestArea("links", kAreaEcho);
  struct Case {
    std::vector<std::pair<uint16_t, uint16_t>> chain;  // message, its nextReply
    uint16_t start;
    uint16_t gives;
    std::vector<std::pair<uint16_t, uint16_t>> after;  // message, nextReply expected
  } cases[] = {
      {{{10, 15}, {15, 0}}, 10, 15, {{10, 15}, {15, 20}}},
      {{{10, 15}}, 10, 10, {{10, 20}}},                     // 15 is missing
      {{{10, 15}, {15, 16}}, 10, 15, {{10, 15}, {15, 20}}}, // ends in a missing message
      {{{10, 0}}, 10, 10, {{10, 20}}},
      {{}, 10, 0, {}},                                      // the replied message is gone
      {{{10, 15}, {15, 10}}, 10, 15, {{10, 15}, {15, 20}}}, // a loop is cut where it closes
      {{{10, 10}}, 10, 10, {{10, 20}}},                     // a message answering itself
      {{{10, 15}, {15, 11}, {11, 15}}, 10, 11, {{10, 15}, {15, 11}, {11, 20}}},
      {{{10, 20}, {20, 0}}, 10, 10, {{10, 20}, {20, 0}}},   // linked already
  };
  for (const Case& c : cases) {
    for (const std::string& name : dirNames(dirOf(a))) ::unlink((dirOf(a) + name).c_str());
    for (auto [m, next] : c.chain) putLinked(a, m, next);
    ScanArea(a, true);
    uint16_t n = c.start;
    linkReply(a, n, 20);
    EXPECT_EQ(n, c.gives) << "case with " << c.chain.size() << " messages";
    for (auto [m, next] : c.after) EXPECT_EQ(storedNext(a, m), next) << m;
  }

  // The message answered went meanwhile: the reply names no number a later message may take.
  for (const std::string& name : dirNames(dirOf(a))) ::unlink((dirOf(a) + name).c_str());
  putLinked(a, 20, 0, 10);
  ScanArea(a, true);
  uint16_t n = 10;
  EXPECT_EQ(linkReply(a, n, 20), kDosFileNotFound);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(storedReplyTo(a, 20), 0);
}

TEST_F(MsgFileTest, LinkWordsChangeOnlyWhileTheyHoldWhatWasRead) {
  AreaPos a = addTestArea("clear", kAreaLocal);
  putLinked(a, 1, 5, 3);
  put(a, "2.msg", "short");
  ScanArea(a, true);
  EXPECT_EQ(patchLinkWords(a, 1, {4, 0}, {4, 0}), 0);
  EXPECT_EQ(storedNext(a, 1), 5);
  EXPECT_EQ(storedReplyTo(a, 1), 3);
  EXPECT_EQ(patchLinkWords(a, 1, {}, {5, 7}), 0);
  EXPECT_EQ(storedNext(a, 1), 7);
  EXPECT_EQ(storedReplyTo(a, 1), 3);
  EXPECT_EQ(patchLinkWords(a, 1, {3, 0}, {7, 0}), 0);
  EXPECT_EQ(storedReplyTo(a, 1), 0);
  EXPECT_EQ(storedNext(a, 1), 0);
  EXPECT_EQ(patchLinkWords(a, 9, {1, 0}, {}), kDosFileNotFound);
  EXPECT_EQ(patchLinkWords(a, 2, {0, 1}, {}), 0);
  EXPECT_EQ(readBytes(dirOf(a) + "2.msg"), "short");  // never grown into a header
  EXPECT_EQ(readBytes(dirOf(a) + "1.msg").size(), 190u + 6u);
}

// A message file without any write bit (0444 in a writable directory), and, as root, a link
// another user put into the area: every writer refuses it with "File access denied" and
// leaves it as it was; the link is not read either. A link of our own is followed.
TEST_F(MsgFileTest, ReadOnlyFilesAndForeignLinksAreRefusedByEveryWriter) {
  AreaPos a = addTestArea("refused", kAreaLocal);
  const std::string outside = root_ + "/victim.msg";
  struct Kind {
    const char* what;
    bool rootOnly;
    bool readable;  // a read-only file is still read
    std::function<void(const std::string& name)> make;
  } kinds[] = {
      {"read-only file", false, true,
       [&](const std::string& name) {
         putLinked(a, 2, 3, 1);
         ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
       }},
      {"link of another user", true, false,
       [&](const std::string& name) {
         writeBytes(outside, messageBytes("A", "Joe Sysop", "Private", "Body\r\0"s,
                                          kAttrPrivate));
         ASSERT_EQ(::symlink(outside.c_str(), name.c_str()), 0);
         ASSERT_EQ(::lchown(name.c_str(), 65534, 65534), 0);
       }},
  };
  struct Op {
    const char* what;
    std::function<int()> run;
  } ops[] = {
      {"rewrite", [&] { return saveCurrentMessage(a, 2, msg.header, msg.text); }},
      {"header write", [&] { return writeMessageHeader(a, 2, StoredMsgHeader{}); }},
      {"link words", [&] { return patchLinkWords(a, 2, {1, 0}, {3, 0}); }},
      {"reply link", [&] { uint16_t n = 2; return linkReply(a, n, 9); }},
      {"reply link through it", [&] { uint16_t n = 1; return linkReply(a, n, 9); }},
      {"delete", [&] { return deleteMessageFile(a, 2); }},
  };
  for (const Kind& k : kinds) {
    if (k.rootOnly && ::geteuid() != 0) continue;
    SCOPED_TRACE(k.what);
    const std::string name = dirOf(a) + "2.msg";
    putLinked(a, 1, 2);
    putLinked(a, 9, 0, 2);
    k.make(name);
    ScanArea(a, true);
    const std::string before = readBytes(name);
    const std::string victim = readBytes(outside);
    const std::string one = readBytes(dirOf(a) + "1.msg");
    EXPECT_EQ(readMessage(a, 2, msg) == ReadResult::ok, k.readable);
    if (!k.readable) {
      StoredMsgHeader s;
      std::string body;
      EXPECT_FALSE(readMessageHeader(a, 2, s));
      EXPECT_EQ(readMessageBody(a, 2, body), kDosAccessDenied);
      EXPECT_EQ(messageOpenError(a, 2), kDosAccessDenied);
    }
    markReceived(2, a);
    for (const Op& op : ops) {
      SCOPED_TRACE(op.what);
      msg.header.subject = "changed";
      // Deleting a link removes only the link: the file it names is not ours to keep.
      const bool linkGoes = !k.readable && std::string_view(op.what) == "delete";
      EXPECT_EQ(op.run(), linkGoes ? 0 : kDosAccessDenied);
      EXPECT_EQ(readBytes(name), linkGoes ? "" : before);
      EXPECT_EQ(readBytes(outside), victim);
      EXPECT_EQ(readBytes(dirOf(a) + "1.msg"), one);
    }
    if (!k.readable) {
      // The same link, ours: followed for reading and writing.
      ASSERT_EQ(::symlink(outside.c_str(), name.c_str()), 0);
      EXPECT_EQ(readMessage(a, 2, msg), ReadResult::ok);
      EXPECT_EQ(msg.header.subject, "Private");
      EXPECT_EQ(patchLinkWords(a, 2, {}, {0, 4}), 0);
      EXPECT_EQ(storedNext(a, 2), 4);
    }
    ::chmod(name.c_str(), 0644);
    for (const std::string& f : dirNames(dirOf(a))) ::unlink((dirOf(a) + f).c_str());
    ::unlink(outside.c_str());
  }
}

TEST_F(MsgFileTest, FileHelpers) {
  AreaPos a = addTestArea("files", kAreaLocal);
  put(a, "7.msg", "12345");
  ScanArea(a, true);
  EXPECT_EQ(messageFileName(a, 7), dirOf(a) + "7.msg");
  EXPECT_EQ(messageFileName(a, 8), dirOf(a) + "8.msg");
  EXPECT_EQ(fileSize(messageFileName(a, 7)), 5);
  EXPECT_EQ(fileSize(messageFileName(a, 8)), -1);
  EXPECT_EQ(deleteMessageFile(a, 7), 0);
  EXPECT_EQ(deleteMessageFile(a, 7), kDosFileNotFound);
  EXPECT_EQ(messageFileName(AreaPos(999), 1), "");
}

TEST(FileErrorText, GivesTheTextOfEachCode) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {2, "File not found"},        {3, "Path not found"},         {4, "Too many open files"},
      {5, "File access denied"},    {6, "Invalid file handle"},    {12, "Invalid file access"},
      {15, "Invalid drive number"}, {16, "Directory error"},       {17, "Directory error"},
      {100, "Disk read error"},     {101, "Disk write error"},     {102, "File not assigned"},
      {103, "File not open correct"}, {105, "File not open correct"},
      {150, "Critical file error"}, {162, "Critical file error"},  {163, "Unknown file error"},
      {0, "Unknown file error"},    {1, "Unknown file error"},     {-1, "Unknown file error"},
      {kAreaFullError, "Message area is full"},
  };
  for (const Case& c : cases) EXPECT_EQ(fileErrorText(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace kavel::testing
