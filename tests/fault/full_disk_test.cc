// A full disk under every writer: a new message, a rewritten message, the last-read file, the
// exit report and the activity log. Each gives its error code or says what it could not write,
// and leaves the files that were there as they were, with no partial message under any number;
// a log that cannot be written stops no save.
#include <gtest/gtest.h>

#include "reader/reader_state.h"
#include "core/config.h"
#include "core/msgtext.h"
#include "fault_messages.h"
#include "fault_util.h"
#include "msgbase/msg_list.h"
#include "msgbase/last_read.h"
#include "msgbase/area_scan.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"
#include "msgbase/activity_log.h"
#include "app/main_sequence.h"
#include "platform/console.h"
#include "core/area_table.h"
#include "startup/area_sources.h"
#include "core/header.h"
#include "compose/reply_flows.h"
#include "ui/headless.h"

namespace kavel::fault {
namespace {

constexpr int kLines = 40;

class FullDisk : public ::testing::Test {
 protected:
  TmpfsMount disk;
  fs::path areaDir;
  AreaPos area;

  void SetUp() override {
    if (!disk.mounted) GTEST_SKIP() << "full-disk tests need a tmpfs: " << disk.reason;
    resetSystem();
    areaDir = disk.path / "area";
    fs::create_directories(areaDir);
    area = addArea(areaDir.string(), "Full", kAreaLocal);
    ASSERT_NE(area, 0);
  }
  void TearDown() override { testing::resetProgram(); }

  // Three messages saved while there is room, read up to message 1.
  void saveThree() {
    for (uint32_t seq = 1; seq <= 3; ++seq) {
      fillFaultBody("old", seq, kLines);
      ASSERT_EQ(saveNewMessage(faultHeader("old", seq), readerState.shown.text, {}, area, kLogNew, {}, false), 0);
    }
    ScanArea(area, true);
    MarkRead(area, 1);
    WriteLastRead(area);
    areaAt(area)->written = false;
  }

  void fill() { ASSERT_TRUE(fillDisk(disk.path / "filler")) << "the tmpfs did not fill up"; }
};

TEST_F(FullDisk, NewMessageFailsWithDiskWriteErrorAndLeavesNothing) {
  saveThree();
  fill();
  Snapshot before = snapshot(areaDir);
  const AreaRecord counts = *areaAt(area);

  // Bodies of every size: one that fits no block, and an empty one.
  for (int lines : {kLines, 250, 0}) {
    SCOPED_TRACE(lines);
    fillFaultBody("new", 1, lines);
    uint16_t saved = 0;
    int rc = saveNewMessage(faultHeader("new", 1), readerState.shown.text, {}, area, kLogNew, {}, true, &saved);
    EXPECT_EQ(rc, kDosDiskWriteError);
    EXPECT_EQ(fileErrorText(rc), "Disk write error");
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(snapshot(areaDir), before) << "a file appeared or changed";
    const AreaRecord* a = areaAt(area);
    EXPECT_EQ(a->highest, counts.highest);
    EXPECT_EQ(a->total, counts.total);
    EXPECT_EQ(a->unread, counts.unread);
    EXPECT_FALSE(a->written);
    EXPECT_EQ(msgListCount(), 3);
  }
  // Once there is room again the next number is used, as if nothing had happened.
  fs::remove(disk.path / "filler");
  fillFaultBody("new", 1, kLines);
  uint16_t saved = 0;
  ASSERT_EQ(saveNewMessage(faultHeader("new", 1), readerState.shown.text, {}, area, kLogNew, {}, true, &saved), 0);
  EXPECT_EQ(saved, 4);
  EXPECT_TRUE(parseFaultMessage(readBytes(areaDir / "4.msg"), kLines));
}

TEST_F(FullDisk, RewrittenMessageFailsAndTheOldFileStays) {
  saveThree();
  ASSERT_EQ(readMessage(area, 2, readerState.shown), ReadResult::ok);
  readerState.shown.header.subject = "changed";
  fill();
  Snapshot before = snapshot(areaDir);
  int rc = saveCurrentMessage(area, 2, readerState.shown.header, readerState.shown.text);
  EXPECT_EQ(rc, kDosDiskWriteError);
  EXPECT_EQ(snapshot(areaDir), before);
  EXPECT_TRUE(parseFaultMessage(readBytes(areaDir / "2.msg"), kLines));
}

TEST_F(FullDisk, LastReadWriteFailureIsRememberedAndKeepsTheOldPointer) {
  saveThree();
  fill();
  const fs::path lastread = areaDir / "LASTREAD";
  const std::string old = readBytes(lastread);
  ASSERT_EQ(old, std::string("\x01\x00", 2));
  MarkRead(area, 3);
  EXPECT_EQ(WriteLastRead(area), kDosDiskWriteError);
  EXPECT_EQ(readBytes(lastread), old);
  EXPECT_EQ(snapshot(areaDir).size(), 4u) << "a temporary file was left behind";
  EXPECT_EQ(ReadLastRead(area), 1);
  // Kept for the quit to say, with the file and the reason.
  ASSERT_EQ(unsavedLastReadLines().size(), 1u);
  EXPECT_EQ(unsavedLastReadLines()[0],
            "Last-read pointer of Full not saved in " + lastread.string() + ": Disk write error");
  // Pointer 0 is an empty file, which needs no room at all; once written, nothing is unsaved.
  MarkRead(area, 0);
  EXPECT_EQ(WriteLastRead(area), 0);
  EXPECT_EQ(readBytes(lastread), "");
  EXPECT_EQ(ReadLastRead(area), 0);
  EXPECT_TRUE(unsavedLastReads().empty());
}

TEST_F(FullDisk, ExitReportKeepsTheExitCodeAndLeavesNoPartialReport) {
  AreaPos echo = addArea((disk.path / "echo").string(), "ECHOTAG", kAreaEcho);
  ASSERT_NE(echo, 0);
  fs::path reportDir = disk.path / "cwd";
  fs::create_directories(reportDir);
  writeBytes(reportDir / "KAVEL.OUT", "STALE\r\r\n");
  fill();
  areaAt(echo)->written = true;
  areaAt(area)->written = true;
  std::string problem;
  EXPECT_EQ(WriteExitReport(reportDir.string() + "/", &problem), 1 | 2);
  // The stale report of an earlier run names areas this run did not write: it goes, and the
  // report missing is said.
  EXPECT_TRUE(snapshot(reportDir).empty());
  EXPECT_EQ(problem, "KAVEL.OUT not written in " + reportDir.string() +
                         "/KAVEL.OUT: Disk write error (the exit code still tells what was written)");

  // With room again, the report is written whole.
  fs::remove(disk.path / "filler");
  EXPECT_EQ(WriteExitReport(reportDir.string() + "/", &problem), 1 | 2);
  EXPECT_EQ(readBytes(reportDir / "KAVEL.OUT"), "ECHOTAG\r\r\n");
  EXPECT_EQ(problem, "");
}

// A save that fails on a full disk writes no log entry.
TEST_F(FullDisk, FailedSaveLeavesTheLogAlone) {
  ScratchDir logDir;
  config.logFile = (logDir.path / "kavel.log").string();
  ASSERT_TRUE(OpenLog());
  const std::string afterBegin = readBytes(config.logFile);
  fill();
  fillFaultBody("new", 1, kLines);
  EXPECT_EQ(saveNewMessage(faultHeader("new", 1), readerState.shown.text, {}, area, kLogNew, {}, false),
            kDosDiskWriteError);
  EXPECT_EQ(readBytes(config.logFile), afterBegin);
  closeLog();
}

// A log on a full disk while the areas have room: a reply in an echo area with two
// cross-posts is saved whole, linked into its chain, and counted in the exit code and
// KAVEL.OUT; the log's failure is said once and the log written no more.
TEST_F(FullDisk, LogThatCannotBeWrittenIsSaidOnceAndTheSeriesCompletes) {
  ScratchDir roomy;
  std::vector<AreaPos> echoes;
  for (const char* tag : {"FIDO.TEST", "LINUX.GENERAL", "TECH.TALK"}) {
    fs::create_directories(roomy.path / tag);
    echoes.push_back(testing::appendArea((roomy.path / tag).string() + "/", kAreaEcho, tag, tag));
  }
  const fs::path first = roomy.path / "FIDO.TEST";
  MsgHeader alice;
  alice.fromName = "Alice Sender";
  alice.toName = "All";
  alice.subject = "Echo subject";
  alice.dateText = std::string("05 Mar 24  09:07:03");
  alice.origAddr = NetAddress{2, 280, 5, 0};
  ASSERT_TRUE(writeBytes(first / "2.msg", testing::messageFileBytes(
                                              alice, std::vector<std::string>{"Echo text", " * Origin: Alice (2:280/5)"})));
  ScanArea(echoes[0], true);
  ASSERT_EQ(readMessage(echoes[0], 2, readerState.shown), ReadResult::ok);

  config.logFile = (disk.path / "kavel.log").string();
  ASSERT_TRUE(OpenLog());
  fill();
  fillTail(config.logFile);
  static int said = 0;
  said = 0;
  setLogFailureHook([](const std::string&) { ++said; });

  ComposeOutcome outcome;
  scriptText("P<Enter>DPosted<Enter>CP: LINUX.GENERAL, TECH.TALK<Esc>S");
  ASSERT_TRUE(ReplyMessage(readerState, kComposeReply, echoes[0], 2, &outcome));
  EXPECT_EQ(scriptRemaining(), 0u) << "a box waits for a key";
  EXPECT_TRUE(outcome.saved);
  EXPECT_EQ(outcome.series.error, 0);
  EXPECT_EQ(outcome.series.written.size(), 3u);
  EXPECT_EQ(said, 1);
  EXPECT_NE(logFailure().find("No space left on device"), std::string::npos) << logFailure();
  EXPECT_FALSE(logIsOpen());

  // The reply is linked: message 2 names 3 as its next reply, and 3 answers 2.
  auto header = [](const fs::path& file) {
    return loadHeader(storedHeaderFromBytes(readBytes(file).substr(0, kStoredHeaderSize)));
  };
  EXPECT_EQ(header(first / "2.msg").nextReply, 3);
  EXPECT_EQ(header(first / "3.msg").replyTo, 2);
  // The cross-posts, last listed first, each in its area.
  ASSERT_EQ(outcome.series.written.size(), 3u);
  EXPECT_EQ(outcome.series.written[1].area, echoes[2]);
  EXPECT_EQ(outcome.series.written[2].area, echoes[1]);
  for (const SavedMessage& m : outcome.series.written)
    EXPECT_TRUE(fs::exists(fs::path(areaAt(m.area)->path) / (std::to_string(m.number) + ".msg")));

  ScratchDir cwd;
  EXPECT_EQ(WriteExitReport(cwd.path.string() + "/"), 2);
  EXPECT_EQ(readBytes(cwd.path / "KAVEL.OUT"), "FIDO.TEST\r\r\nLINUX.GENERAL\r\r\nTECH.TALK\r\r\n");
  setLogFailureHook(nullptr);
}

// The same without root: /dev/full takes the open and refuses every byte. The start goes on
// without a log, and says why.
TEST(FullDevice, LogOnDevFullIsSaidAndTheStartGoesOn) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  resetSystem();
  config.logFile = "/dev/full";
  EXPECT_TRUE(OpenLog());
  EXPECT_FALSE(logIsOpen());
  EXPECT_EQ(logFailure(),
            "Log file /dev/full not written (No space left on device): no further entries this run");
  testing::resetProgram();
}

}  // namespace
}  // namespace kavel::fault
