// What KAVEL writes must travel: messages saved by saveNewMessage, with the echomail trailer,
// are exported by a real tosser (Debian's crashmail) into its outbound packets. Skipped where
// crashmail is not installed.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "reader/reader_state.h"
#include "compose/routing.h"
#include "compose/trailer.h"
#include "core/config.h"
#include "core/msgtext.h"
#include "msgbase/msgbase_test_util.h"

namespace kavel::testing {
namespace {

using namespace std::string_literals;

class CrashmailTest : public MsgbaseTest {
 protected:
  void SetUp() override {
    MsgbaseTest::SetUp();
    if (!crashmailInstalled()) GTEST_SKIP() << "crashmail is not installed";
    config.useMsgId = true;
    net = addTestArea("net", kAreaNetmail, "Netmail");
    echo = addTestArea("echo", kAreaEcho, "FIDO.TEST");
    for (const char* d : {"inbound", "outbound", "temp", "packets"}) makeDir(root_ + "/" + d);
    // Our node 2:280/1 with one echo link in its zone and a netmail link in zone 1.
    writeBytes(root_ + "/crashmail.prefs",
               "SYSOP \"Joe Sysop\"\n" + crashmailWorkingPlaces(root_) +
               "DEFAULTZONE 2\nMSG_HIGHWATER\n"
               "AKA 2:280/1.0\nDOMAIN \"FidoNet\"\n"
               "NODE 2:280/2.0 \"\" \"\"\nNODE 1:105/6.0 \"\" \"\"\n"
               "ROUTE \"1:*/*.*\" \"1:105/6.0\" 2:280/1.0\n"
               "ROUTE \"2:*/*.*\" \"2:280/2.0\" 2:280/1.0\n"
               "NETMAIL \"NETMAIL\" 2:280/1.0 MSG \"" + root_ + "/net\"\n"
               "AREA \"FIDO.TEST\" 2:280/1.0 MSG \"" + root_ + "/echo\"\n"
               "EXPORT 2:280/2.0\n");
  }
  // Runs "crashmail SCAN"; gives its exit code.
  int scan() {
    std::string cmd = "crashmail SETTINGS " + root_ + "/crashmail.prefs SCAN >" + root_ +
                      "/crashmail.out 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  // Every file under a directory of the scratch root, concatenated.
  std::string filesIn(const std::string& dir) {
    std::string all;
    for (const std::string& name : dirNames(root_ + "/" + dir)) all += readBytes(root_ + "/" + dir + "/" + name);
    return all;
  }
  MsgHeader header(const std::string& to, const NetAddress& dest, const std::string& subject) {
    MsgHeader h;
    h.fromName = "Joe Sysop";
    h.toName = to;
    h.subject = subject;
    h.origAddr = config.mainAddress;
    h.destAddr = dest;
    h.attributes = kAttrLocal;
    h.dateText = dateTextNow();
    return h;
  }
  uint16_t save(const MsgHeader& h, AreaPos area, const std::string& text) {
    clearMsgLines(readerState.shown.text);
    readerState.shown.text.lines[1] = text;
    uint16_t n = 0;
    EXPECT_EQ(saveNewMessage(h, readerState.shown.text, {}, area, kLogNew, {}, false, &n, {}, echoTrailer(area)),
              0);
    return n;
  }
  bool sent(AreaPos area, uint16_t n) {
    return storedWord(storedHeaderFromBytes(readBytes(messageFileName(area, n))), kOffAttribute) &
           kAttrSent;
  }
  AreaPos net, echo;
};

TEST_F(CrashmailTest, EchomailAndInterZoneNetmailAreExported) {
  // The hard cases of a reply: a name that fills its field without NUL, a subject of 72 bytes.
  const std::string longName(36, 'N');
  const std::string subject72 = "RE: " + std::string(68, 's');
  MsgHeader e = header(longName, config.mainAddress, replySubject(subject72));
  fixUpAddresses(e, kAreaEcho);
  uint16_t echoNumber = save(e, echo, "Hello echo");
  MsgHeader n = header("Bob", NetAddress{1, 105, 6, 0}, "Across the zones");
  ASSERT_TRUE(needsZoneRouting(n.destAddr));
  ASSERT_TRUE(applyZoneRouting(n, ZoneRoute::direct));
  uint16_t netNumber = save(n, net, "Hello Bob");
  EXPECT_EQ(echoNumber, 2);  // 1.msg is crashmail's high-water mark
  EXPECT_EQ(netNumber, 2);

  ASSERT_EQ(scan(), 0) << readBytes(root_ + "/crashmail.out");
  EXPECT_NE(readBytes(root_ + "/crashmail.log").find("2 messages exported"), std::string::npos)
      << readBytes(root_ + "/crashmail.log");
  EXPECT_TRUE(sent(echo, echoNumber));
  EXPECT_TRUE(sent(net, netNumber));

  std::string echoPackets = filesIn("packets");
  // A packet holds names and subjects with their NUL in 36 and 72 bytes: the tosser keeps the
  // first 35 and 71 characters, and takes the message.
  for (const std::string& part :
       {"AREA:FIDO.TEST\r"s, longName.substr(0, 35) + '\0', subject72.substr(0, 71) + '\0',
        "Hello echo\r"s,
        "--- KAVEL 3.00\r"s, " * Origin: Test System (2:280/1)\r"s, "SEEN-BY: 280/1 2\r"s,
        "\x01MSGID: 2:280/1 "s})
    EXPECT_NE(echoPackets.find(part), std::string::npos) << part;
  std::string netPackets = filesIn("outbound.001");
  for (const std::string& part : {"Hello Bob\r"s, "\x01INTL 1:105/6 2:280/1\r"s, "Bob\0"s})
    EXPECT_NE(netPackets.find(part), std::string::npos) << part;

  // The tosser wrote its high-water mark: the next message still goes above it and travels.
  ScanArea(echo, false);
  uint16_t next = save(header("All", config.mainAddress, "Again"), echo, "Second echo");
  EXPECT_GT(next, echoNumber);
  ASSERT_EQ(scan(), 0);
  EXPECT_TRUE(sent(echo, next));
  EXPECT_NE(filesIn("packets").find("Second echo\r"), std::string::npos);
}

TEST_F(CrashmailTest, UpperCaseNamesAndNumberOneWouldNotTravel) {
  // Why new files are "N.msg" above 1: crashmail leaves both of these alone.
  MsgHeader h = header("All", config.mainAddress, "Skipped");
  save(h, echo, "text");
  const std::string saved = readBytes(messageFileName(echo, 2));
  ::unlink(messageFileName(echo, 2).c_str());
  put(echo, "1.msg", saved);
  put(echo, "3.MSG", saved);
  ASSERT_EQ(scan(), 0);
  EXPECT_EQ(filesIn("packets").find("text\r"), std::string::npos);
  EXPECT_EQ(storedWord(storedHeaderFromBytes(readBytes(dirOf(echo) + "3.MSG")), kOffAttribute) &
                kAttrSent,
            0);
}

}  // namespace
}  // namespace kavel::testing
