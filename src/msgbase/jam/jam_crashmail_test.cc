// JAM bases shared with a real tosser (Debian's crashmail): what it tosses reads back exactly,
// what this program writes it exports byte for byte, its packer leaves a base that reads, and
// both writing at once lose nothing. Skipped where crashmail is not installed.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <thread>

#include "msgbase/jam/jam_testing.h"

namespace kavel::jam::testing {
namespace {

using namespace std::string_literals;

// What a base holds, message by message, as the reader shows it.
struct Shown {
  uint32_t number;
  MessageHeader header;
  std::string body;
};
std::vector<Shown> readAll(const std::string& base) {
  Base b;
  Status s = b.open(base);
  EXPECT_TRUE(s.ok()) << s.text();
  EXPECT_TRUE(b.verify().ok()) << b.verify().text();
  std::vector<Shown> out;
  s = b.forEach([&](uint32_t n, const MessageHeader& h) {
    std::string text;
    Status t = b.readText(h, text);
    EXPECT_TRUE(t.ok()) << t.text();
    out.push_back({n, h, bodyFromJam(h, text)});
    return true;
  });
  EXPECT_TRUE(s.ok()) << s.text();
  return out;
}

TEST_F(CrashmailJamTest, TossedEchomailAndNetmailReadBackExactly) {
  PacketMessage echo;
  echo.to = "Joe Sysop";
  echo.from = "Bob Uplink";
  echo.subject = "Kludge test";
  echo.body =
      "AREA:FIDO.TEST\r\x01MSGID: 2:280/2 12345678\r\x01REPLY: 2:280/3 87654321\r"
      "\x01PID: Foo 1.0\r\x01TZUTC: 0100\r\x01" "CHRS: CP437 2\r\x01XYZ: odd kludge\r"
      "Hello world\rSecond line \x8E\x99\r\r--- test\r * Origin: Up (2:280/2)\r"
      "SEEN-BY: 280/2 3\rSEEN-BY: 281/4\r\x01PATH: 280/2\r";
  PacketMessage net;
  net.to = "Joe Sysop";
  net.from = "Zoe Far";
  net.subject = "From afar";
  net.date = "31 Dec 26  23:59:58";
  net.origNet = 105;
  net.origNode = 6;
  net.attribute = 0x0001;  // private
  net.body = "\x01INTL 2:280/1 1:105/6\r\x01" "FMPT 3\r\x01MSGID: 1:105/6.3 abcdef01\rHi Joe\r";
  ASSERT_EQ(toss(packet({echo, net})), 0) << output();

  std::vector<Shown> e = readAll(echo_);
  ASSERT_EQ(e.size(), 1u) << output();
  const MessageHeader& h = e[0].header;
  EXPECT_EQ(e[0].number, 1u);
  EXPECT_EQ(h.first(kSenderName), "Bob Uplink");
  EXPECT_EQ(h.first(kReceiverName), "Joe Sysop");
  EXPECT_EQ(h.first(kSubject), "Kludge test");
  EXPECT_EQ(h.first(kOAddress), "2:280/2");
  EXPECT_EQ(dateTextFromUnix(h.dateWritten), dateText(2027, 1, 1, 3, 43, 29));
  EXPECT_TRUE(h.attribute & kMsgTypeEcho);
  // The tosser's own node joins SEEN-BY and PATH, and it keeps the SEEN-BY lines as one;
  // everything else is as it arrived.
  EXPECT_EQ(e[0].body,
            "\x01MSGID: 2:280/2 12345678\r\x01REPLY: 2:280/3 87654321\r\x01PID: Foo 1.0\r"
            "\x01TZUTC: 0100\r\x01" "CHRS: CP437 2\r\x01XYZ: odd kludge\r"
            "Hello world\rSecond line \x8E\x99\r\r--- test\r * Origin: Up (2:280/2)\r"
            "SEEN-BY: 280/1 2 3 281/4\r\x01PATH: 280/2 1\r");
  EXPECT_EQ(h.all(kSeenBy2D), std::vector<std::string>{"280/1 2 3 281/4"});

  std::vector<Shown> n = readAll(net_);
  ASSERT_EQ(n.size(), 1u) << output();
  const MessageHeader& m = n[0].header;
  EXPECT_EQ(m.first(kSenderName), "Zoe Far");
  EXPECT_EQ(m.first(kOAddress), "1:105/6.3");
  EXPECT_EQ(m.first(kDAddress), "2:280/1");
  EXPECT_EQ(dateTextFromUnix(m.dateWritten), dateText(2026, 12, 31, 23, 59, 58));
  EXPECT_EQ(msgAttributesFromJam(m.attribute) & kAttrPrivate, kAttrPrivate);
  EXPECT_EQ(n[0].body, "\x01MSGID: 1:105/6.3 abcdef01\rHi Joe\r");
}

// crashmail 1.7 as Debian builds it reads every 32-bit field of a JAM base with each byte
// sign-extended: a field with a byte of 80h or more (a header at offset 1200, a text at 152,
// subfields of 134 bytes, a time like 6b3720e1h) comes back as garbage, and it skips or fails
// on that message. It writes such fields correctly, so what it tosses reads here; what is
// written here for it to read keeps those fields below such bytes, its header padded with an
// FTS kludge where needed.
bool readableByCrashmail(uint64_t v) { return (v & 0x80808080u) == 0 && v <= 0xFFFFFFFFu; }
void padForCrashmail(MessageHeader& h, const std::string& base) {
  const uint64_t offset = std::max<uint64_t>(readBytes(base + ".jhr").size(), kBaseHeaderSize);
  h.add(kFtsKludge, "PAD: ");
  // The next header must be paddable in turn: one at 52 modulo 256 never is.
  auto fits = [&] {
    const uint64_t next = offset + kFixedHeaderSize + h.subfieldBytes();
    return readableByCrashmail(h.subfieldBytes()) && readableByCrashmail(next) &&
           (next & 0xFF) != 52;
  };
  // Pads of at most 127 bytes each, as many as it takes.
  for (int i = 0; i < 4096 && !fits(); ++i) {
    if (h.subfields.back().data.size() == 127)
      h.add(kFtsKludge, "PAD: ");
    else
      h.subfields.back().data += 'x';
  }
  ASSERT_TRUE(fits());
}

// What the above rests on, seen from outside: a 32-bit field reads 2^(8(i+1)) less for every
// byte i below the top one that is 80h or more, and what crashmail writes back it writes as it
// read it. A DateWritten of 6b3720e1h goes out as 6b371fe1h (95 seconds before the time written)
// and is stored so when the message is marked sent; the base header's PasswordCRC ffffffffh
// ("no password") comes back as fefefeffh; a TxtLen of 200 (c8h) reads as -56, and the message
// is not exported at all.
TEST_F(CrashmailJamTest, CrashmailReadsTheBytesOfLongFieldsAsSigned) {
  struct Case {
    uint32_t date;
    size_t textLength;
    const char* sentDate;  // nullptr: not exported
    uint32_t storedDate;
  } cases[] = {
      {0x6B372040u, 20, "01 Jan 27  03:40:48", 0x6B372040u},
      {0x6B3720E1u, 20, "01 Jan 27  03:39:13", 0x6B371FE1u},
      {0x6B372040u, 200, nullptr, 0x6B372040u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textLength);
    for (const char* d : {"packets", "outbound", "temp"})
      for (const std::string& name : kavel::testing::dirNames(root_ + "/" + d))
        std::remove((root_ + "/" + d + "/" + name).c_str());
    for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"}) std::remove((echo_ + ext).c_str());
    ASSERT_TRUE(createBase(echo_, 1, 0x6B372040u).ok());
    MessageHeader h = messageFrom("Joe Sysop", "Bob Uplink", "Signed", c.date);
    h.add(kOAddress, "2:280/1");
    std::string text(c.textLength - 1, 'x');
    text += '\r';
    appendOne(echo_, h, text);
    ASSERT_EQ(run("crashmail", "SCAN"), 0) << output();
    std::vector<PacketEntry> sent = outgoing();
    Base b;
    ASSERT_TRUE(b.open(echo_).ok());
    MessageHeader back;
    ASSERT_TRUE(b.readHeader(1, back).ok());
    EXPECT_EQ(back.dateWritten, c.storedDate);
    if (c.sentDate == nullptr) {
      EXPECT_TRUE(sent.empty());
      EXPECT_FALSE(back.attribute & kMsgSent);
      EXPECT_EQ(b.baseHeader().passwordCrc, kNone);
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << output();
    EXPECT_EQ(sent[0].date, c.sentDate + "\0"s);
    EXPECT_TRUE(back.attribute & kMsgSent);
    EXPECT_EQ(b.baseHeader().passwordCrc, 0xFEFEFEFFu);
  }
}

TEST_F(CrashmailJamTest, WrittenMessageIsExportedByteForByte) {
  ASSERT_TRUE(createBase(echo_, 1, 0x6B372040u).ok());
  const uint32_t date = 0x6B372040u;  // 01 Jan 27 03:40:48
  MessageHeader h = messageFrom("Joe Sysop", "Bob Uplink", "Re: First", date);
  h.add(kOAddress, "2:280/1");
  const std::string body =
      "\x01MSGID: 2:280/1 5a5a0001\r\x01REPLY: 2:280/2 00000001\r"
      "Hello Bob,\r\rA line with \x8E and blanks   \r\r--- KAVEL 3.00\r"
      " * Origin: Test System (2:280/1)\r";
  const std::string text = textToJam(body, h);
  ASSERT_TRUE(readableByCrashmail(h.subfieldBytes()));
  EXPECT_EQ(text, "Hello Bob,\r\rA line with \x8E and blanks   \r\r--- KAVEL 3.00\r"
                  " * Origin: Test System (2:280/1)\r");
  const uint32_t number = appendOne(echo_, h, text);
  EXPECT_EQ(number, 1u);

  ASSERT_EQ(run("crashmail", "SCAN"), 0) << output();
  std::vector<PacketEntry> sent = outgoing();
  ASSERT_EQ(sent.size(), 1u) << output();
  EXPECT_EQ(sent[0].to, "Bob Uplink");
  EXPECT_EQ(sent[0].from, "Joe Sysop");
  EXPECT_EQ(sent[0].subject, "Re: First");
  EXPECT_EQ(sent[0].date, "01 Jan 27  03:40:48"s + '\0');
  EXPECT_EQ(sent[0].body, "AREA:FIDO.TEST\r" + body + "SEEN-BY: 280/1 2\r\x01PATH: 280/1\r");

  // The tosser marked it sent, in place: the base still reads whole.
  std::vector<Shown> all = readAll(echo_);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_TRUE(all[0].header.attribute & kMsgSent);
  EXPECT_EQ(all[0].header.first(kMsgId), "2:280/1 5a5a0001");
}

TEST_F(CrashmailJamTest, PackAfterDeletionLeavesAReadableBase) {
  // Texts of 256 bytes and padded headers keep every field readable for crashmail (see above).
  ASSERT_TRUE(createBase(echo_, 1, 0x6B372040u).ok());
  for (int i = 1; i <= 4; ++i) {
    MessageHeader h = messageFrom("Bob Uplink", "All", "Number " + std::to_string(i), 0x6B372040u);
    padForCrashmail(h, echo_);
    std::string text = "text " + std::to_string(i) + "\r";
    text.resize(256, 'x');
    appendOne(echo_, h, text);
  }
  {
    Writer w;
    ASSERT_TRUE(w.open(echo_).ok());
    ASSERT_TRUE(w.setAttributes(2, kMsgDeleted, 0).ok());
    ASSERT_TRUE(w.setAttributes(3, kMsgDeleted, 0).ok());
    EXPECT_EQ(w.baseHeader().activeMsgs, 2u);
  }
  std::vector<Shown> before = readAll(echo_);
  ASSERT_EQ(before.size(), 2u);

  ASSERT_EQ(run("crashmaint", "PACK"), 0) << output();
  EXPECT_EQ(readBytes(echo_ + ".jdt").size(), 2 * 256u) << output();
  std::vector<Shown> after = readAll(echo_);
  ASSERT_EQ(after.size(), 2u) << output();
  // The packer keeps names, subject and text (it drops the FTS kludge subfields).
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].header.first(kSubject), before[i].header.first(kSubject));
    EXPECT_EQ(after[i].header.first(kSenderName), "Bob Uplink");
    EXPECT_EQ(after[i].body, before[i].body.substr(before[i].body.find("text ")));
  }
  EXPECT_EQ(after[1].header.first(kSubject), "Number 4");
  // And it takes new messages after the packing.
  const uint32_t n = appendOne(echo_, messageFrom("Joe Sysop", "All", "After pack"), "new\r");
  std::vector<Shown> last = readAll(echo_);
  ASSERT_EQ(last.size(), 3u);
  EXPECT_EQ(last.back().number, n);
  EXPECT_EQ(last.back().body, "new\r");
}

TEST_F(CrashmailJamTest, TosserAndWriterAtOnceLoseNothing) {
  // A base to start from, then a packet of 1000 messages tossed while 100 are appended.
  PacketMessage seed;
  seed.to = "All";
  seed.from = "Bob Uplink";
  seed.subject = "seed";
  seed.body = "AREA:FIDO.TEST\rseed\r";
  ASSERT_EQ(toss(packet({seed})), 0) << output();
  std::vector<PacketMessage> many;
  for (int i = 0; i < 1000; ++i) {
    PacketMessage m = seed;
    m.subject = "tossed " + std::to_string(i);
    m.body = "AREA:FIDO.TEST\r\x01MSGID: 2:280/2 " + std::to_string(10000000 + i) + "\rbody\r";
    many.push_back(m);
  }
  writeBytes(root_ + "/toss/00000002.pkt", packet(many));

  std::thread tosser([&] { EXPECT_EQ(run("crashmail", "TOSSDIR " + root_ + "/toss NOSECURITY"), 0); });
  // The appends start once the tosser has begun (at most a minute later).
  for (int i = 0; i < 6000 && readBytes(echo_ + ".jdx").size() < 2 * kIndexRecordSize; ++i)
    ::usleep(10000);
  LockOptions patient;
  patient.timeoutMs = 60000;
  patient.retryMs = 1;
  for (int i = 0; i < 100; ++i) {
    Writer w;
    Status s = w.open(echo_, patient);
    ASSERT_TRUE(s.ok()) << s.text();
    s = w.append(messageFrom("Joe Sysop", "All", "written " + std::to_string(i)), "ours\r");
    ASSERT_TRUE(s.ok()) << s.text();
  }
  tosser.join();

  std::set<std::string> subjects;
  int turns = 0;  // how often the writer of the next message changes: the two took turns
  std::string previous;
  for (const Shown& m : readAll(echo_)) {
    const std::string subject = m.header.first(kSubject);
    subjects.insert(subject);
    if (!previous.empty() && previous[0] != subject[0]) ++turns;
    previous = subject;
  }
  EXPECT_EQ(subjects.size(), 1101u) << output();
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(subjects.count("written " + std::to_string(i))) << i;
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(subjects.count("tossed " + std::to_string(i))) << i;
  Base b;
  ASSERT_TRUE(b.open(echo_).ok());
  EXPECT_EQ(b.index().size(), 1101u);
  RecordProperty("turns", turns);
  std::printf("tosser and writer took %d turns\n", turns);
  // (ActiveMsgs is not checked: crashmail reads it back garbled once it passes 127.)
}

// The lock crashmail honours: while this program holds it, the tosser waits, and tosses when
// it is given back.
TEST_F(CrashmailJamTest, TosserWaitsForTheLock) {
  PacketMessage m;
  m.to = "All";
  m.from = "Bob Uplink";
  m.subject = "one";
  m.body = "AREA:FIDO.TEST\rone\r";
  ASSERT_EQ(toss(packet({m})), 0) << output();
  m.subject = "two";
  writeBytes(root_ + "/toss/00000002.pkt", packet({m}));
  auto w = std::make_unique<Writer>();
  ASSERT_TRUE(w->open(echo_).ok());
  std::thread tosser([&] { run("crashmail", "TOSSDIR " + root_ + "/toss NOSECURITY"); });
  // While the lock is held the tosser adds nothing; the message appended here comes first.
  ::sleep(2);
  EXPECT_TRUE(w->append(messageFrom("Joe Sysop", "All", "ours"), "x\r").ok());
  Base b;
  EXPECT_TRUE(b.open(echo_).ok());
  EXPECT_EQ(b.index().size(), 2u);
  w.reset();
  tosser.join();
  std::vector<Shown> all = readAll(echo_);
  ASSERT_EQ(all.size(), 3u) << output();
  EXPECT_EQ(all[1].header.first(kSubject), "ours");
  EXPECT_EQ(all[2].header.first(kSubject), "two");
}

}  // namespace
}  // namespace kavel::jam::testing
