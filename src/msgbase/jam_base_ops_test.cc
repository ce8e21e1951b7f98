#include "msgbase/jam_base_ops.h"

#include <gtest/gtest.h>

#include "core/config.h"
#include "msgbase/jam/jam_testing.h"
#include "msgbase/message_base.h"
#include "msgbase/msgbase_test_util.h"
#include "platform/text.h"
#include "ui/dialog_box.h"
#include "ui/headless.h"
#include "ui/keys.h"

namespace kavel {
namespace {

constexpr uint32_t kWritten = 1798775009u;  // 2027-01-01 03:43:29

// A message from the sysop as the composing flows hand it over: one line of text, written at
// 04:00 on the day of kWritten, with the echomail trailer they make.
struct Draft {
  Message msg;
  MsgHeader header;
  std::vector<std::string> trailer = {"", "--- KAVEL", " * Origin: Home (2:280/1)",
                                      "SEEN-BY: 280/1 2"};
};
Draft draftTo(std::string_view to, std::string_view subject, std::string_view line,
              uint16_t replyTo = 0) {
  Draft d;
  clearMsgLines(d.msg.text);
  d.msg.text.lines[1] = std::string(line);
  d.header.fromName = "Joe Sysop";
  d.header.toName = std::string(to);
  d.header.subject = std::string(subject);
  d.header.dateText = dateText(2027, 1, 1, 4, 0, 0);
  d.header.origAddr = NetAddress{2, 280, 1, 0};
  d.header.replyTo = replyTo;
  return d;
}

class JamAreaTest : public testing::MsgbaseTest {
 protected:
  // An area on a new base `name` under the scratch root.
  AreaPos addJamArea(const std::string& name, AreaKind kind, uint32_t baseMsgNum = 1) {
    base_ = root_ + "/" + name;
    EXPECT_TRUE(jam::createBase(base_, baseMsgNum, kWritten).ok());
    AreaPos a = addAreaAt(base_, kind, name);
    areaAt(a)->path = base_;
    areaAt(a)->format = BaseFormat::jam;
    return a;
  }
  uint32_t append(const jam::MessageHeader& h, std::string_view text) {
    return jam::testing::appendOne(base_, h, text);
  }
  void link(uint32_t n, uint32_t replyTo, uint32_t reply1st, uint32_t replyNext) {
    jam::Writer w;
    ASSERT_TRUE(w.open(base_).ok());
    ASSERT_TRUE(w.setReplyLinks(n, replyTo, reply1st, replyNext).ok());
  }
  jam::MessageHeader stored(uint32_t n) {
    jam::Base b;
    EXPECT_TRUE(b.open(base_).ok());
    jam::MessageHeader h;
    EXPECT_TRUE(b.readHeader(n, h, true).ok());
    return h;
  }
  std::string base_;
};

// What a tosser writes is shown as a *.MSG message would be: numbers from BaseMsgNum, deleted
// messages left out, the header from the subfields, the body with its kludge, SEEN-BY and PATH
// lines, the reply links.
TEST_F(JamAreaTest, ReadsTheMessagesOfABase) {
  AreaPos a = addJamArea("fidotest", kAreaEcho, 100);
  jam::MessageHeader h = jam::testing::messageFrom("Alice Sender", "All", "Hello there", kWritten,
                                                  jam::kMsgTypeEcho | jam::kMsgPrivate);
  h.add(jam::kOAddress, "2:280/2.5");
  h.add(jam::kMsgId, "2:280/2.5 1a2b3c4d");
  h.add(jam::kPid, "Tosser 1");
  h.add(jam::kFtsKludge, "TZUTC: 0100");
  h.add(jam::kSeenBy2D, "280/1 2");
  h.add(jam::kPath2D, "280/2");
  h.dateReceived = kWritten + 60;
  ASSERT_EQ(append(h, "Hello\rWorld\r * Origin: Test (2:280/2.5)\r"), 100u);
  jam::MessageHeader gone = jam::testing::messageFrom("X", "Y", "deleted");
  gone.attribute |= jam::kMsgDeleted;
  ASSERT_EQ(append(gone, "gone\r"), 101u);
  jam::MessageHeader reply = jam::testing::messageFrom("Bob", "Alice Sender", "Re: Hello there");
  reply.replyTo = 100;
  ASSERT_EQ(append(reply, "Hi\r"), 102u);
  link(100, 0, 102, 0);

  const MessageBase& mb = messageBase(a);
  mb.scan(a, true);
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{100, 102}));
  EXPECT_EQ(areaAt(a)->total, 2);
  EXPECT_EQ(areaAt(a)->highest, 102);

  MsgHeader head;
  ASSERT_TRUE(mb.readHeader(a, 100, head));
  EXPECT_EQ(head.fromName, "Alice Sender");
  EXPECT_EQ(head.toName, "All");
  EXPECT_EQ(head.subject, "Hello there");
  EXPECT_EQ(head.origAddr, (NetAddress{2, 280, 2, 5}));
  EXPECT_EQ(head.dateText, dateText(2027, 1, 1, 3, 43, 29));
  EXPECT_EQ(head.attributes, kAttrPrivate);
  EXPECT_EQ(head.nextReply, 102);
  EXPECT_EQ(head.arrivedStamp, jam::dosStampFromUnix(kWritten + 60));
  ASSERT_TRUE(mb.readHeader(a, 102, head));
  EXPECT_EQ(head.replyTo, 100);
  EXPECT_FALSE(mb.readHeader(a, 101, head));
  EXPECT_FALSE(mb.exists(a, 101));
  EXPECT_EQ(mb.readProblem(a, 101), kDosFileNotFound);

  std::string body;
  ASSERT_EQ(mb.readBody(a, 100, body), 0);
  EXPECT_EQ(body, std::string("\x01MSGID: 2:280/2.5 1a2b3c4d\r\x01PID: Tosser 1\r\x01TZUTC: 0100\r"
                              "Hello\rWorld\r * Origin: Test (2:280/2.5)\r"
                              "SEEN-BY: 280/1 2\r\x01PATH: 280/2\r") +
                      '\0');

  Message m;
  ASSERT_EQ(mb.read(a, 100, m), ReadResult::ok);
  EXPECT_EQ(m.msgId, "2:280/2.5 1a2b3c4d");
  EXPECT_EQ(m.header.origAddr, (NetAddress{2, 280, 2, 5}));  // from the origin line
  std::vector<std::string> lines;
  for (int i = 1; i <= 8 && !m.text.lines[i].empty(); ++i) lines.push_back(m.text.lines[i]);
  EXPECT_EQ(lines[lines.size() - 2], "SEEN-BY: 280/1 2");
  EXPECT_EQ(lines.back(), "\x01PATH: 280/2");
}

// A new message carries what the tosser needs: Local and not Sent, the MSGID, the trailer,
// the receiver's CRC in the index, the counters of the base header; the reader reads it back.
TEST_F(JamAreaTest, SavesANewMessageForTheTosser) {
  AreaPos a = addJamArea("echo", kAreaEcho);
  Draft d = draftTo("Alice Sender", "Re: Hello there", "Hello Alice,");
  d.msg.text.lines[2] = "end.";
  d.header.attributes = kAttrSent;
  const MsgHeader& h = d.header;
  config.useMsgId = true;
  config.mainAddress = NetAddress{2, 280, 1, 0};
  uint16_t n = 0;
  messageBase(a).scan(a, true);
  ASSERT_EQ(messageBase(a).saveNew(h, d.msg.text, {}, a, kLogNew, "2:280/2 12345678", true, &n,
                                   {}, d.trailer, {}),
            0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{1}));
  EXPECT_TRUE(areaAt(a)->written);

  jam::Base b;
  ASSERT_TRUE(b.open(base_).ok());
  EXPECT_EQ(b.baseHeader().activeMsgs, 1u);
  EXPECT_EQ(b.baseHeader().modCounter, 1u);
  ASSERT_EQ(b.index().size(), 1u);
  EXPECT_EQ(b.index()[0].toCrc, jam::crc32Lower("alice sender"));
  jam::MessageHeader j = stored(1);
  EXPECT_EQ(j.attribute & (jam::kMsgLocal | jam::kMsgSent | jam::kMsgTypeEcho),
            jam::kMsgLocal | jam::kMsgTypeEcho);
  EXPECT_EQ(j.first(jam::kSenderName), "Joe Sysop");
  EXPECT_EQ(j.first(jam::kReceiverName), "Alice Sender");
  EXPECT_EQ(j.first(jam::kOAddress), "2:280/1");
  EXPECT_EQ(j.first(jam::kReplyId), "2:280/2 12345678");
  EXPECT_NE(j.first(jam::kMsgId).find("2:280/1 "), std::string::npos);
  EXPECT_EQ(j.first(jam::kSeenBy2D), "280/1 2");
  EXPECT_EQ(j.dateWritten, kWritten + 16 * 60 + 31);
  std::string text;
  ASSERT_TRUE(b.readText(j, text).ok());
  EXPECT_EQ(text, "Hello Alice,\rend.\r\r--- KAVEL\r * Origin: Home (2:280/1)\r");
  EXPECT_EQ(j.all(jam::kFtsKludge), std::vector<std::string>{});

  Message back;
  ASSERT_EQ(messageBase(a).read(a, 1, back), ReadResult::ok);
  EXPECT_EQ(back.header.toName, "Alice Sender");
  EXPECT_EQ(back.header.dateText, h.dateText);
  EXPECT_EQ(back.msgId.substr(0, 8), "2:280/1 ");
  EXPECT_EQ(back.replyId, "2:280/2 12345678");
}

// Kill and delete set Deleted and close the reply links around the message; the received bit
// and the last-read pointer reach the base.
TEST_F(JamAreaTest, RemovesPatchesAndKeepsTheLastRead) {
  AreaPos a = addJamArea("maint", kAreaEcho);
  for (int i = 0; i < 4; ++i) append(jam::testing::messageFrom("A", "B", "S"), "t\r");
  link(1, 0, 2, 0);  // 2 and 3 answer 1, 4 answers 2
  link(2, 1, 4, 3);
  link(3, 1, 0, 0);
  link(4, 2, 0, 0);
  const MessageBase& mb = messageBase(a);
  mb.scan(a, true);
  ASSERT_EQ(mb.remove(a, 2), 0);
  EXPECT_NE(stored(2).attribute & jam::kMsgDeleted, 0u);
  EXPECT_EQ(stored(1).reply1st, 3u);
  EXPECT_EQ(stored(4).replyTo, 0u);
  EXPECT_EQ(mb.remove(a, 2), kDosFileNotFound);
  ASSERT_EQ(mb.remove(a, 3), 0);  // the younger sibling: the elder one's ReplyNext
  EXPECT_EQ(stored(1).reply1st, 0u);
  mb.scan(a, true);
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{1, 4}));

  HeaderWords w;
  ASSERT_TRUE(mb.readHeaderWords(a, 4, w));
  w.attributes |= kAttrReceived;
  ASSERT_EQ(mb.patchHeaderWords(a, 4, w), 0);
  EXPECT_NE(stored(4).attribute & jam::kMsgRead, 0u);
  // Technical Edit's net, node and cost: the header written anew, number and text kept.
  w.origNet = 281, w.origNode = 7, w.cost = 12;
  ASSERT_EQ(mb.patchHeaderWords(a, 4, w), 0);
  HeaderWords after;
  ASSERT_TRUE(mb.readHeaderWords(a, 4, after));
  EXPECT_EQ(after, w);
  EXPECT_EQ(stored(4).first(jam::kOAddress), "281/7");
  std::string body;
  ASSERT_EQ(mb.readBody(a, 4, body), 0);
  EXPECT_EQ(body, std::string("t\r") + '\0');

  areaAt(a)->lastRead = 4;
  ASSERT_EQ(mb.writeLastRead(a), 0);
  jam::LastRead r;
  bool found = false;
  ASSERT_TRUE(jam::readLastRead(base_, config.sysopName, r, &found).ok());
  ASSERT_TRUE(found);
  EXPECT_EQ(r.userCrc, jam::crc32Lower(lowerCase(config.sysopName)));
  EXPECT_EQ(r.lastReadMsg, 4u);
  EXPECT_EQ(mb.readLastRead(a), 4);
  mb.scan(a, true);
  EXPECT_EQ(areaAt(a)->lastRead, 4);
  EXPECT_EQ(areaAt(a)->unread, 0);
}

// A reply is the answered message's Reply1st, a later one the ReplyNext of the last reply; a
// search sees the names, the subject and the body.
TEST_F(JamAreaTest, LinksRepliesAndFeedsTheSearch) {
  AreaPos a = addJamArea("thread", kAreaEcho);
  append(jam::testing::messageFrom("Alice", "All", "Topic"), "first\r");
  const MessageBase& mb = messageBase(a);
  mb.scan(a, true);
  Draft d = draftTo("Alice", "Re: Topic", "needle in the body", 1);
  for (uint16_t expected : {2, 3}) {
    uint16_t n = 0;
    ASSERT_EQ(mb.saveNew(d.header, d.msg.text, {}, a, kLogReply, {}, true, &n, {}, {}, {}), 0);
    ASSERT_EQ(n, expected);
    uint16_t answered = 1;
    ASSERT_EQ(mb.linkReply(a, answered, n), 0);
    EXPECT_EQ(answered, expected == 2 ? 1 : 2);
  }
  EXPECT_EQ(stored(1).reply1st, 2u);
  EXPECT_EQ(stored(2).replyNext, 3u);
  EXPECT_EQ(stored(3).replyTo, 1u);
  uint16_t gone = 9;
  EXPECT_EQ(mb.linkReply(a, gone, 3), 0);
  EXPECT_EQ(gone, 0);
  EXPECT_EQ(stored(3).replyTo, 0u);

  std::string seen;
  char block[7];
  ASSERT_EQ(mb.readBlocks(a, 3, block, sizeof block, [&](std::string_view b) {
    seen += b;
    return true;
  }), 0);
  EXPECT_EQ(seen.substr(0, 26), std::string("Joe Sysop\0Alice\0Re: Topic\0", 26));
  EXPECT_NE(seen.find("needle in the body\r"), std::string::npos);
}

// A body longer than the reader holds: the rest comes from the base, for the outputs and for
// Change Message, which must not lose it.
TEST_F(JamAreaTest, TheRestOfALongBodyIsReadBack) {
  AreaPos a = addJamArea("long", kAreaLocal);
  auto numbered = [](int from, int to) {
    std::string t;
    for (int i = from; i <= to; ++i) t += "Line " + std::to_string(i) + "\r";
    return t;
  };
  append(jam::testing::messageFrom("A", "B", "Long"), numbered(1, 400));
  const MessageBase& mb = messageBase(a);
  mb.scan(a, true);
  Message m;
  ASSERT_EQ(mb.read(a, 1, m), ReadResult::ok);
  ASSERT_TRUE(m.stop.cut);
  const int kept = m.stop.keepLines;
  ASSERT_GT(kept, 0);
  EXPECT_EQ(m.text.lines[kept], "Line " + std::to_string(kept));
  std::string rest;
  ASSERT_EQ(readMessageRest(m.stop, rest), 0);
  EXPECT_EQ(rest, numbered(kept + 1, 400) + '\0');
  std::vector<std::string> lines;
  ASSERT_EQ(readRestLines(m.stop, [&](std::string_view line, bool) { lines.emplace_back(line); }), 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Line " + std::to_string(kept + 1));
  EXPECT_EQ(lines.back(), "Line 400");
  // Written meanwhile by another program: no rest rather than a wrong one.
  jam::Writer w;
  ASSERT_TRUE(w.open(base_).ok());
  ASSERT_TRUE(w.rewrite(1, jam::testing::messageFrom("A", "B", "Long"), numbered(1, 401)).ok());
  EXPECT_EQ(readMessageRest(m.stop, rest), kDosDiskReadError);
}

// The reader holds a JAM date as a DOS stamp, which counts seconds in twos, and as a date
// text: a message written again (Change Message) or copied keeps its odd second.
TEST_F(JamAreaTest, RewritesAndCopiesKeepTheSecondOfTheDate) {
  ASSERT_EQ(kWritten % 2, 1u);
  AreaPos a = addJamArea("dates", kAreaEcho);
  append(jam::testing::messageFrom("A", "B", "Odd"), "text\r");
  const MessageBase& mb = messageBase(a);
  mb.scan(a, true);
  Message m;
  ASSERT_EQ(mb.read(a, 1, m), ReadResult::ok);
  ASSERT_NE(m.header.writtenStamp, 0u);
  m.text.lines[1] = "changed";
  ASSERT_EQ(mb.rewrite(a, 1, m.header, m.text), 0);
  EXPECT_EQ(stored(1).dateWritten, kWritten);
  uint16_t n = 0;
  ASSERT_EQ(mb.saveNewBytes(m.header, std::string("copy\r") + '\0', a, kLogNew, false, "", &n,
                            a),
            0);
  EXPECT_EQ(stored(n).dateWritten, kWritten);
  // A stamp the text does not agree with is the date, as before.
  m.header.dateText = dateText(2027, 1, 1, 5, 0, 1);
  ASSERT_EQ(mb.rewrite(a, 1, m.header, m.text), 0);
  EXPECT_EQ(stored(1).dateWritten, kWritten - 1);
}

// Echomail in a JAM base has no DADDRESS: it is addressed to this system, as a tosser's copy in
// a *.MSG area is, so the sysop's messages are found by the header; Technical Edit's rewrite
// adds no DADDRESS to it. Netmail without one keeps no destination.
TEST_F(JamAreaTest, EchomailWithoutADestinationIsAddressedToThisSystem) {
  AreaPos a = addJamArea("toecho", kAreaEcho);
  append(jam::testing::messageFrom("Bob Uplink", "Joe Sysop", "For you"), "text\r");
  jam::MessageHeader net = jam::testing::messageFrom("Zoe Far", "Joe Sysop", "Net", kWritten,
                                                     jam::kMsgTypeNet);
  append(net, "text\r");
  const MessageBase& mb = messageBase(a);
  mb.scan(a, true);
  MsgHeader h;
  ASSERT_TRUE(mb.readHeader(a, 1, h));
  EXPECT_TRUE(isToUs(h));
  ASSERT_TRUE(mb.readHeader(a, 2, h));
  EXPECT_FALSE(isToUs(h));
  HeaderWords w;
  ASSERT_TRUE(mb.readHeaderWords(a, 1, w));
  EXPECT_EQ(w.destNet, 280);
  EXPECT_EQ(w.destNode, 1);
  w.cost = 5;
  ASSERT_EQ(mb.patchHeaderWords(a, 1, w), 0);
  EXPECT_EQ(stored(1).cost, 5u);
  EXPECT_EQ(stored(1).first(jam::kDAddress), "");
  w.destNode = 9;  // a destination typed in is written
  ASSERT_EQ(mb.patchHeaderWords(a, 1, w), 0);
  EXPECT_EQ(stored(1).first(jam::kDAddress), "280/9");
}

// A base that cannot be read and a Squish base are empty areas that say why on entry; a JAM
// area without its files yet is empty without a word. The last-read pointer of a base that
// could not be read is left as it is.
TEST_F(JamAreaTest, UnreadableBasesSayWhyOnEntry) {
  AreaPos bad = addJamArea("bad", kAreaEcho);
  testing::writeBytes(base_ + ".jhr", std::string(1024, 'x'));
  AreaPos none = addAreaAt(root_ + "/none", kAreaEcho, "none");
  areaAt(none)->path = root_ + "/none";
  areaAt(none)->format = BaseFormat::jam;
  AreaPos squish = addAreaAt(root_ + "/sq", kAreaEcho, "sq");
  areaAt(squish)->path = root_ + "/sq";
  areaAt(squish)->format = BaseFormat::squish;
  struct Case {
    AreaPos area;
    const char* why;
  } cases[] = {{bad, "signature"}, {squish, "Squish"}, {none, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area.value);
    clearScript();
    dialogState.dialogText.fill("");
    scriptKeys({kEnter});
    messageBase(c.area).scan(c.area, true);
    EXPECT_EQ(areaAt(c.area)->total, 0);
    EXPECT_EQ(listNumbers(), std::vector<uint16_t>{});
    EXPECT_EQ(scriptRemaining(), c.why != nullptr ? 0u : 1u);
    if (c.why != nullptr) {
      const std::string why = dialogState.dialogText[2] + " " + dialogState.dialogText[3];
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    messageBase(c.area).scan(c.area, false);  // a count scan asks nothing
  }
  // A base that reads again by the time the area is left (a tosser was half-way through a
  // write) keeps the sysop's last-read record: the area never held it.
  AreaPos later = addJamArea("later", kAreaEcho);
  for (int i = 0; i < 3; ++i) append(jam::testing::messageFrom("A", "B", "S"), "t\r");
  {
    jam::Writer w;
    ASSERT_TRUE(w.open(base_).ok());
    ASSERT_TRUE(w.writeLastRead({jam::crc32Lower("joe sysop"), 7, 2, 3}).ok());
  }
  const std::string whole = testing::readBytes(base_ + ".jhr");
  testing::writeBytes(base_ + ".jhr", whole.substr(0, 1100));  // the index points past it
  clearScript();
  scriptKeys({kEnter});
  messageBase(later).scan(later, true);
  EXPECT_EQ(areaAt(later)->lastRead, 0);
  testing::writeBytes(base_ + ".jhr", whole);
  EXPECT_EQ(messageBase(later).writeLastRead(later), 0);
  jam::LastRead r;
  bool found = false;
  ASSERT_TRUE(jam::readLastRead(base_, config.sysopName, r, &found).ok());
  EXPECT_EQ(r.lastReadMsg, 2u);
  messageBase(later).scan(later, true);  // read whole again: the pointer is its own once more
  EXPECT_EQ(areaAt(later)->lastRead, 2);
  areaAt(later)->lastRead = 3;
  EXPECT_EQ(messageBase(later).writeLastRead(later), 0);
  ASSERT_TRUE(jam::readLastRead(base_, config.sysopName, r, &found).ok());
  EXPECT_EQ(r.lastReadMsg, 3u);

  uint16_t n = 0;
  Message msg;
  clearMsgLines(msg.text);
  EXPECT_EQ(messageBase(squish).saveNew(MsgHeader{}, msg.text, {}, squish, kLogNew, {}, false, &n,
                                        {}, {}, {}),
            kDosAccessDenied);
}

}  // namespace
}  // namespace kavel

namespace kavel {
namespace {

// With the real tosser: what crashmail tosses into a JAM area is shown exactly, and a reply
// written here reads back through the JAM layer and here again. (crashmail 1.7's SCAN cannot
// read back the message it tossed here, whose date has a byte of 80h or more, and stops there:
// the export of a reply after it is not tried.)
class JamTossTest : public jam::testing::CrashmailJamTest {
 protected:
  void SetUp() override {
    testing::resetEverything();
    jam::testing::CrashmailJamTest::SetUp();
    config.useMsgId = true;
    config.mainAddress = NetAddress{2, 280, 1, 0};
  }
  void TearDown() override { closeLog(); }
};

TEST_F(JamTossTest, TossedEchomailIsShownAndAReplyReadsBack) {
  jam::testing::PacketMessage echo;
  echo.to = "Joe Sysop";
  echo.from = "Bob Uplink";
  echo.subject = "Kludge test";
  echo.body =
      "AREA:FIDO.TEST\r\x01MSGID: 2:280/2 12345678\r\x01PID: Foo 1.0\r\x01TZUTC: 0100\r"
      "Hello world\rSecond line \x8E\x99\r\r--- test\r * Origin: Up (2:280/2)\r"
      "SEEN-BY: 280/2 3\r\x01PATH: 280/2\r";
  ASSERT_EQ(toss(jam::testing::packet({echo})), 0) << output();

  AreaPos a = testing::appendArea(echo_, kAreaEcho, "FIDO.TEST", "FIDO.TEST", -1);
  areaAt(a)->path = echo_;
  areaAt(a)->format = BaseFormat::jam;
  const MessageBase& mb = messageBase(a);
  mb.scan(a, true);
  ASSERT_EQ(areaAt(a)->total, 1);
  Message m;
  ASSERT_EQ(mb.read(a, 1, m), ReadResult::ok);
  EXPECT_EQ(m.header.fromName, "Bob Uplink");
  EXPECT_EQ(m.header.toName, "Joe Sysop");
  EXPECT_EQ(m.header.subject, "Kludge test");
  EXPECT_EQ(m.header.dateText, dateText(2027, 1, 1, 3, 43, 29));
  EXPECT_EQ(m.header.origAddr, (NetAddress{2, 280, 2, 0}));
  EXPECT_EQ(m.msgId, "2:280/2 12345678");
  std::vector<std::string> lines;
  for (int i = 1; i < 20 && !(m.text.lines[i].empty() && m.text.lines[i + 1].empty()); ++i)
    lines.push_back(m.text.lines[i]);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "\x01MSGID: 2:280/2 12345678", "\x01PID: Foo 1.0", "\x01TZUTC: 0100",
                       "Hello world", "Second line \x8E\x99", "", "--- test",
                       " * Origin: Up (2:280/2)", "SEEN-BY: 280/1 2 3", "\x01PATH: 280/2 1"}));

  Draft reply = draftTo("Bob Uplink", "Re: Kludge test", "Hello Bob,", 1);
  uint16_t n = 0;
  ASSERT_EQ(mb.saveNew(reply.header, reply.msg.text, {}, a, kLogReply, m.msgId, true, &n, {},
                       reply.trailer, a),
            0);
  ASSERT_EQ(n, 2);
  uint16_t answered = 1;
  ASSERT_EQ(mb.linkReply(a, answered, n), 0);

  jam::Base b;
  ASSERT_TRUE(b.open(echo_).ok());
  ASSERT_TRUE(b.verify().ok());
  jam::MessageHeader j;
  ASSERT_TRUE(b.readHeader(2, j).ok());
  EXPECT_EQ(j.first(jam::kSenderName), "Joe Sysop");
  EXPECT_EQ(j.first(jam::kReplyId), "2:280/2 12345678");
  EXPECT_EQ(j.replyTo, 1u);
  std::string text;
  ASSERT_TRUE(b.readText(j, text).ok());
  EXPECT_EQ(text, "Hello Bob,\r\r--- KAVEL\r * Origin: Home (2:280/1)\r");

  Message back;
  mb.scan(a, true);
  ASSERT_EQ(mb.read(a, 2, back), ReadResult::ok);
  EXPECT_EQ(back.header.subject, "Re: Kludge test");
  EXPECT_EQ(back.header.replyTo, 1);
  EXPECT_EQ(back.replyId, "2:280/2 12345678");
  ASSERT_EQ(mb.read(a, 1, back), ReadResult::ok);
  EXPECT_EQ(back.header.nextReply, 2);
}

}  // namespace
}  // namespace kavel
