#include "reader/reader_state.h"
#include "compose/trailer.h"

#include <string>

#include <gtest/gtest.h>

#include "address/point_net.h"
#include "core/config.h"
#include "core/msgtext.h"
#include "msgbase/msgbase_test_util.h"

namespace kavel::testing {
namespace {

using namespace std::string_literals;

class TrailerTest : public MsgbaseTest {
 protected:
  void SetUp() override {
    MsgbaseTest::SetUp();
    config.systemName = "Test System";
  }
  // The bytes after the 190-byte header of the message saved into `area` with one text line.
  std::string savedBody(AreaPos area) {
    clearMsgLines(readerState.shown.text);
    readerState.shown.text.lines[1] = "Hello";
    MsgHeader h;
    h.fromName = "Joe Sysop";
    h.toName = "All";
    h.origAddr = config.mainAddress;
    h.destAddr = config.mainAddress;
    uint16_t n = 0;
    EXPECT_EQ(saveNewMessage(h, readerState.shown.text, {}, area, kLogNew, {}, false, &n, {}, echoTrailer(area)),
              0);
    return readBytes(messageFileName(area, n)).substr(kStoredHeaderSize);
  }
};

TEST_F(TrailerTest, EchomailEndsWithTheFourLinesByteForByte) {
  AreaPos echo = addTestArea("echo", kAreaEcho);
  put(echo, "origin", "  The Area BBS, somewhere  \r\nsecond line ignored\r\n");
  EXPECT_EQ(savedBody(echo),
            "Hello\r\n"
            "\r\n"
            "--- KAVEL 3.00\r\n"
            " * Origin: The Area BBS, somewhere (2:280/1)\r\n"
            "SEEN-BY: 280/1\r\n"
            "\0"s);
  // The next area has no ORIGIN file: the system name, not the last area's text.
  AreaPos other = addTestArea("other", kAreaEcho);
  EXPECT_EQ(savedBody(other),
            "Hello\r\n\r\n--- KAVEL 3.00\r\n * Origin: Test System (2:280/1)\r\n"
            "SEEN-BY: 280/1\r\n\0"s);
  // Netmail and local areas get no trailer.
  for (AreaKind kind : {kAreaNetmail, kAreaLocal}) {
    AreaPos a = addTestArea(kind == kAreaNetmail ? "net" : "local", kind);
    EXPECT_EQ(savedBody(a), "Hello\r\n\0"s);
  }
}

TEST_F(TrailerTest, OriginAndSeenByAsATable) {
  AreaPos echo = addTestArea("echo", kAreaEcho);
  struct Case {
    const char* what;
    std::string originFile;  // "" = none
    NetAddress main;
    NetAddress pointNet;
    std::string origin;
    std::string seenBy;
  } cases[] = {
      {"node, no ORIGIN file", "", {2, 280, 1, 0}, {}, " * Origin: Test System (2:280/1)",
       "SEEN-BY: 280/1"},
      {"empty first line", "\r\nlater\r\n", {2, 280, 1, 0}, {},
       " * Origin: Test System (2:280/1)", "SEEN-BY: 280/1"},
      // A NUL would end the message before SEEN-BY; other control bytes garble the line.
      {"control bytes", ("My\x01" "BBS\tat\x1bhome"s + '\0').append("!\r\n"), {2, 280, 1, 0}, {},
       " * Origin: My BBS at home ! (2:280/1)", "SEEN-BY: 280/1"},
      {"long origin kept whole", std::string(80, 'o'), {2, 280, 1, 0}, {},
       " * Origin: " + std::string(80, 'o') + " (2:280/1)", "SEEN-BY: 280/1"},
      {"point with a private net", "", {2, 280, 1, 5}, {0, 30000, 5, 0},
       " * Origin: Test System (2:280/1.5)", "SEEN-BY: 30000/5"},
      {"point without one", "", {2, 280, 1, 5}, {}, " * Origin: Test System (2:280/1.5)",
       "SEEN-BY: 280/1"},
      {"other zone", "", {3, 633, 1, 0}, {}, " * Origin: Test System (3:633/1)",
       "SEEN-BY: 633/1"},
  };
  // After an AKA switch to a point of another boss the private net is not ours to speak for.
  config.mainAddress = NetAddress{2, 280, 1, 5};
  config.pointNetAddress = NetAddress{0, 30000, 5, 0};
  setMainAddressInForce(NetAddress{2, 281, 3, 7});
  EXPECT_EQ(TrailerLine(4), "SEEN-BY: 281/3");
  setMainAddressInForce(NetAddress{2, 280, 1, 5});
  EXPECT_EQ(TrailerLine(4), "SEEN-BY: 30000/5");
  resetAkaState();
  for (const Case& c : cases) {
    config.mainAddress = c.main;
    config.pointNetAddress = c.pointNet;
    ::unlink((dirOf(echo) + "ORIGIN").c_str());
    if (!c.originFile.empty()) put(echo, "ORIGIN", c.originFile);
    originState.originArea = kNoArea;  // read the file afresh
    LoadAreaOrigin(echo);
    EXPECT_EQ(TrailerLine(1), "") << c.what;
    EXPECT_EQ(TrailerLine(2), "--- KAVEL 3.00") << c.what;
    EXPECT_EQ(TrailerLine(3), c.origin) << c.what;
    EXPECT_EQ(TrailerLine(4), c.seenBy) << c.what;
    EXPECT_EQ(TrailerLine(0), "") << c.what;
    EXPECT_EQ(TrailerLine(5), "") << c.what;
  }
}

}  // namespace
}  // namespace kavel::testing
