// A full disk under every writer: a new message, a rewritten message, the last-read file, the
// exit report and the activity log. Each gives its error code or stays silent as it should,
// and leaves the files that were there as they were, with no partial message under any number.
#include <gtest/gtest.h>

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
      ASSERT_EQ(saveNewMessage(faultHeader("old", seq), area, kLogNew, false, false), 0);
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
    int rc = saveNewMessage(faultHeader("new", 1), area, kLogNew, false, true, &saved);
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
  ASSERT_EQ(saveNewMessage(faultHeader("new", 1), area, kLogNew, false, true, &saved), 0);
  EXPECT_EQ(saved, 4);
  EXPECT_TRUE(parseFaultMessage(readBytes(areaDir / "4.msg"), kLines));
}

TEST_F(FullDisk, RewrittenMessageFailsAndTheOldFileStays) {
  saveThree();
  ASSERT_EQ(readMessage(area, 2), ReadResult::ok);
  currentHeader.subject = "changed";
  fill();
  Snapshot before = snapshot(areaDir);
  int rc = saveCurrentMessage(area, 2);
  EXPECT_EQ(rc, kDosDiskWriteError);
  EXPECT_EQ(snapshot(areaDir), before);
  EXPECT_TRUE(parseFaultMessage(readBytes(areaDir / "2.msg"), kLines));
}

TEST_F(FullDisk, LastReadWriteIsSilentAndKeepsTheOldPointer) {
  saveThree();
  fill();
  const fs::path lastread = areaDir / "LASTREAD";
  const std::string old = readBytes(lastread);
  ASSERT_EQ(old, std::string("\x01\x00", 2));
  MarkRead(area, 3);
  WriteLastRead(area);  // a failed pointer write is silent: nothing to report
  EXPECT_EQ(readBytes(lastread), old);
  EXPECT_EQ(snapshot(areaDir).size(), 4u) << "a temporary file was left behind";
  EXPECT_EQ(ReadLastRead(area), 1);
  // Pointer 0 is an empty file, which needs no room at all.
  MarkRead(area, 0);
  WriteLastRead(area);
  EXPECT_EQ(readBytes(lastread), "");
  EXPECT_EQ(ReadLastRead(area), 0);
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
  EXPECT_EQ(WriteExitReport(reportDir.string() + "/"), 1 | 2);
  // The stale report of an earlier run names areas this run did not write: it goes.
  EXPECT_TRUE(snapshot(reportDir).empty());

  // With room again, the report is written whole.
  fs::remove(disk.path / "filler");
  EXPECT_EQ(WriteExitReport(reportDir.string() + "/"), 1 | 2);
  EXPECT_EQ(readBytes(reportDir / "KAVEL.OUT"), "ECHOTAG\r\r\n");
}

// A save that fails on a full disk writes no log entry.
TEST_F(FullDisk, FailedSaveLeavesTheLogAlone) {
  ScratchDir logDir;
  config.logFile = (logDir.path / "kavel.log").string();
  ASSERT_TRUE(OpenLog());
  const std::string afterBegin = readBytes(config.logFile);
  fill();
  fillFaultBody("new", 1, kLines);
  EXPECT_EQ(saveNewMessage(faultHeader("new", 1), area, kLogNew, false, false),
            kDosDiskWriteError);
  EXPECT_EQ(readBytes(config.logFile), afterBegin);
  CloseLog();
}

using FullDiskDeathTest = FullDisk;

// A log that cannot be written is a fatal I/O error: the program ends with its fatal code and
// a message, but the message whose entry failed is already saved whole.
TEST_F(FullDiskDeathTest, LogWriteErrorEndsTheProgramAfterTheMessageIsSaved) {
  ScratchDir otherDisk;  // the area has room, the log's disk has none
  fs::path net = otherDisk.path / "area";
  fs::create_directories(net);
  AreaPos roomy = addArea(net.string(), "Roomy", kAreaLocal);
  config.logFile = (disk.path / "kavel.log").string();
  EXPECT_EXIT(
      {
        if (!OpenLog()) std::_Exit(3);
        fillDisk(disk.path / "filler");
        fillTail(config.logFile);
        fillFaultBody("logged", 1, kLines);
        saveNewMessage(faultHeader("logged", 1), roomy, kLogNew, false, false);
        std::_Exit(4);  // not reached: the log entry fails
      },
      ::testing::ExitedWithCode(kFatalExitCode), "fatal I/O error: write error on the log file");
  Snapshot saved = snapshot(net);
  ASSERT_EQ(saved.size(), 1u);
  ASSERT_TRUE(saved.count("1.msg"));
  auto m = parseFaultMessage(saved["1.msg"], kLines);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->tag, "logged");
}

TEST_F(FullDiskDeathTest, LogThatCannotTakeItsBeginEntryEndsTheStart) {
  fill();
  config.logFile = (disk.path / "new.log").string();
  EXPECT_EXIT(OpenLog(), ::testing::ExitedWithCode(kFatalExitCode), "fatal I/O error");
}

// The same without root: /dev/full takes the open and refuses every byte.
TEST(FullDeviceDeathTest, LogOnDevFullEndsTheStartWithAFatalError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  resetSystem();
  config.logFile = "/dev/full";
  EXPECT_EXIT(OpenLog(), ::testing::ExitedWithCode(kFatalExitCode), "fatal I/O error");
  testing::resetProgram();
}

}  // namespace
}  // namespace kavel::fault
