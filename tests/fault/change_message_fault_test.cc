// Change Message where the rewrite cannot be done (a read-only mount, a full disk): the DOS
// error is shown, the old file stays as it was, and the area does not count as written.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "compose/change_message.h"
#include "core/area_table.h"
#include "core/header.h"
#include "fault_messages.h"
#include "fault_util.h"
#include "msgbase/area_scan.h"
#include "reader/reader_state.h"
#include "startup/area_sources.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::fault {
namespace {

constexpr const char* kChangeAndSave = "<F6><CtrlBackspace>Changed<Enter><Enter>";

class ChangeRefused : public ::testing::Test {
 protected:
  AreaPos area;
  Snapshot before;

  void enterFixture(const fs::path& dir) {
    fs::create_directories(dir);
    MsgHeader h = faultHeader("C", 3);
    h.destAddr = h.routeTo = NetAddress{2, 280, 7, 0};
    for (uint32_t n = 1; n <= 3; ++n) {
      writeBytes(dir / (std::to_string(n) + ".msg"),
                 std::string(storedHeaderBytes(storeHeader(h))) + faultBodyBytes("C", n, 8));
    }
    resetSystem();
    area = addArea(dir.string(), "Locked", kAreaNetmail);
    ScanArea(area, true);
    readerState.currentArea = area;
    readerState.currentMsg = 2;
    before = snapshot(dir);
    ASSERT_EQ(before.size(), 3u);
  }

  void expectRefused(const fs::path& dir, const std::string& errorText) {
    resetUiState();
    scriptText(kChangeAndSave);
    EXPECT_THROW(changeMessageCommand(readerState), ScriptExhausted);
    const std::string screen = screenDump();
    EXPECT_NE(screen.find("DOS ERROR"), std::string::npos) << screen;
    EXPECT_NE(screen.find(errorText), std::string::npos) << screen;

    resetUiState();
    scriptText(std::string(kChangeAndSave) + "<Enter>");
    changeMessageCommand(readerState);
    EXPECT_EQ(scriptRemaining(), 0u);
    EXPECT_EQ(snapshot(dir), before);  // no temporary file either
    EXPECT_FALSE(areaAt(area)->written);
    EXPECT_EQ(openWindowCount(), 0);
  }
  void TearDown() override { testing::resetProgram(); }
};

TEST_F(ChangeRefused, ReadOnlyAreaShowsTheDosErrorAndChangesNothing) {
  TmpfsMount disk{"2m"};
  if (!disk.mounted) GTEST_SKIP() << disk.reason;
  const fs::path dir = disk.path / "area";
  enterFixture(dir);
  ASSERT_TRUE(disk.makeReadOnly());
  expectRefused(dir, "File access denied");
}

TEST_F(ChangeRefused, ReadOnlyFileIsNotReplacedThroughTheRename) {
  ScratchDir scratch;
  const fs::path dir = scratch.path / "area";
  enterFixture(dir);
  fs::permissions(dir / "2.msg", fs::perms::owner_read | fs::perms::group_read |
                                     fs::perms::others_read);
  before = snapshot(dir);
  expectRefused(dir, "File access denied");
}

TEST_F(ChangeRefused, ALinkOfAnotherUserIsNeitherReadNorReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  ScratchDir scratch;
  const fs::path dir = scratch.path / "area";
  enterFixture(dir);
  fs::rename(dir / "2.msg", scratch.path / "elsewhere.msg");
  ASSERT_EQ(symlink((scratch.path / "elsewhere.msg").c_str(), (dir / "2.msg").c_str()), 0);
  ASSERT_EQ(lchown((dir / "2.msg").c_str(), 65534, 65534), 0);
  const std::string elsewhere = readBytes(scratch.path / "elsewhere.msg");
  resetUiState();
  EXPECT_THROW(changeMessageCommand(readerState), ScriptExhausted);  // the box comes before the menu
  const std::string screen = screenDump();
  EXPECT_NE(screen.find("File access denied"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("OK/Save"), std::string::npos) << screen;
  EXPECT_EQ(readBytes(scratch.path / "elsewhere.msg"), elsewhere);
  EXPECT_FALSE(areaAt(area)->written);
}

TEST_F(ChangeRefused, FullDiskKeepsTheOldFileWhole) {
  TmpfsMount disk{"256k"};
  if (!disk.mounted) GTEST_SKIP() << disk.reason;
  const fs::path dir = disk.path / "area";
  enterFixture(dir);
  ASSERT_TRUE(fillDisk(disk.path / "filler"));
  expectRefused(dir, "Disk write error");
}

}  // namespace
}  // namespace kavel::fault
