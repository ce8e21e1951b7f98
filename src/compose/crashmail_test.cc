// What KAVEL writes must travel: messages saved by saveNewMessage, with the echomail trailer,
// are exported by a real tosser (Debian's crashmail) into its outbound packets, and tossed by
// it on the next node, where KAVEL reads them as they were written. Skipped where crashmail is
// not installed.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "reader/reader_state.h"
#include "compose/routing.h"
#include "compose/save_series.h"
#include "compose/text_set.h"
#include "compose/trailer.h"
#include "core/config.h"
#include "core/msgtext.h"
#include "msgbase/msgbase_test_util.h"
#include "msgbase/area_scan.h"
#include "msgbase/msgfile.h"
#include "reader/reader_screen.h"
#include "translate/charsets.h"
#include "translate/utf8.h"
#include "support/binkd_nodes.h"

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
  // Runs "crashmail SCAN" (or what is asked) with the prefs of the node at dir; gives its exit
  // code.
  int scan(const std::string& what = "SCAN", const std::string& dir = "") {
    const std::string node = root_ + dir;
    std::string cmd = "crashmail SETTINGS " + node + "/crashmail.prefs " + what + " >" + node +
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
  // The other node, 2:280/2 under root_/b, linked back to us for FIDO.TEST.
  void makeSecondNode() {
    const std::string b = root_ + "/b";
    for (const char* d : {"", "/inbound", "/outbound", "/temp", "/packets", "/net", "/echo"})
      makeDir(b + d);
    writeBytes(b + "/crashmail.prefs",
               "SYSOP \"Bob Sysop\"\n" + crashmailWorkingPlaces(b) +
               "DEFAULTZONE 2\nMSG_HIGHWATER\nAKA 2:280/2.0\nDOMAIN \"FidoNet\"\n"
               "NODE 2:280/1.0 \"\" \"\"\n"
               "NETMAIL \"NETMAIL\" 2:280/2.0 MSG \"" + b + "/net\"\n"
               "AREA \"FIDO.TEST\" 2:280/2.0 MSG \"" + b + "/echo\"\n"
               "EXPORT 2:280/1.0\n");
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
  // A text typed in UTF-8, saved as the composing flows save it: encoded into its set, named
  // by the CHRS and CHARSET lines the save writes for it, through saveInSeries.
  uint16_t saveInSet(const MsgHeader& h, AreaPos area, const std::vector<std::string>& utf8,
                     Charset cs) {
    Message m;
    clearMessage(m);
    m.header = h;
    for (size_t i = 0; i < utf8.size(); ++i) m.text.lines[i + 1] = utf8[i];
    fixUpAddresses(m.header, kAreaEcho);
    TextSet ts{false, cs};
    EXPECT_TRUE(encodeDraft(m, ts, area));
    EXPECT_EQ(ts.set, cs);  // every character held: no question, no change of set
    WritingSet writing(ts, isAsciiOnly(m));
    SaveSeries series;
    EXPECT_EQ(saveInSeries(series, m, area, kLogNew, {}, area), 0);
    return series.written.empty() ? 0 : series.written[0].number;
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

// A CP866 message and a UTF-8 one written here travel to the next node through crashmail's SCAN,
// a binkd session and crashmail's TOSS there byte for byte, CHRS lines and all, and read there
// decode to the text typed.
TEST_F(CrashmailTest, CharsetsTravelToTheNextNodeAndReadBackExactly) {
  if (!binkdInstalled()) GTEST_SKIP() << "binkd is not installed";
  makeSecondNode();
  config.setCharset = true;
  const std::vector<std::string> cyrillic = {"Привет, мир! Ёлка № 5",
                                             "вторая строка"};
  const std::vector<std::string> mixed = {"Grüße, Привет, 漢字 😀",
                                          "— € “quoted”"};
  struct Sent {
    Charset cs;
    std::vector<std::string> text;
    std::string chrs;
    uint16_t number = 0;
  } sent[] = {{*charsetByName("CP866"), cyrillic, "\x01" "CHRS: CP866 2\r"},
              {Charset::utf8(), mixed, "\x01" "CHRS: UTF-8 4\r"}};
  for (Sent& m : sent) m.number = saveInSet(header("All", config.mainAddress, "Sets"), echo, m.text, m.cs);
  ASSERT_EQ(scan(), 0) << readBytes(root_ + "/crashmail.out");
  // crashmail's flow file names the packet; binkd sends it to the other node's inbound.
  ASSERT_TRUE(fileExists(root_ + "/outbound/01180002.flo")) << readBytes(root_ + "/crashmail.log");
  const BinkdSession session = binkdSend({"2:280/1", root_ + "/outbound", root_ + "/inbound"},
                                         {"2:280/2", root_ + "/b/outbound", root_ + "/b/inbound"});
  ASSERT_TRUE(session.ok) << session.failure;
  ASSERT_EQ(session.arrived.size(), 1u) << session.logs;
  EXPECT_TRUE(dirNames(root_ + "/packets").empty()) << "sent packets are removed";
  ASSERT_EQ(scan("TOSS", "/b"), 0) << readBytes(root_ + "/b/crashmail.out");

  const AreaPos there = addTestArea("b/echo", kAreaEcho, "THERE");
  ScanArea(there, false);
  for (const Sent& m : sent) {
    // The body as written here, up to the origin line (what follows is the tosser's: SEEN-BY
    // and PATH), is the body tossed there, CR for CR.
    const std::string written = readBytes(messageFileName(echo, m.number)).substr(kStoredHeaderSize);
    ASSERT_NE(written.find(m.chrs), std::string::npos) << m.chrs;
    const size_t origin = written.find(" * Origin: ");
    ASSERT_NE(origin, std::string::npos);
    const std::string mine = written.substr(0, written.find('\r', origin) + 1);
    bool found = false;
    uint16_t number = 0;
    for (uint16_t n = 1; n < 10 && !found; ++n) {
      const std::string path = messageFileName(there, n);
      if (!fileExists(path)) continue;
      const std::string body = readBytes(path).substr(kStoredHeaderSize);
      found = body.compare(0, mine.size(), mine) == 0;
      number = n;
    }
    ASSERT_TRUE(found) << m.chrs << "\n" << readBytes(root_ + "/b/crashmail.log");

    Message read;
    ASSERT_EQ(readMessage(there, number, read), ReadResult::ok);
    const TextDecoding d = messageDecoding(read.text);
    ASSERT_TRUE(d.decoded) << m.chrs;
    EXPECT_EQ(d.set, m.cs) << m.chrs;
    std::vector<std::string> shown;
    for (int i = 1; i <= lastLine(read.text); ++i) {
      const std::string& line = read.text.lines[static_cast<size_t>(i)];
      if (!line.empty() && line[0] != '\x01') shown.push_back(encodeUtf8(decodeText(line, d.set)));
    }
    ASSERT_GE(shown.size(), m.text.size());
    for (size_t i = 0; i < m.text.size(); ++i) EXPECT_EQ(shown[i], m.text[i]) << m.chrs;
  }
}

}  // namespace
}  // namespace kavel::testing
