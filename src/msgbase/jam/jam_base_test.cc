// JAM bases read and written by this program alone: the CRC, the conversions, the writers and
// what they leave in the four files, damaged bases, and a lock held by another process.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "msgbase/jam/jam_testing.h"

namespace kavel::jam::testing {
namespace {

using namespace std::string_literals;

TEST(JamCrc, IsCrc32WithoutFinalInversionOverLowerCase) {
  EXPECT_EQ(crc32Lower("123456789"), 0x340BC6D9u);  // the catalogued check value
  EXPECT_EQ(crc32Lower("Joe SYSOP"), crc32Lower("joe sysop"));
  // Only A-Z are folded: other bytes (here CP437 capitals) stay as they are.
  EXPECT_NE(crc32Lower("\x8E"), crc32Lower("\x84"));
  EXPECT_EQ(crc32Lower(""), 0xFFFFFFFFu);
}

TEST(JamConvert, AttributesMapBothWaysAndKeepJamOnlyBits) {
  struct Case {
    uint32_t jam;
    uint16_t msg;
  };
  const Case cases[] = {
      {kMsgPrivate, kAttrPrivate},  {kMsgCrash, kAttrCrash},       {kMsgRead, kAttrReceived},
      {kMsgSent, kAttrSent},        {kMsgFileAttach, kAttrFileAttached},
      {kMsgInTransit, kAttrInTransit}, {kMsgOrphan, kAttrOrphan}, {kMsgKillSent, kAttrKillSent},
      {kMsgLocal, kAttrLocal},      {kMsgHold, kAttrHold},         {kMsgFileRequest, kAttrFileRequest},
      {kMsgReceiptReq, 0x1000},     {kMsgConfirmReq, kAttrAuditRequest},
      {kMsgDeleted | kMsgTypeEcho | kMsgDirect | kMsgLocked, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(msgAttributesFromJam(c.jam), c.msg) << std::hex << c.jam;
    if (c.msg != 0) {
      EXPECT_EQ(jamAttributesFromMsg(c.msg), c.jam) << std::hex << c.jam;
    }
  }
  // A change of *.MSG bits keeps what only JAM has, and clears what the word no longer holds.
  const uint32_t before = kMsgTypeEcho | kMsgDeleted | kMsgSent | kMsgLocal;
  EXPECT_EQ(jamAttributesFromMsg(kAttrLocal | kAttrPrivate, before),
            kMsgTypeEcho | kMsgDeleted | kMsgLocal | kMsgPrivate);
  EXPECT_EQ(jamAttributesFromMsg(kAttrUpdateRequest, 0), 0u);  // no JAM twin
}

TEST(JamConvert, UnixTimesAsDosStampsAndDateTexts) {
  struct Case {
    uint32_t unix;
    std::string text;
    uint32_t stamp;  // 0: none
  };
  const Case cases[] = {
      {1798775009u, dateText(2027, 1, 1, 3, 43, 29), (47u << 9 | 1 << 5 | 1) << 16 | (3u << 11 | 43 << 5 | 14)},
      {951782400u, dateText(2000, 2, 29, 0, 0, 0), (20u << 9 | 2 << 5 | 29) << 16},
      {315532800u, dateText(1980, 1, 1, 0, 0, 0), (0u << 9 | 1 << 5 | 1) << 16},
      {86399u, dateText(1970, 1, 1, 23, 59, 59), 0},  // before any DOS stamp
      {0xFFFFFFFFu, dateText(2106, 2, 7, 6, 28, 15), (126u << 9 | 2 << 5 | 7) << 16 | (6u << 11 | 28 << 5 | 7)},
      {0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unix);
    EXPECT_EQ(dateTextFromUnix(c.unix), c.text);
    EXPECT_EQ(dosStampFromUnix(c.unix), c.stamp);
    if (c.stamp != 0) {
      EXPECT_EQ(dateTextFromStamp(c.stamp), dateTextFromUnix(c.unix & ~1u));
      EXPECT_EQ(unixFromDosStamp(c.stamp), c.unix & ~1u);  // two-second steps
    }
    if (c.unix != 0) {
      uint32_t back = 0;
      ASSERT_TRUE(unixFromTime(timeFromUnix(c.unix), &back));
      EXPECT_EQ(back, c.unix);
    }
  }
  EXPECT_EQ(timeFromUnix(1798775009u).weekday, 5);  // a Friday
  EXPECT_EQ(unixFromDosStamp(0), 0u);
  EXPECT_EQ(unixFromDosStamp((2u << 5 | 30) << 16 | 0), 0u);  // 30 Feb 1980 is no day
  uint32_t unused = 7;
  LocalTime late;
  late.year = 2107;
  EXPECT_FALSE(unixFromTime(late, &unused));
  EXPECT_EQ(unused, 7u);
}

TEST(JamConvert, BodySplitsIntoSubfieldsAndBack) {
  const std::string body =
      "\x01MSGID: 2:280/1 12345678\r\x01REPLY: 2:280/2 1\r\x01PID: KAVEL\r\x01TZUTC: -0500\r"
      "\x01INTL 2:280/2 2:280/1\r\x01" "FMPT 3\r\x01" "CHRS: LATIN-1 2\r"
      "Text\r\rSEEN-BY is not at the start here\r--- \r * Origin: x (2:280/1)\r"
      "SEEN-BY: 280/1 2\rSEEN-BY: 281/3\r\x01PATH: 280/1\rno end";
  MessageHeader h;
  const std::string text = textToJam(body, h);
  EXPECT_EQ(text, "Text\r\rSEEN-BY is not at the start here\r--- \r * Origin: x (2:280/1)\rno end");
  const std::vector<Subfield> expected = {
      {kMsgId, 0, "2:280/1 12345678"}, {kReplyId, 0, "2:280/2 1"}, {kPid, 0, "KAVEL"},
      {kFtsKludge, 0, "TZUTC: -0500"}, {kFtsKludge, 0, "CHRS: LATIN-1 2"},
      {kSeenBy2D, 0, "280/1 2"},       {kSeenBy2D, 0, "281/3"},    {kPath2D, 0, "280/1"},
  };
  EXPECT_EQ(h.subfields, expected);
  // Back: kludges first, text, SEEN-BY, PATH; INTL and FMPT live in the address subfields.
  EXPECT_EQ(bodyFromJam(h, text),
            "\x01MSGID: 2:280/1 12345678\r\x01REPLY: 2:280/2 1\r\x01PID: KAVEL\r"
            "\x01TZUTC: -0500\r\x01" "CHRS: LATIN-1 2\r"
            "Text\r\rSEEN-BY is not at the start here\r--- \r * Origin: x (2:280/1)\rno end\r"
            "SEEN-BY: 280/1 2\rSEEN-BY: 281/3\r\x01PATH: 280/1\r");
}

// ---- Writing --------------------------------------------------------------------------------

class JamBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = dir_ / "area";
    ASSERT_TRUE(createBase(base_, 1, 1798775000u).ok());
  }
  std::string file(const char* ext) { return readBytes(base_ + ext); }
  TempDir dir_{"kavel-jam"};
  std::string base_;
};

TEST_F(JamBaseTest, AppendedMessagesReadBackWithTheirIndexAndCounters) {
  MessageHeader a = messageFrom("Joe Sysop", "Bob Uplink", "First");
  a.add(kMsgId, "2:280/1 00000001");
  a.add(kOAddress, "2:280/1");
  EXPECT_EQ(appendOne(base_, a, "one\r"), 1u);
  EXPECT_EQ(appendOne(base_, messageFrom("Joe Sysop", "All", "Second"), "two\rlines\r"), 2u);

  Base b;
  ASSERT_TRUE(b.open(base_).ok());
  EXPECT_EQ(b.baseHeader().activeMsgs, 2u);
  EXPECT_EQ(b.baseHeader().modCounter, 2u);
  EXPECT_EQ(b.baseHeader().dateCreated, 1798775000u);
  ASSERT_EQ(b.index().size(), 2u);
  EXPECT_EQ(b.index()[0].toCrc, crc32Lower("bob uplink"));
  EXPECT_EQ(b.index()[0].headerOffset, 1024u);
  MessageHeader h;
  ASSERT_TRUE(b.readHeader(1, h).ok());
  EXPECT_EQ(h.messageNumber, 1u);
  EXPECT_EQ(h.msgIdCrc, crc32Lower("2:280/1 00000001"));
  EXPECT_EQ(h.replyCrc, kNone);
  EXPECT_EQ(h.subfields, a.subfields);
  std::string text;
  ASSERT_TRUE(b.readText(h, text).ok());
  EXPECT_EQ(text, "one\r");
  ASSERT_TRUE(b.readHeader(2, h).ok());
  EXPECT_EQ(h.txtOffset, 4u);
  ASSERT_TRUE(b.readText(h, text).ok());
  EXPECT_EQ(text, "two\rlines\r");
  EXPECT_EQ(file(".jdt"), "one\rtwo\rlines\r");
  // Numbers outside the base.
  EXPECT_EQ(b.readHeader(0, h).error, Error::noSuchMessage);
  EXPECT_EQ(b.readHeader(3, h).error, Error::noSuchMessage);
}

TEST_F(JamBaseTest, NumbersStartAtTheBaseNumberAndSkipDeletedMessages) {
  for (int i = 0; i < 4; ++i) appendOne(base_, messageFrom("A", "B", "m" + std::to_string(i)), "t\r");
  // A packed base starts higher: BaseMsgNum 500.
  std::string jhr = file(".jhr");
  jhr.replace(20, 4, le32Bytes(500));
  writeBytes(base_ + ".jhr", jhr);
  std::string jdx = file(".jdx");
  jdx.replace(8, 8, encodeIndexRecord({}));  // the second number is unused
  writeBytes(base_ + ".jdx", jdx);
  {
    Writer w;
    ASSERT_TRUE(w.open(base_).ok());
    ASSERT_TRUE(w.setAttributes(502, kMsgDeleted, 0).ok());
    EXPECT_EQ(w.setAttributes(501, kMsgRead, 0).error, Error::noSuchMessage);
  }
  Base b;
  ASSERT_TRUE(b.open(base_).ok());
  std::vector<uint32_t> numbers;
  ASSERT_TRUE(b.numbers(numbers).ok());
  EXPECT_EQ(numbers, (std::vector<uint32_t>{500, 503}));
  EXPECT_EQ(b.lastNumber(), 503u);
  EXPECT_EQ(b.baseHeader().activeMsgs, 3u);  // four appended, one deleted
  MessageHeader h;
  EXPECT_EQ(b.readHeader(502, h).error, Error::noSuchMessage);
  ASSERT_TRUE(b.readHeader(502, h, true).ok());
  EXPECT_EQ(h.first(kSubject), "m2");
  {
    Writer w;
    ASSERT_TRUE(w.open(base_).ok());
    ASSERT_TRUE(w.setAttributes(502, kMsgRead, kMsgDeleted).ok());
    EXPECT_EQ(w.baseHeader().activeMsgs, 4u);
  }
  ASSERT_TRUE(b.open(base_).ok());
  ASSERT_TRUE(b.readHeader(502, h).ok());
  EXPECT_EQ(h.attribute, kMsgLocal | kMsgTypeEcho | kMsgRead);
}

TEST_F(JamBaseTest, RewriteLinksDateAndLastRead) {
  appendOne(base_, messageFrom("A", "B", "original"), "old text\r");
  appendOne(base_, messageFrom("B", "A", "Re: original"), "reply\r");
  const std::string oldHeaderBytes = file(".jhr").substr(1024);
  {
    Writer w;
    ASSERT_TRUE(w.open(base_).ok());
    MessageHeader h = messageFrom("A", "Carol", "changed");
    ASSERT_TRUE(w.rewrite(1, h, "new and longer text\r").ok());
    ASSERT_TRUE(w.setReplyLinks(1, 0, 2, 0).ok());
    ASSERT_TRUE(w.setReplyLinks(2, 1, 0, 0).ok());
    ASSERT_TRUE(w.setDateReceived(2, 1798776000u).ok());
    EXPECT_EQ(w.baseHeader().activeMsgs, 2u);
  }
  Base b;
  ASSERT_TRUE(b.open(base_).ok());
  ASSERT_TRUE(b.verify().ok());
  MessageHeader h;
  ASSERT_TRUE(b.readHeader(1, h).ok());
  EXPECT_EQ(h.first(kSubject), "changed");
  EXPECT_EQ(h.messageNumber, 1u);
  EXPECT_EQ(h.reply1st, 2u);
  EXPECT_EQ(b.index()[0].toCrc, crc32Lower("carol"));
  std::string text;
  ASSERT_TRUE(b.readText(h, text).ok());
  EXPECT_EQ(text, "new and longer text\r");
  ASSERT_TRUE(b.readHeader(2, h).ok());
  EXPECT_EQ(h.replyTo, 1u);
  EXPECT_EQ(h.dateReceived, 1798776000u);
  // The old header stays where it was, deleted and without text.
  MessageHeader old;
  ASSERT_EQ(parseMessageHeader(file(".jhr"), 0, 1024, old), Error::none);
  EXPECT_EQ(old.first(kSubject), "original");
  EXPECT_EQ(old.attribute, kMsgLocal | kMsgTypeEcho | kMsgDeleted);
  EXPECT_EQ(old.txtLen, 0u);

  // Last-read records: one per user found by the CRC of the lower-cased name.
  LastRead r;
  bool found = true;
  ASSERT_TRUE(readLastRead(base_, "Joe Sysop", r, &found).ok());  // an empty .jlr
  EXPECT_FALSE(found);
  EXPECT_EQ(r.lastReadMsg, 0u);
  {
    Writer w;
    ASSERT_TRUE(w.open(base_).ok());
    ASSERT_TRUE(w.writeLastRead({crc32Lower("joe sysop"), 7, 1, 2}).ok());
    ASSERT_TRUE(w.writeLastRead({crc32Lower("bob"), 8, 2, 2}).ok());
    ASSERT_TRUE(w.writeLastRead({crc32Lower("JOE SYSOP"), 7, 2, 2}).ok());
  }
  EXPECT_EQ(file(".jlr").size(), 2 * kLastReadSize);
  ASSERT_TRUE(readLastRead(base_, "Joe Sysop", r, &found).ok());
  EXPECT_TRUE(found);
  EXPECT_EQ(r, (LastRead{crc32Lower("joe sysop"), 7, 2, 2}));
}

// A file-size limit makes the disk "full" at a chosen offset: the text fails, or the header
// after the text went in. Either way the base is left as it was and says why.
TEST_F(JamBaseTest, AnAppendThatFailsPartWayLeavesTheBaseAsItWas) {
  appendOne(base_, messageFrom("A", "B", "there before"), std::string(100, 't'));
  const std::string jhr = file(".jhr"), jdx = file(".jdx"), jdt = file(".jdt");
  ASSERT_LT(jdt.size() + 200, jhr.size());
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
  for (size_t limit : {jdt.size() + 10, jhr.size() + 10}) {
    SCOPED_TRACE(limit);
    Writer w;
    ASSERT_TRUE(w.open(base_).ok());
    rlimit lim = old;
    lim.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
    Status s = w.append(messageFrom("A", "B", "too much"), std::string(150, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(s.error, Error::writeFailed);
    EXPECT_NE(s.dosError, 0);
    EXPECT_EQ(file(".jhr"), jhr);
    EXPECT_EQ(file(".jdx"), jdx);
    EXPECT_EQ(file(".jdt"), jdt);
    // And the same writer goes on once there is room.
    EXPECT_TRUE(w.append(messageFrom("A", "B", "fits"), "n\r").ok());
    writeBytes(base_ + ".jhr", jhr);
    writeBytes(base_ + ".jdx", jdx);
    writeBytes(base_ + ".jdt", jdt);
  }
  ::signal(SIGXFSZ, oldSignal);
}

// A writer killed in the middle of its saves: every message it finished is there, the base
// reads whole, and the next writer carries on.
TEST_F(JamBaseTest, AWriterKilledDuringItsSavesLosesOnlyTheSaveUnderWay) {
  int acks[2];
  ASSERT_EQ(::pipe(acks), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(acks[0]);
    for (uint32_t i = 0; i < 100000; ++i) {
      Writer w;
      if (!w.open(base_).ok() ||
          !w.append(messageFrom("A", "B", "saved " + std::to_string(i)), std::string(64, 'x')).ok())
        ::_exit(1);
      if (::write(acks[1], &i, sizeof i) != sizeof i) ::_exit(1);
    }
    ::_exit(0);
  }
  ::close(acks[1]);
  uint32_t done = 0, last = 0;
  while (done < 50 && ::read(acks[0], &last, sizeof last) == sizeof last) done = last + 1;
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  while (::read(acks[0], &last, sizeof last) == sizeof last) done = last + 1;
  ::close(acks[0]);
  ASSERT_GE(done, 50u);

  Base b;
  ASSERT_TRUE(b.open(base_).ok());
  ASSERT_TRUE(b.verify().ok()) << b.verify().text();
  std::vector<std::string> subjects;
  ASSERT_TRUE(b.forEach([&](uint32_t, const MessageHeader& h) {
                 subjects.push_back(h.first(kSubject));
                 return true;
               }).ok());
  ASSERT_GE(subjects.size(), done);
  ASSERT_LE(subjects.size(), done + 1u);  // the save under way, when it got as far as its index
  for (uint32_t i = 0; i < done; ++i) EXPECT_EQ(subjects[i], "saved " + std::to_string(i));
  const uint32_t n = appendOne(base_, messageFrom("A", "B", "after"), "after\r");
  MessageHeader h;
  ASSERT_TRUE(b.open(base_).ok());
  ASSERT_TRUE(b.readHeader(n, h).ok());
  EXPECT_EQ(h.first(kSubject), "after");
}

// ---- Damaged bases --------------------------------------------------------------------------

TEST_F(JamBaseTest, DamagedBasesGiveTheirErrorAndAreNeverWritten) {
  MessageHeader h = messageFrom("Joe Sysop", "All", "Subject");
  h.add(kMsgId, "2:280/1 1");
  appendOne(base_, h, "first text\r");
  appendOne(base_, h, "second\r");
  const std::string jhr = file(".jhr"), jdx = file(".jdx"), jdt = file(".jdt");
  const size_t second = le32(jdx, 12);  // where the second header starts
  const size_t subLen = le32(jhr, 1024 + 8);

  struct Case {
    const char* what;
    Error error;
    std::function<void(std::string& jhr, std::string& jdx, std::string& jdt)> damage;
  };
  const std::vector<Case> cases = {
      {"header file shorter than its base header", Error::shortBaseHeader,
       [](std::string& r, std::string&, std::string&) { r.resize(500); }},
      {"base header without signature", Error::baseSignature,
       [](std::string& r, std::string&, std::string&) { r[0] = 'X'; }},
      {"index of a broken record", Error::indexSize,
       [](std::string&, std::string& x, std::string&) { x.resize(12); }},
      {"index past the header file", Error::indexOutside,
       [&](std::string&, std::string& x, std::string&) { x.replace(12, 4, le32Bytes(jhr.size() - 10)); }},
      {"index into the base header", Error::indexOutside,
       [](std::string&, std::string& x, std::string&) { x.replace(4, 4, le32Bytes(16)); }},
      {"message header without signature", Error::headerSignature,
       [&](std::string& r, std::string&, std::string&) { r[second] = 'j'; }},
      {"message header of revision 2", Error::headerRevision,
       [&](std::string& r, std::string&, std::string&) { r[second + 4] = 2; }},
      {"subfields past the end of the file", Error::headerTruncated,
       [&](std::string& r, std::string&, std::string&) { r.replace(second + 8, 4, le32Bytes(0x7FFFFFF0)); }},
      {"subfield longer than its header", Error::subfieldPastEnd,
       [&](std::string& r, std::string&, std::string&) { r.replace(1024 + 76 + 4, 4, le32Bytes(subLen)); }},
      {"text past the text file", Error::textOutside,
       [](std::string&, std::string&, std::string& t) { t.resize(12); }},
      {"text offset wrapping past 4 GB", Error::textOutside,
       [&](std::string& r, std::string&, std::string&) {
         r.replace(second + 60, 8, le32Bytes(0xFFFFFFF0u) + le32Bytes(0x20));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string r = jhr, x = jdx, t = jdt;
    c.damage(r, x, t);
    writeBytes(base_ + ".jhr", r);
    writeBytes(base_ + ".jdx", x);
    writeBytes(base_ + ".jdt", t);
    // The reader meets it on opening, on walking the headers or on reading the text.
    Base b;
    Status s = b.open(base_);
    if (s.ok()) s = b.verify();
    EXPECT_EQ(s.error, c.error) << s.text();
    EXPECT_NE(s.text(), errorText(Error::none));
    // The walk stops at the damage with the same error, never beyond the bytes there.
    if (b.open(base_).ok()) {
      Status walk = b.forEach([&](uint32_t, const MessageHeader& m) {
        std::string text;
        Status ts = b.readText(m, text);
        if (!ts.ok()) {
          EXPECT_EQ(ts.error, c.error);
        }
        return true;
      });
      if (!walk.ok()) {
        EXPECT_EQ(walk.error, c.error);
      }
    }
    // A writer refuses such a base and leaves all three files as they were.
    Writer w;
    EXPECT_EQ(w.open(base_).error, c.error);
    EXPECT_FALSE(w.append(h, "never\r").ok());
    EXPECT_EQ(file(".jhr"), r);
    EXPECT_EQ(file(".jdx"), x);
    EXPECT_EQ(file(".jdt"), t);
  }
  // The last-read file: not whole records is an error, and a writer does not write over it.
  writeBytes(base_ + ".jhr", jhr);
  writeBytes(base_ + ".jdx", jdx);
  writeBytes(base_ + ".jdt", jdt);
  writeBytes(base_ + ".jlr", "12345");
  LastRead r;
  EXPECT_EQ(readLastRead(base_, "Joe", r).error, Error::lastReadSize);
  {
    Writer w;
    ASSERT_TRUE(w.open(base_).ok());
    EXPECT_EQ(w.writeLastRead({1, 1, 1, 1}).error, Error::lastReadSize);
  }
  EXPECT_EQ(file(".jlr"), "12345");
  // A base without its index is missing, not empty; a pipe in its place is never waited on.
  ::unlink((base_ + ".jdx").c_str());
  Base b;
  EXPECT_EQ(b.open(base_).error, Error::missing);
  ASSERT_EQ(::mkfifo((base_ + ".jdx").c_str(), 0644), 0);
  EXPECT_EQ(b.open(base_).error, Error::cannotOpen);
  Writer w;
  EXPECT_EQ(w.open(base_).error, Error::cannotOpen);
  EXPECT_EQ(createBase(base_, 1, 0).error, Error::cannotOpen);  // never over an existing base
}

// ---- Locking --------------------------------------------------------------------------------

// A child process takes the lock as crashmail does (F_SETLK on the first byte of the .jhr) and
// holds it until told to let go.
class LockHolder {
 public:
  explicit LockHolder(const std::string& jhr) {
    int ready[2], release[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(release), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(release[1]);  // else the parent's close never ends the read below
      int fd = ::open(jhr.c_str(), O_RDWR);
      struct flock fl{};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_len = 1;
      char c = ::fcntl(fd, F_SETLK, &fl) == 0 ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      (void)!::read(release[0], &c, 1);
      ::_exit(0);
    }
    char c = 0;
    (void)!::read(ready[0], &c, 1);
    locked_ = c == 'y';
    release_ = release[1];
    ::close(ready[0]);
    ::close(ready[1]);
    ::close(release[0]);
  }
  ~LockHolder() {
    ::close(release_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool locked_ = false;

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

TEST_F(JamBaseTest, ABaseLockedByAnotherProcessIsWaitedForThenRefused) {
  appendOne(base_, messageFrom("A", "B", "before"), "x\r");
  const std::string before = file(".jhr");
  LockOptions brief;
  brief.timeoutMs = 300;
  brief.retryMs = 20;
  {
    LockHolder other(base_ + ".jhr");
    ASSERT_TRUE(other.locked_);
    Writer w;
    Status s = w.open(base_, brief);
    EXPECT_EQ(s.error, Error::locked);
    EXPECT_EQ(s.text(), "JAM base locked by another program");
    EXPECT_FALSE(w.append(messageFrom("A", "B", "no"), "y\r").ok());
    EXPECT_EQ(file(".jhr"), before);
    // Reading takes no lock.
    Base b;
    EXPECT_TRUE(b.open(base_).ok());
    // And the lock this program takes keeps the other process out in turn.
  }
  Writer w;
  ASSERT_TRUE(w.open(base_, brief).ok());
  LockHolder other(base_ + ".jhr");
  EXPECT_FALSE(other.locked_);
}

}  // namespace
}  // namespace kavel::jam::testing
