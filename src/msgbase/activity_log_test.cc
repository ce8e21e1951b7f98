#include "msgbase/activity_log.h"

#include <gtest/gtest.h>

#include "core/config.h"
#include "core/header.h"
#include "startup/startup_test_util.h"
#include "platform/overrides.h"
#include "platform/platform.h"

namespace kavel {
namespace {

using testing::writeBytes;
using testing::applyLines;
using testing::readFile;
using testing::TempDir;

AreaPos gReading;

class ActivityLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::resetStartupForTest(&console);
    setClock(2024, 1, 5, 14, 5, 7);
    config.sysopName = "The Sysop";
    config.logFile = dir / "kavel.log";
    gReading = kNoArea;
  }
  void TearDown() override {
    resetActivityLogState();
    platformOverrides.clock.reset();
    platformOverrides.consoleCapture = nullptr;
  }
  void setClock(int y, int mo, int d, int h, int mi, int s) {
    clock = LocalTime{y, mo, d, h, mi, s, 0};
    platformOverrides.clock = clock;
  }
  std::string log() { return readFile(dir / "kavel.log").value_or("<missing>"); }

  TempDir dir;
  LocalTime clock;
  std::string console;
};

constexpr const char* kBegin = "\r\n   5 Jan 14:05:07 KAVEL Begin\r\n  * Sysop: The Sysop\r\n";

TEST_F(ActivityLogTest, OpenWritesAnEmptyLineAndTheBeginEntry) {
  ASSERT_TRUE(OpenLog());
  EXPECT_TRUE(logIsOpen());
  closeLog();
  EXPECT_FALSE(logIsOpen());
  EXPECT_EQ(log(), kBegin);
  // Each run appends, the earlier content stays.
  setClock(2024, 12, 25, 9, 0, 59);
  ASSERT_TRUE(OpenLog());
  closeLog();
  EXPECT_EQ(log(), std::string(kBegin).append("\r\n  25 Dec 9:00:59 KAVEL Begin\r\n  * Sysop: The Sysop\r\n"));
}

TEST_F(ActivityLogTest, ANoteIsOneLineAfterTheBeginEntry) {
  logNote("not open: nothing");
  ASSERT_TRUE(OpenLog());
  logNote("Recovered text in /bbs/KAVEL.REC");
  closeLog();
  EXPECT_EQ(log(), std::string(kBegin).append("   5 Jan 14:05:07 KAVEL Recovered text in /bbs/KAVEL.REC\r\n"));
}

TEST_F(ActivityLogTest, NoLogFileNoLog) {
  config.logFile.clear();
  EXPECT_TRUE(OpenLog());
  EXPECT_FALSE(logIsOpen());
  MsgHeader h;
  LogEntry(h, AreaPos(1), 1, kLogNew, kNoArea);  // nothing to write to, nothing happens
  EXPECT_EQ(readFile(dir / "kavel.log"), std::nullopt);
}

TEST_F(ActivityLogTest, UnopenableLogFails) {
  config.logFile = dir.path;  // a directory
  EXPECT_FALSE(OpenLog());
  config.logFile = dir / "missing/dir/kavel.log";
  EXPECT_FALSE(OpenLog());
  EXPECT_FALSE(logIsOpen());
}

TEST_F(ActivityLogTest, EntriesByteForByte) {
  applyLines({"AREA 1,M,Netmail,,/net", "AREA 2,E,Fido Chat,FIDOCHAT,/chat", "AREA 3,L,Local Stuff,,/loc",
              "AREA 4,E,x," + std::string(40, 'T') + ",/long"});
  gReading = AreaPos(2);
  MsgHeader h;
  h.toName = "Joe Bloggs";
  h.destAddr = NetAddress{2, 280, 1234, 5};
  h.attributes = kAttrPrivate | kAttrKillSent;
  h.subject = "Hello there";
  ASSERT_TRUE(OpenLog());

  struct Case {
    LogAction action;
    uint16_t area;
    uint16_t number;
    const char* expected;
  } cases[] = {
      {kLogReply, 2, 123,
       "   5 Jan 14:05:07 KAVEL Reply #123 E FIDOCHAT\r\n"
       "  * To: Joe Bloggs, 2:280/1234.5, P K \r\n"
       "  * Subj: Hello there\r\n"},
      {kLogNew, 3, 1, "   5 Jan 14:05:07 KAVEL New #1 L Local Stuff\r\n"
                      "  * To: Joe Bloggs, 2:280/1234.5, P K \r\n"
                      "  * Subj: Hello there\r\n"},
      {kLogCrossPost, 1, 7, "   5 Jan 14:05:07 KAVEL Cross-Post #7 M Netmail\r\n"
                            "  * To: Joe Bloggs, 2:280/1234.5, P K \r\n"
                            "  * Subj: Hello there\r\n"},
      {kLogCarbonCopy, 1, 8, "   5 Jan 14:05:07 KAVEL Carbon-Copy #8 M Netmail\r\n"
                             "  * To: Joe Bloggs, 2:280/1234.5, P K \r\n"
                             "  * Subj: Hello there\r\n"},
      {kLogForward, 1, 9, "   5 Jan 14:05:07 KAVEL Forward #9 M Netmail\r\n"
                          "  * To: Joe Bloggs, 2:280/1234.5, P K \r\n"
                          "  * Original Area : E FIDOCHAT\r\n"},
      {kLogReSend, 1, 10, "   5 Jan 14:05:07 KAVEL Re-Send #10 M Netmail\r\n"
                          "  * To: Joe Bloggs, 2:280/1234.5, P K \r\n"
                          "  * Original Area : E FIDOCHAT\r\n"},
      {kLogCopy, 3, 11, "   5 Jan 14:05:07 KAVEL Copy #11 L Local Stuff\r\n"
                        "  * To: Joe Bloggs, 2:280/1234.5, P K \r\n"
                        "  * Original Area : E FIDOCHAT\r\n"},
      {kLogCrossReply, 3, 12, "   5 Jan 14:05:07 KAVEL Cross-Reply #12 L Local Stuff\r\n"
                              "  * To: Joe Bloggs, 2:280/1234.5, P K \r\n"
                              "  * Original Area : E FIDOCHAT\r\n"},
      {kLogStoring, 1, 65535, "   5 Jan 14:05:07 KAVEL Storing #65535 M Netmail\r\n"
                              "  * To: Joe Bloggs, 2:280/1234.5, P K \r\n"
                              "  * Original Area : E FIDOCHAT\r\n"},
      {static_cast<LogAction>(2), 2, 13, "   5 Jan 14:05:07 KAVEL Unknown Action #13 E FIDOCHAT\r\n"
                 "  * To: Joe Bloggs, 2:280/1234.5, P K \r\n"
                 "  * Subj: Hello there\r\n"},
      // The label, kind letter and blank included, is cut to 27.
      {kLogNew, 4, 14, "   5 Jan 14:05:07 KAVEL New #14 E TTTTTTTTTTTTTTTTTTTTTTTTT\r\n"
                       "  * To: Joe Bloggs, 2:280/1234.5, P K \r\n"
                       "  * Subj: Hello there\r\n"},
  };
  std::string expected = kBegin;
  for (const Case& c : cases) {
    LogEntry(h, AreaPos(c.area), c.number, c.action, gReading);
    expected += c.expected;
  }
  EXPECT_EQ(log(), expected);
}

TEST_F(ActivityLogTest, DetailLinesAreCutTo80AfterThePrefix) {
  applyLines({"AREA 1,M,Netmail,,/net"});
  MsgHeader h;
  h.toName = std::string(36, 'N');
  h.destAddr = NetAddress{32767, 32767, 32767, 32767};
  h.attributes = 0xFFFF;
  h.subject = std::string(72, 'S');
  ASSERT_TRUE(OpenLog());
  LogEntry(h, AreaPos(1), 5, kLogNew, kNoArea);
  std::string to = "To: " + h.toName + ", 32767:32767/32767.32767, " + attributesShort(0xFFFF);
  std::string expected = std::string(kBegin).append("   5 Jan 14:05:07 KAVEL New #5 M Netmail\r\n  * ") +
                         to.substr(0, 80) + "\r\n" + "  * " + ("Subj: " + h.subject).substr(0, 80) + "\r\n";
  EXPECT_EQ(log(), expected);
}

TEST_F(ActivityLogTest, TimeText) {
  EXPECT_EQ(logTimeText(0, 0, 0), " 0:00:00 ");
  EXPECT_EQ(logTimeText(9, 5, 7), " 9:05:07 ");
  EXPECT_EQ(logTimeText(23, 59, 59), " 23:59:59 ");
}

}  // namespace
}  // namespace kavel
