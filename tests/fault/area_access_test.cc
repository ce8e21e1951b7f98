// Areas the program cannot write into, or that are not there at all: reading goes on, every
// writer says what went wrong ("File access denied", "Path not found") or stays silent as it
// should, and nothing stored is lost or changed.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "reader/reader_state.h"
#include "app/commands.h"
#include "core/config.h"
#include "core/msgtext.h"
#include "fault_messages.h"
#include "fault_util.h"
#include "msgbase/msg_list.h"
#include "msgbase/last_read.h"
#include "msgbase/area_scan.h"
#include "msgbase/msgfile.h"
#include "reader/read_loop.h"
#include "msgbase/activity_log.h"
#include "core/area_table.h"
#include "startup/area_sources.h"
#include "ui/headless.h"
#include "platform/platform.h"
#include "core/header.h"

namespace kavel::fault {
namespace {

constexpr int kLines = 12;

// An area of three messages (the second private to the sysop, so reading it would set its
// received bit) with a last-read file at 1, then made read-only: by a read-only mount as root,
// by taking away the write permission otherwise (root ignores that).
class ReadOnlyArea : public ::testing::Test {
 protected:
  TmpfsMount disk{"1m"};
  ScratchDir scratch;
  fs::path areaDir;
  AreaPos area;
  Snapshot before;

  void SetUp() override {
    if (!disk.mounted && geteuid() == 0) {
      GTEST_SKIP() << "root writes through permissions; a read-only mount is needed: "
                   << disk.reason;
    }
    resetSystem();
    areaDir = (disk.mounted ? disk.path : scratch.path) / "area";
    fs::create_directories(areaDir);
    area = addArea(areaDir.string(), "ReadOnly", kAreaNetmail);
    config.netmailArea = area;
    for (uint32_t seq = 1; seq <= 3; ++seq) {
      fillFaultBody("ro", seq, kLines);
      MsgHeader h = faultHeader("ro", seq);
      if (seq == 2) {
        h.toName = config.sysopName;
        h.attributes = kAttrPrivate;
      }
      ASSERT_EQ(saveNewMessage(h, readerState.shown.text, {}, area, kLogNew, {}, false), 0);
    }
    ScanArea(area, true);
    MarkRead(area, 1);
    WriteLastRead(area);
    resetSystem();
    area = addArea(areaDir.string(), "ReadOnly", kAreaNetmail);
    config.netmailArea = area;
    before = snapshot(areaDir);
    ASSERT_EQ(before.size(), 4u);
    if (disk.mounted) {
      ASSERT_TRUE(disk.makeReadOnly()) << "remount read-only failed";
    } else {
      for (const auto& [name, bytes] : before) fs::permissions(areaDir / name, fs::perms::owner_read);
      fs::permissions(areaDir, fs::perms::owner_read | fs::perms::owner_exec);
    }
  }
  void TearDown() override {
    std::error_code ec;
    if (!disk.mounted) fs::permissions(areaDir, fs::perms::owner_all, ec);
    testing::resetProgram();
  }
};

TEST_F(ReadOnlyArea, ReadingWorksAndWritingIsRefusedWithAccessDenied) {
  ScanArea(area, true);
  const AreaRecord* a = areaAt(area);
  EXPECT_EQ(a->total, 3);
  EXPECT_EQ(a->highest, 4);  // a netmail area's messages start at 2
  EXPECT_EQ(a->lastRead, 1);
  for (uint16_t n = 1; n <= 3; ++n) {
    ASSERT_EQ(readMessage(area, n + 1, readerState.shown), ReadResult::ok);
    EXPECT_EQ(readerState.shown.header.subject, faultSubject("ro", n));
    EXPECT_EQ(readerState.shown.text.lines[1], faultBodyLines("ro", n, kLines)[0]);
  }

  fillFaultBody("new", 1, kLines);
  int rc = saveNewMessage(faultHeader("new", 1), readerState.shown.text, {}, area, kLogNew, {}, true);
  EXPECT_EQ(rc, kDosAccessDenied);
  EXPECT_EQ(fileErrorText(rc), "File access denied");
  EXPECT_EQ(a->total, 3);
  EXPECT_EQ(a->highest, 4);
  EXPECT_FALSE(a->written);
  EXPECT_EQ(msgListCount(), 3);

  ASSERT_EQ(readMessage(area, 3, readerState.shown), ReadResult::ok);
  readerState.shown.header.subject = "changed";
  EXPECT_EQ(saveCurrentMessage(area, 3, readerState.shown.header, readerState.shown.text), kDosAccessDenied);

  MarkRead(area, 3);
  WriteLastRead(area);  // silent
  EXPECT_EQ(snapshot(areaDir), before);
}

TEST_F(ReadOnlyArea, ReadLoopStepsThroughAndQuitsWithoutLosingAnything) {
  scriptText("<Right><Right><Right><Left><End><Alt-X>");
  ReadLoop(readerState, readerCommands());
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(snapshot(areaDir), before) << "a read-only area changed";
}

class MissingArea : public ::testing::Test {
 protected:
  ScratchDir scratch;
  fs::path areaDir;
  AreaPos area;
  void SetUp() override {
    resetSystem();
    areaDir = scratch.path / "not" / "there";
    area = addArea(areaDir.string(), "Missing", kAreaNetmail);
    config.netmailArea = area;
  }
  void TearDown() override { testing::resetProgram(); }
};

TEST_F(MissingArea, IsAnEmptyAreaAndSavingSaysPathNotFound) {
  ScanArea(area, true);
  const AreaRecord* a = areaAt(area);
  EXPECT_TRUE(a->scanned);
  EXPECT_EQ(a->total, 0);
  EXPECT_EQ(a->highest, 0);
  EXPECT_EQ(msgListCount(), 0);
  readerState.shown.header.subject = "kept";
  EXPECT_EQ(readMessage(area, 1, readerState.shown), ReadResult::ok);  // an empty area reads nothing
  EXPECT_EQ(readerState.shown.header.subject, "kept");

  fillFaultBody("new", 1, kLines);
  int rc = saveNewMessage(faultHeader("new", 1), readerState.shown.text, {}, area, kLogNew, {}, true);
  EXPECT_EQ(rc, kDosPathNotFound);
  EXPECT_EQ(fileErrorText(rc), "Path not found");
  EXPECT_EQ(a->total, 0);
  EXPECT_FALSE(a->written);

  MarkRead(area, 5);
  WriteLastRead(area);  // silent, and no directory is made for it
  EXPECT_FALSE(fs::exists(scratch.path / "not"));
}

TEST_F(MissingArea, ReadLoopShowsAnEmptyAreaAndQuits) {
  scriptText("<Right><Left><Home><End><PgDn><Ctrl-F4><Esc>y");
  ReadLoop(readerState, readerCommands());
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_FALSE(fs::exists(scratch.path / "not"));
}

}  // namespace
}  // namespace kavel::fault
