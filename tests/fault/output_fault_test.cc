// Export and store on a full disk and on a read-only file system: the error is given, an
// overwritten export file stays as it was, an appended one is cut back to what it held, and a
// store leaves no file in the store area.
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/area_table.h"
#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "fault_util.h"
#include "msgbase/area_scan.h"
#include "msgbase/msgfile.h"
#include "output/output_target.h"
#include "output/store.h"
#include "platform/platform.h"
#include "reader/reader_state.h"
#include "support/test_support.h"

namespace kavel::fault {
namespace {

class OutputFault : public ::testing::Test {
 protected:
  TmpfsMount disk;
  const std::string old = "what the file held before\r\n";
  std::string text;

  void SetUp() override {
    if (!disk.mounted) GTEST_SKIP() << "these tests need a tmpfs: " << disk.reason;
    resetSystem();
    for (int i = 0; i < 4000; ++i) text += "Exported line " + std::to_string(i) + "\r\n";
  }
  void TearDown() override { testing::resetProgram(); }
  std::string file(const char* name) { return (disk.path / name).string(); }
};

TEST_F(OutputFault, FullDiskKeepsTheOldExportFile) {
  ASSERT_TRUE(writeBytes(file("over.txt"), old));
  ASSERT_TRUE(writeBytes(file("append.txt"), old));
  ASSERT_TRUE(fillDisk(disk.path / "filler"));
  // Some room again, less than the export needs: an append starts and cannot finish.
  ::truncate((disk.path / "filler").c_str(),
             static_cast<off_t>(fs::file_size(disk.path / "filler") - 16384));

  OutputResult r = writeOutput(file("over.txt"), text, false);
  EXPECT_EQ(r.dosError, kDosDiskWriteError);
  EXPECT_EQ(readBytes(file("over.txt")), old);
  r = writeOutput(file("append.txt"), text, true);
  EXPECT_EQ(r.dosError, kDosDiskWriteError);
  EXPECT_EQ(readBytes(file("append.txt")), old) << "half an export was left behind";
  r = writeOutput(file("new.txt"), text, false);
  EXPECT_EQ(r.dosError, kDosDiskWriteError);
  EXPECT_FALSE(fs::exists(file("new.txt")));
  for (const auto& e : fs::directory_iterator(disk.path)) {
    EXPECT_FALSE(isTempName(e.path().filename().string())) << e.path();
  }
}

TEST_F(OutputFault, ReadOnlyFileSystem) {
  fs::create_directories(disk.path / "store");
  ASSERT_TRUE(writeBytes(file("old.txt"), old));
  testing::TempDir area;
  ASSERT_TRUE(writeBytes(area / "1.msg", testing::messageBytes("A", "B", "S", "Body\r")));
  AreaPos source = testing::appendArea(area.path, kAreaEcho, "Echo", "ECHO");
  AreaPos store = testing::appendArea((disk.path / "store").string() + "/", kAreaLocal,
                                      std::string(kStoreAreaName));
  config.storeArea = store;
  ScanArea(source, true);
  readerState.currentArea = source;
  readerState.currentMsg = 1;
  ASSERT_EQ(readMessage(source, 1, readerState.shown), ReadResult::ok);
  ASSERT_TRUE(disk.makeReadOnly());

  EXPECT_EQ(writeOutput(file("new.txt"), text, false).dosError, kDosAccessDenied);
  EXPECT_EQ(writeOutput(file("old.txt"), text, false).dosError, kDosAccessDenied);
  EXPECT_EQ(writeOutput(file("old.txt"), text, true).dosError, kDosAccessDenied);
  EXPECT_EQ(readBytes(file("old.txt")), old);
  EXPECT_EQ(storeCurrentMessage(readerState), kDosAccessDenied);
  EXPECT_TRUE(fs::is_empty(disk.path / "store"));
  EXPECT_FALSE(areaAt(store)->written);
}

}  // namespace
}  // namespace kavel::fault
