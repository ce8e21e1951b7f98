// A reply written here into a JAM echo area goes out through the real tosser and arrives on the
// other node as it was written: crashmail SCAN, and crashmail SCANDOTJAM with the echomail.jam
// the exit writes, export it from node 2:280/1; binkd carries the packet to node 2:280/2, which
// tosses it into its own JAM base. Skipped where crashmail or binkd is not installed. The base
// is small and its fields are kept where crashmail 1.7 reads them right (it takes the bytes of
// 32-bit fields as signed: see the README's JAM section).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "core/area_table.h"
#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "msgbase/activity_log.h"
#include "msgbase/jam/jam_testing.h"
#include "msgbase/message_base.h"
#include "msgbase/msgfile.h"
#include "support/binkd_nodes.h"
#include "support/test_support.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using jam::testing::PacketMessage;
using testing::readBytes;
using testing::writeBytes;

// The bytes of the 32-bit field below its top one are all under 80h: crashmail reads it right.
bool crashmailReads(uint64_t v) { return (v & 0x808080u) == 0 && v <= 0xFFFFFFFFu; }

class JamExportTest : public jam::testing::CrashmailJamTest {
 protected:
  void SetUp() override {
    testing::resetEverything();
    jam::testing::CrashmailJamTest::SetUp();
    if (IsSkipped()) return;
    if (!testing::binkdInstalled()) GTEST_SKIP() << "binkd is not installed";
    config.useMsgId = true;
    config.sysopName = "Joe Sysop";
    config.mainAddress = NetAddress{2, 280, 1, 0};
  }
  void TearDown() override { closeLog(); }

  // Bob's message tossed into FIDO.TEST, its header padded by kludges to a size that puts the
  // next header at an offset crashmail reads (between 332 and 383 bytes).
  void tossFirst() {
    PacketMessage m;
    m.date = "01 Jan 27  03:40:48";  // 6b372040h
    m.to = "Joe Sysop";
    m.from = "Bob Uplink";
    m.subject = "Export test";
    const std::string body = "\x01MSGID: 2:280/2 0a0b0c0d\rHello Joe,\rdoes it arrive?\r";
    m.body = "AREA:FIDO.TEST\r" + body;
    ASSERT_EQ(toss(jam::testing::packet({m}), "00000001.pkt"), 0) << output();
    const size_t unpadded = readBytes(echo_ + ".jhr").size() - jam::kBaseHeaderSize;
    for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"}) fs::remove(echo_ + ext);
    // Kludges of at most 80 bytes (crashmail cuts longer ones), a subfield of 8 + n bytes each.
    ASSERT_LT(unpadded + 8 + 5, 340u);
    std::string pads;
    for (size_t left = 340 - unpadded; left > 0;) {
      const size_t data = left - 8 <= 80 ? left - 8 : std::min<size_t>(80, left - 8 - 8 - 5);
      pads += "\x01PAD: " + std::string(data - 5, 'x') + "\r";
      left -= 8 + data;
    }
    m.body = "AREA:FIDO.TEST\r" + pads + body;
    ASSERT_EQ(toss(jam::testing::packet({m}), "00000002.pkt"), 0) << output();
    ASSERT_EQ(readBytes(echo_ + ".jhr").size(), jam::kBaseHeaderSize + 340) << unpadded;
  }

  // The reply typed here, saved and linked as the reply flow does.
  AreaPos reply() {
    AreaPos a = testing::appendArea(echo_, kAreaEcho, "FIDO.TEST", "FIDO.TEST", -1);
    areaAt(a)->path = echo_;
    areaAt(a)->format = BaseFormat::jam;
    const MessageBase& mb = messageBase(a);
    mb.scan(a, true);
    Message shown;
    EXPECT_EQ(mb.read(a, 1, shown), ReadResult::ok);
    MsgHeader h;
    h.fromName = "Joe Sysop";
    h.toName = "Bob Uplink";
    h.subject = "Re: Export test";
    h.dateText = dateText(2027, 1, 1, 3, 41, 0);  // 6b37204ch
    h.origAddr = NetAddress{2, 280, 1, 0};
    h.replyTo = 1;
    MsgLines text;
    clearMsgLines(text);
    text.lines[1] = "Hello Bob,";
    text.lines[2] = "it does.";
    const std::vector<std::string> trailer = {"", "--- KAVEL", " * Origin: Home (2:280/1)"};
    uint16_t n = 0;
    EXPECT_EQ(mb.saveNew(h, text, {}, a, kLogReply, shown.msgId, true, &n, {}, trailer, a), 0);
    EXPECT_EQ(n, 2);
    uint16_t answered = 1;
    EXPECT_EQ(mb.linkReply(a, answered, n), 0);
    return a;
  }

  // Node 2:280/2, whose FIDO.TEST is a JAM base too, gets what node 2:280/1 has for it in a
  // binkd session and tosses it.
  std::vector<jam::MessageHeader> arrived(std::vector<std::string>& bodies) {
    const std::string node = root_ + "/node2";
    for (const char* d : {"inbound", "outbound", "temp", "packets", "msg"})
      kavel::testing::makeDir(node + "/" + d);
    writeBytes(node + "/crashmail.prefs",
               "SYSOP \"Bob Uplink\"\n" + kavel::testing::crashmailWorkingPlaces(node) +
                   "DEFAULTZONE 2\nIMPORTSEENBY\nAKA 2:280/2.0\nDOMAIN \"FidoNet\"\nNODE 2:280/1.0 \"\" \"\"\n"
                   "NETMAIL \"NETMAIL\" 2:280/2.0 JAM \"" + node + "/msg/netmail\"\n"
                   "AREA \"FIDO.TEST\" 2:280/2.0 JAM \"" + node + "/msg/fidotest\"\n"
                   "EXPORT 2:280/1.0\n");
    const testing::BinkdSession session =
        testing::binkdSend({"2:280/1", root_ + "/outbound", root_ + "/inbound"},
                           {"2:280/2", node + "/outbound", node + "/inbound"});
    EXPECT_TRUE(session.ok) << session.failure;
    EXPECT_EQ(session.arrived.size(), 1u) << output() << session.logs;
    const std::string cmd = "timeout 120 crashmail SETTINGS " + node + "/crashmail.prefs TOSS >>" +
                            root_ + "/crashmail.out 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << output();
    jam::Base b;
    std::vector<jam::MessageHeader> out;
    EXPECT_TRUE(b.open(node + "/msg/fidotest").ok()) << output();
    b.forEach([&](uint32_t, const jam::MessageHeader& h) {
      std::string text;
      EXPECT_TRUE(b.readText(h, text).ok());
      out.push_back(h);
      bodies.push_back(jam::bodyFromJam(h, text));
      return true;
    });
    return out;
  }

  void exportAndCompare(const std::string& scan) {
    tossFirst();
    if (HasFatalFailure()) return;
    AreaPos a = reply();
    // What was written, and that crashmail can read every field it needs of both messages.
    jam::Base mine;
    ASSERT_TRUE(mine.open(echo_).ok());
    jam::MessageHeader ours;
    ASSERT_TRUE(mine.readHeader(2, ours).ok());
    std::string text;
    ASSERT_TRUE(mine.readText(ours, text).ok());
    const std::string written = jam::bodyFromJam(ours, text);
    for (uint32_t n : {1u, 2u}) {
      jam::MessageHeader h;
      ASSERT_TRUE(mine.readHeader(n, h).ok());
      SCOPED_TRACE(n);
      for (uint64_t v : {uint64_t{mine.index()[n - 1].headerOffset}, h.subfieldBytes(),
                         uint64_t{h.txtOffset}, uint64_t{h.txtLen}, uint64_t{h.dateWritten}})
        ASSERT_TRUE(crashmailReads(v)) << std::hex << v;
    }
    EXPECT_EQ(ours.replyTo, 1u);

    ASSERT_TRUE(areaAt(a)->written);
    EXPECT_EQ(WriteExitReport(root_ + "/"), 2);
    EXPECT_EQ(readBytes(root_ + "/echomail.jam"), echo_ + " 2\n");
    ASSERT_EQ(run("crashmail", scan), 0) << output();

    std::vector<std::string> bodies;
    std::vector<jam::MessageHeader> got = arrived(bodies);
    ASSERT_EQ(got.size(), 1u) << output();
    EXPECT_EQ(got[0].first(jam::kSenderName), "Joe Sysop");
    EXPECT_EQ(got[0].first(jam::kReceiverName), "Bob Uplink");
    EXPECT_EQ(got[0].first(jam::kSubject), "Re: Export test");
    EXPECT_EQ(got[0].first(jam::kOAddress), "2:280/1");
    EXPECT_EQ(got[0].first(jam::kMsgId), ours.first(jam::kMsgId));
    EXPECT_EQ(got[0].first(jam::kReplyId), "2:280/2 0a0b0c0d");
    EXPECT_EQ(jam::dateTextFromUnix(got[0].dateWritten), dateText(2027, 1, 1, 3, 41, 0));
    // Kludges and text as written; the receiving tosser adds its node to SEEN-BY and PATH.
    EXPECT_EQ(bodies[0], written + "SEEN-BY: 280/1 2\r\x01PATH: 280/1 2\r");
    EXPECT_NE(written.find("Hello Bob,\rit does.\r\r--- KAVEL\r * Origin: Home (2:280/1)\r"),
              std::string::npos)
        << written;

    // The exported reply is marked sent; the base still reads whole here.
    jam::Base after;
    ASSERT_TRUE(after.open(echo_).ok());
    EXPECT_TRUE(after.verify().ok());
    jam::MessageHeader sent;
    ASSERT_TRUE(after.readHeader(2, sent).ok());
    EXPECT_TRUE(sent.attribute & jam::kMsgSent);
  }
};

TEST_F(JamExportTest, ReplyExportedByScanArrivesExactly) { exportAndCompare("SCAN"); }

TEST_F(JamExportTest, ReplyExportedByScanDotJamArrivesExactly) {
  exportAndCompare("SCANDOTJAM " + root_ + "/echomail.jam");
}

}  // namespace
}  // namespace kavel
