// What KAVEL writes must travel: messages saved by saveNewMessage, with the echomail trailer,
// are exported by a real tosser (Debian's crashmail) into its outbound packets. Skipped where
// crashmail is not installed.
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
#include "translate/utf8.h"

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

TEST_F(CrashmailTest, AnswersInCp866AndUtf8TravelByteForByteWithTheirChrsLines) {
  // Written as the composing flows write them: the editor's UTF-8 encoded into the set, the
  // set named. Then SCAN here and TOSS on 2:280/2, whose KAVEL reads them back.
  struct Answer {
    const char* set;
    std::string text;
    std::string chrs;
  } answers[] = {{"CP866", "Привет, Сергей! Ёлка", "\x01" "CHRS: CP866 2\r"},
                 {"UTF-8", "Grüße — Привет 日本 😀", "\x01" "CHRS: UTF-8 4\r"}};
  std::vector<std::string> bodies;
  for (const Answer& a : answers) {
    Message draft;
    draft.header = header("All", config.mainAddress, "Re: Set");
    fixUpAddresses(draft.header, kAreaEcho);
    draft.text.lines[1] = a.text;
    TextSet ts{false, *charsetByName(a.set)};
    ASSERT_TRUE(encodeDraft(draft, ts, echo));
    WritingSet naming(ts, isAsciiOnly(draft));
    SaveSeries series;
    ASSERT_EQ(saveInSeries(series, draft, echo, kLogNew, {}, echo), 0);
    const std::string body = readBytes(messageFileName(echo, series.written[0].number))
                                 .substr(kStoredHeaderSize);
    const std::string encoded = fromUtf8(a.text, ts) + "\r";
    ASSERT_NE(body.find(a.chrs), std::string::npos) << body;
    ASSERT_NE(body.find(encoded), std::string::npos) << body;
    bodies.push_back(encoded);
  }
  ASSERT_EQ(scan(), 0) << readBytes(root_ + "/crashmail.out");

  // The other node: its own crashmail, tossing what ours packed for it.
  const std::string other = root_ + "/other";
  for (const char* d : {"", "/inbound", "/outbound", "/temp", "/packets", "/echo", "/net", "/toss"})
    makeDir(other + d);
  writeBytes(other + "/crashmail.prefs",
             "SYSOP \"Bob\"\n" + crashmailWorkingPlaces(other) +
                 "DEFAULTZONE 2\nMSG_HIGHWATER\nAKA 2:280/2.0\nDOMAIN \"FidoNet\"\n"
                 "NODE 2:280/1.0 \"\" \"\"\n"
                 "NETMAIL \"NETMAIL\" 2:280/2.0 MSG \"" + other + "/net\"\n"
                 "AREA \"FIDO.TEST\" 2:280/2.0 MSG \"" + other + "/echo\"\n"
                 "EXPORT 2:280/1.0\n");
  int k = 0;
  for (const std::string& name : dirNames(root_ + "/packets"))
    writeBytes(other + "/toss/" + std::to_string(++k) + "0000000.pkt",
               readBytes(root_ + "/packets/" + name));
  ASSERT_GT(k, 0);
  const std::string cmd = "crashmail SETTINGS " + other + "/crashmail.prefs TOSSDIR " + other +
                          "/toss NOSECURITY >" + other + "/crashmail.out 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readBytes(other + "/crashmail.out");

  const AreaPos there = addAreaAt(other + "/echo/", kAreaEcho, "FIDO.TEST");
  ScanArea(there, false);
  size_t found = 0;
  for (const std::string& name : dirNames(other + "/echo")) {
    const std::string file = readBytes(other + "/echo/" + name);
    if (file.size() <= kStoredHeaderSize || name == "1.msg") continue;
    const std::string body = file.substr(kStoredHeaderSize);
    for (size_t i = 0; i < std::size(answers); ++i) {
      if (body.find(bodies[i]) == std::string::npos) continue;
      ++found;
      EXPECT_NE(body.find(answers[i].chrs), std::string::npos) << body;
      // Read there as KAVEL reads it: its set found, each character as it was typed.
      Message m;
      const uint16_t n = static_cast<uint16_t>(std::stoi(name));
      ASSERT_EQ(readMessage(there, n, m), ReadResult::ok) << name;
      const TextSet shown = messageSet(m.text);
      EXPECT_EQ(shown.set, *charsetByName(answers[i].set));
      bool same = false;
      for (int l = 1; l <= lastLine(m.text); ++l)
        same = same || toUtf8(m.text.lines[static_cast<size_t>(l)], shown) == answers[i].text;
      EXPECT_TRUE(same) << answers[i].set;
    }
  }
  EXPECT_EQ(found, std::size(answers)) << readBytes(other + "/crashmail.log");
}

}  // namespace
}  // namespace kavel::testing
