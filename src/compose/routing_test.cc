#include "reader/reader_state.h"
#include "compose/routing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "address/point_net.h"
#include "core/config.h"
#include "core/msgtext.h"
#include "msgbase/msgbase_test_util.h"
#include "platform/overrides.h"
#include "translate/translate.h"

namespace kavel::testing {
namespace {

class RoutingTest : public MsgbaseTest {
 protected:
  void SetUp() override {
    MsgbaseTest::SetUp();
    LocalTime t;
    t.year = 2024;
    t.month = 3;
    t.day = 5;
    t.hour = 9;
    platformOverrides.clock = t;
  }
  void TearDown() override {
    platformOverrides.clock.reset();
    MsgbaseTest::TearDown();
  }
  MsgHeader netmailFrom(NetAddress orig, NetAddress dest) {
    MsgHeader h;
    h.fromName = "Joe Sysop";
    h.toName = "Bob";
    h.subject = "Routing";
    h.dateText = dateTextNow();
    h.origAddr = orig;
    h.destAddr = dest;
    h.attributes = kAttrLocal;
    return h;
  }
};

// The control lines at the top of a saved body, with the MSGID serial (the clock's) masked.
std::vector<std::string> kludgesOf(const std::string& file) {
  std::vector<std::string> v;
  std::string body = file.substr(kStoredHeaderSize);
  for (size_t at = 0; at < body.size() && body[at] == '\x01';) {
    size_t end = body.find("\r\n", at);
    std::string l = body.substr(at + 1, end - at - 1);
    if (l.rfind("MSGID: ", 0) == 0) l = l.substr(0, l.rfind(' ')) + " <serial>";
    v.push_back(l);
    at = end + 2;
  }
  return v;
}

TEST_F(RoutingTest, RouteAndKludgeOrderAsATable) {
  config.useMsgId = true;
  config.setCharset = true;
  translateState.currentTranslation.name = "IBMPC";
  AreaPos net = addTestArea("net", kAreaNetmail);
  const NetAddress us{2, 280, 1, 0};
  const NetAddress usPoint{2, 280, 1, 5};
  struct Case {
    const char* what;
    NetAddress main;
    NetAddress pointNet;
    NetAddress orig, dest;
    uint16_t attributes;
    bool asked;  // the zone routing question comes
    ZoneRoute answer;
    const char* special;
    bool isReply;
    uint16_t destNet, destNode, origNet, origNode;  // as stored
    std::vector<std::string> kludges;
  } cases[] = {
      {"same zone", us, {}, us, {2, 280, 2, 0}, 0, false, ZoneRoute::direct, "", false,
       280, 2, 280, 1, {"MSGID: 2:280/1 <serial>", "CHARSET: IBMPC"}},
      {"same zone, zone not given", us, {}, us, {0, 280, 2, 0}, 0, false, ZoneRoute::direct, "",
       false, 280, 2, 280, 1, {"MSGID: 2:280/1 <serial>", "CHARSET: IBMPC"}},
      {"to a point", us, {}, us, {2, 280, 2, 7}, 0, false, ZoneRoute::direct, "", false, 280, 2,
       280, 1, {"TOPT 7", "MSGID: 2:280/1 <serial>", "CHARSET: IBMPC"}},
      {"other zone, direct", us, {}, us, {1, 105, 6, 0}, 0, true, ZoneRoute::direct, "", false,
       105, 6, 280, 1,
       {"INTL 1:105/6 2:280/1", "MSGID: 2:280/1 <serial>", "CHARSET: IBMPC"}},
      {"other zone, zone gate", us, {}, us, {1, 105, 6, 0}, 0, true, ZoneRoute::zoneGate, "",
       false, 2, 1, 280, 1,
       {"INTL 1:105/6 2:280/1", "MSGID: 2:280/1 <serial>", "CHARSET: IBMPC"}},
      {"other zone, via its host", us, {}, us, {1, 105, 6, 0}, 0, true, ZoneRoute::special,
       "1:105/0", false, 105, 0, 280, 1,
       {"INTL 1:105/6 2:280/1", "MSGID: 2:280/1 <serial>", "CHARSET: IBMPC"}},
      // Every kind of line, in the order tossers expect.
      {"crash reply from our point to a point in another zone", usPoint, {0, 30000, 5, 0},
       usPoint, {1, 105, 6, 7}, kAttrCrash, true, ZoneRoute::direct, "", true, 105, 6, 280, 1,
       {"FMPT 5", "TOPT 7", "INTL 1:105/6 2:280/1", "MSGID: 2:280/1.5 <serial>",
        "REPLY: 1:105/6 abcd1234", "CHARSET: IBMPC"}},
      // Not crash: the point writes from its private net, which has no point and no zone.
      {"our point through its private net", usPoint, {0, 30000, 5, 0}, usPoint, {1, 105, 6, 0},
       0, true, ZoneRoute::zoneGate, "", false, 2, 1, 30000, 5,
       {"INTL 1:105/6 2:30000/5", "MSGID: 2:280/1.5 <serial>", "CHARSET: IBMPC"}},
  };
  readerState.shown.msgId = "1:105/6 abcd1234";
  for (const Case& c : cases) {
    config.mainAddress = c.main;
    config.pointNetAddress = c.pointNet;
    // As the configuration leaves them: a point's private-net address is not in the AKA list,
    // and it is one of its own addresses all the same.
    ownAddresses = {c.main};
    MsgHeader h = netmailFrom(c.orig, c.dest);
    h.attributes |= c.attributes;
    fixUpAddresses(h, kAreaNetmail);
    EXPECT_EQ(needsZoneRouting(h.destAddr), c.asked) << c.what;
    if (c.asked) {
      ASSERT_TRUE(applyZoneRouting(h, c.answer, c.special)) << c.what;
    }
    clearMsgLines(readerState.shown.text);
    readerState.shown.text.lines[1] = "Text";
    uint16_t n = 0;
    ASSERT_EQ(saveNewMessage(h, readerState.shown.text, {}, net, kLogNew, (c.isReply) ? std::string_view(readerState.shown.msgId) : std::string_view(), false, &n), 0) << c.what;
    std::string file = readBytes(messageFileName(net, n));
    StoredMsgHeader s = storedHeaderFromBytes(file);
    EXPECT_EQ(storedWord(s, kOffDestNet), c.destNet) << c.what;
    EXPECT_EQ(storedWord(s, kOffDestNode), c.destNode) << c.what;
    EXPECT_EQ(storedWord(s, kOffOrigNet), c.origNet) << c.what;
    EXPECT_EQ(storedWord(s, kOffOrigNode), c.origNode) << c.what;
    EXPECT_EQ(storedWord(s, kOffAttribute) & kAttrInTransit, 0) << c.what << ": from us";
    EXPECT_EQ(kludgesOf(file), c.kludges) << c.what;
  }
}

TEST_F(RoutingTest, ReplyNamesTheMsgIdOnlyWhenItWasReadWhole) {
  config.useMsgId = true;
  AreaPos net = addTestArea("net", kAreaNetmail);
  struct Case {
    const char* what;
    std::string body;
    bool whole;
    std::string reply;  // the REPLY line of the answer, "" = none
  } cases[] = {
      {"short id", "\x01MSGID: 1:105/6 0badf00d\rHi\r", true, "REPLY: 1:105/6 0badf00d"},
      {"id filling the line", "\x01MSGID: 1:105/6@" + std::string(52, 'd') + " 0badf00d\rHi\r",
       true, "REPLY: 1:105/6@" + std::string(52, 'd') + " 0badf00d"},
      // Longer than a line: the reader holds only its start, and a REPLY naming that start
      // would name no message.
      {"200 characters", "\x01MSGID: 1:105/6@" + std::string(183, 'd') + " 0badf00d\rHi\r",
       false, ""},
      {"no MSGID", "Hi\r", true, ""},
  };
  for (const Case& c : cases) {
    put(net, "7.msg", messageBytes("Bob", "Joe Sysop", "Id", c.body));
    ScanArea(net, true);
    ASSERT_EQ(readMessage(net, 7, readerState.shown), ReadResult::ok) << c.what;
    EXPECT_EQ(msgIdReadWhole(readerState.shown.text), c.whole) << c.what;
    if (!msgIdReadWhole(readerState.shown.text)) readerState.shown.msgId.clear();  // what the reply does before it quotes
    MsgHeader h = netmailFrom({2, 280, 1, 0}, {1, 105, 6, 0});
    clearMsgLines(readerState.shown.text);
    readerState.shown.text.lines[1] = "Answer";
    uint16_t n = 0;
    ASSERT_EQ(saveNewMessage(h, readerState.shown.text, {}, net, kLogReply, readerState.shown.msgId, false, &n), 0) << c.what;
    std::vector<std::string> k = kludgesOf(readBytes(messageFileName(net, n)));
    ASSERT_GE(k.size(), 2u) << c.what;
    EXPECT_EQ(k.size() == 3 ? k[2] : "", c.reply) << c.what;
  }
}

TEST_F(RoutingTest, RoutingAnswersThatGiveUpChangeNothing) {
  MsgHeader h = netmailFrom({2, 280, 1, 0}, {1, 105, 6, 0});
  const MsgHeader before = h;
  EXPECT_FALSE(applyZoneRouting(h, ZoneRoute::abort));
  EXPECT_FALSE(applyZoneRouting(h, ZoneRoute::special, "   "));
  EXPECT_FALSE(applyZoneRouting(h, ZoneRoute::special, "99999:99999/99999.99999"));
  EXPECT_EQ(h, before);
  ASSERT_TRUE(applyZoneRouting(h, ZoneRoute::special, "2/0"));  // our net's host: net default
  EXPECT_EQ(h.routeTo, (NetAddress{0, 2, 0, 0}));
  ASSERT_TRUE(applyZoneRouting(h, ZoneRoute::special, "7"));
  EXPECT_EQ(h.routeTo, (NetAddress{0, 280, 7, 0}));
}

TEST_F(RoutingTest, UsableDestinations) {
  EXPECT_TRUE(usableDestination({2, 280, 1, 0}));
  EXPECT_TRUE(usableDestination({0, 280, 0, 0}));   // a host
  EXPECT_TRUE(usableDestination({1, 105, 6, 7}));
  EXPECT_FALSE(usableDestination({}));              // what no origin line reads as
  EXPECT_FALSE(usableDestination(parseAddress("99999:99999/99999.99999", true)));
  EXPECT_FALSE(usableDestination(parseAddress("garbage (x:y/z)", true)));
  EXPECT_FALSE(usableDestination({2, -280, 1, 0}));
  EXPECT_FALSE(usableDestination({2, 280, 1, -1}));
}

TEST_F(RoutingTest, OriginLineAddressOfTheRepliedMessage) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string body;
    NetAddress address;
    bool usable;
  } cases[] = {
      {"no origin line", "Hello\r--- x\r", {}, false},
      {"garbage", "Hi\r * Origin: My BBS (garbage)\r", {}, false},
      {"out of range", "Hi\r * Origin: x (99999:99999/99999.99999)\r", {}, false},
      {"garbage, then a good one", "Hi\r * Origin: (x/y)\r * Origin: Home (1:105/6.7)\r",
       {1, 105, 6, 7}, true},
      // Wrapped by the reader into three lines: the address is on the last.
      {"long origin", "Hi\r * Origin: " + std::string(70, 'o') + " (1:105/6)\r", {1, 105, 6, 0},
       true},
      {"longest origin we write", "Hi\r * Origin: " + std::string(80, 'o') + " (2:280/1)\r",
       {2, 280, 1, 0}, true},
  };
  for (const Case& c : cases) {
    loadBodyFromBytes(c.body, readerState.shown);
    NetAddress a = originLineAddress(readerState.shown.text);
    EXPECT_EQ(a, c.address) << c.what;
    EXPECT_EQ(usableDestination(a), c.usable) << c.what;
  }
}

TEST_F(RoutingTest, AddressFixUpByTargetKind) {
  const NetAddress fake{0, 30000, 5, 0};
  struct Case {
    const char* what;
    NetAddress main;
    AreaKind kind;
    uint16_t attributes;
    bool switchPointOrigin;
    NetAddress origIn, destIn, origOut, destOut;
  } cases[] = {
      {"echo from a node", {2, 280, 1, 0}, kAreaEcho, 0, true, {2, 280, 1, 0}, {0, 0, 0, 0},
       {2, 280, 1, 0}, {2, 280, 1, 0}},
      {"local from a point", {2, 280, 1, 5}, kAreaLocal, 0, true, {2, 280, 1, 5}, {},
       fake, fake},
      {"netmail from a point", {2, 280, 1, 5}, kAreaNetmail, 0, true, {2, 280, 1, 5},
       {2, 280, 9, 0}, fake, {2, 280, 9, 0}},
      {"crash netmail from a point", {2, 280, 1, 5}, kAreaNetmail, kAttrCrash, true,
       {2, 280, 1, 5}, {2, 280, 9, 0}, {2, 280, 1, 5}, {2, 280, 9, 0}},
      {"forward keeps a point's origin", {2, 280, 1, 0}, kAreaNetmail, 0, false,
       {2, 280, 7, 3}, {2, 280, 9, 0}, {2, 280, 7, 3}, {2, 280, 9, 0}},
  };
  config.pointNetAddress = fake;
  for (const Case& c : cases) {
    config.mainAddress = c.main;
    MsgHeader h;
    h.origAddr = c.origIn;
    h.destAddr = c.destIn;
    h.attributes = c.attributes;
    fixUpAddresses(h, c.kind, c.switchPointOrigin);
    EXPECT_EQ(h.origAddr, c.origOut) << c.what;
    EXPECT_EQ(h.destAddr, c.destOut) << c.what;
  }
  // Switched by the AKA list to a point of another boss: that point writes as itself.
  config.mainAddress = NetAddress{2, 280, 1, 5};
  setMainAddressInForce(NetAddress{2, 281, 3, 7});
  MsgHeader h;
  h.origAddr = config.mainAddress;
  fixUpAddresses(h, kAreaEcho);
  EXPECT_EQ(h.origAddr, (NetAddress{2, 281, 3, 7}));
  EXPECT_EQ(h.destAddr, (NetAddress{2, 281, 3, 7}));
}

TEST(ReplySubject, ReIsAddedOnceAndTheSubjectFits) {
  EXPECT_EQ(replySubject("Hello"), "Re: Hello");
  EXPECT_EQ(replySubject("rE: Hello"), "rE: Hello");
  EXPECT_EQ(replySubject("Re:Hello"), "Re: Re:Hello");
  const std::string re72 = "RE: " + std::string(68, 's');
  EXPECT_EQ(replySubject(re72), re72);  // 72 bytes, as read from a field without NUL
  EXPECT_EQ(replySubject(std::string(72, 's')), "Re: " + std::string(68, 's'));
  EXPECT_EQ(replySubject(""), "Re: ");
}

}  // namespace
}  // namespace kavel::testing
