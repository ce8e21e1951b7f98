// Kill, Delete Messages and Technical Edit where the area cannot be changed (a read-only mount,
// a directory whose entries cannot be removed), and a range delete killed part-way: every
// command says what went wrong, and nothing that is stored is lost or changed.
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "compose/maintenance_commands.h"
#include "core/area_table.h"
#include "core/config.h"
#include "core/header.h"
#include "fault_messages.h"
#include "fault_util.h"
#include "msgbase/area_files.h"
#include "msgbase/area_scan.h"
#include "msgbase/msg_list.h"
#include "reader/reader_state.h"
#include "startup/area_sources.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::fault {
namespace {

constexpr int kLines = 6;

// Message n of the fixture: written by "M", replying to n - 1 and answered by n + 1.
std::string fixtureMessage(uint32_t n, uint32_t count) {
  MsgHeader h = faultHeader("M", n);
  h.replyTo = static_cast<uint16_t>(n > 1 ? n - 1 : 0);
  h.nextReply = static_cast<uint16_t>(n < count ? n + 1 : 0);
  h.routeTo = h.destAddr;
  return std::string(storedHeaderBytes(storeHeader(h))) + faultBodyBytes("M", n, kLines);
}

// A file left by a range delete of first..last: the fixture message as it was, except that
// the two beside the range may have had their links into it repaired (first - 1 leading past
// the range, last + 1 answering nothing). Links into what an earlier, killed run deleted stay.
::testing::AssertionResult leftWhole(const std::string& bytes, uint32_t n, uint32_t count,
                                     uint32_t first, uint32_t last) {
  std::string expected = fixtureMessage(n, count);
  if (bytes.size() == expected.size() && (n == first - 1 || n == last + 1)) {
    const size_t offset = n == first - 1 ? kOffNextReply : kOffReplyTo;
    const uint16_t now = static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                                               static_cast<uint8_t>(bytes[offset + 1]) << 8);
    const uint16_t repaired = static_cast<uint16_t>(n == first - 1 ? last + 1 : 0);
    if (now == repaired) {
      expected[offset] = static_cast<char>(repaired & 0xFF);
      expected[offset + 1] = static_cast<char>(repaired >> 8);
    }
  }
  if (bytes == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "message " << n << " changed";
}

void writeFixture(const fs::path& dir, uint32_t count) {
  fs::create_directories(dir);
  for (uint32_t n = 1; n <= count; ++n) {
    writeBytes(dir / (std::to_string(n) + ".msg"), fixtureMessage(n, count));
  }
}

std::vector<uint16_t> listNumbers() {
  std::vector<uint16_t> v;
  for (size_t i = 1; i < msgList.entries.size(); ++i) v.push_back(msgList.entries[i].number);
  return v;
}
std::vector<uint16_t> marks() {
  std::vector<uint16_t> v;
  for (size_t i = 1; i < msgList.entries.size(); ++i)
    if (msgList.entries[i].markedFlag) v.push_back(msgList.entries[i].number);
  return v;
}

bool setImmutable(const fs::path& dir, bool on) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

// The three maintenance commands as the reader runs them, each with the keys that reach its
// write; then the "DOS ERROR" box must be up, with the text of the code.
struct Command {
  const char* what;
  void (*run)(ReaderState& s);
  const char* keys;
  bool writesInPlace;  // changes a file, but no directory entry
};
const Command kCommands[] = {
    {"Kill", killCommand, "Y", false},
    {"Delete X->Y", deleteCommand, "X<CtrlBackspace>1<Enter><CtrlBackspace>5<Enter>C", false},
    {"Delete UnMarked", deleteCommand, "UC", false},
    {"Technical Edit", technicalEditCommand, "A<Esc>S", true},
};

// An area of five linked messages, message 4 marked, the reader on message 2.
class LockedArea : public ::testing::Test {
 protected:
  AreaPos area;
  Snapshot before;

  void enterFixture(const fs::path& dir) {
    resetSystem();
    area = addArea(dir.string(), "Locked", kAreaNetmail);
    ScanArea(area, true);
    readerState.currentArea = area;
    readerState.currentMsg = 2;
    msgList.entries[static_cast<size_t>(msgListIndexOf(4))].markedFlag = true;
    areaAt(area)->marked = 1;
    before = snapshot(dir);
    ASSERT_EQ(before.size(), 5u);
  }

  void expectEveryCommandRefused(const fs::path& dir, const std::string& errorText,
                                 bool filesWritable) {
    for (const Command& c : kCommands) {
      if (filesWritable && c.writesInPlace) continue;
      SCOPED_TRACE(c.what);
      resetUiState();
      scriptText(c.keys);
      EXPECT_THROW(c.run(readerState), ScriptExhausted);
      const std::string screen = screenDump();
      EXPECT_NE(screen.find("DOS ERROR"), std::string::npos) << screen;
      EXPECT_NE(screen.find(errorText), std::string::npos) << screen;

      resetUiState();
      readerState.reloadMsg = false;
      scriptText(std::string(c.keys) + "<Enter>");
      c.run(readerState);
      EXPECT_EQ(scriptRemaining(), 0u) << "more than one question after the error";
      EXPECT_EQ(snapshot(dir), before);
      EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{1, 2, 3, 4, 5}));
      EXPECT_EQ(marks(), std::vector<uint16_t>{4});
      EXPECT_EQ(areaAt(area)->marked, 1);
      EXPECT_EQ(areaAt(area)->total, 5);
      EXPECT_FALSE(areaAt(area)->written);
      EXPECT_FALSE(readerState.reloadMsg);
      EXPECT_EQ(openWindowCount(), 0);
    }
  }
  void TearDown() override { testing::resetProgram(); }
};

TEST_F(LockedArea, ReadOnlyMountEveryCommandReportsTheDosErrorAndChangesNothing) {
  TmpfsMount disk{"2m"};
  if (!disk.mounted) GTEST_SKIP() << disk.reason;
  const fs::path dir = disk.path / "area";
  writeFixture(dir, 5);
  enterFixture(dir);
  ASSERT_TRUE(disk.makeReadOnly());
  expectEveryCommandRefused(dir, "File access denied", false);
}

TEST_F(LockedArea, FilesThatCannotBeRemovedLeaveTheNeighboursLinksAndTheListAlone) {
  // The directory keeps its entries but its files can still be written: a kill whose delete
  // fails must not go on to cut the links of the messages beside it.
  ScratchDir scratch;
  const fs::path dir = scratch.path / "area";
  writeFixture(dir, 5);
  if (!setImmutable(dir, true)) GTEST_SKIP() << "no immutable directories here (root only)";
  struct Unlock {
    fs::path dir;
    ~Unlock() { setImmutable(dir, false); }
  } unlock{dir};
  enterFixture(dir);
  expectEveryCommandRefused(dir, "File access denied", true);
}

TEST_F(LockedArea, ReadOnlyFilesInAWritableDirectoryAreRefusedByEveryCommand) {
  // 0444 files, as a BBS marks what it wants kept: even root, whom the kernel would let
  // through, deletes and writes none of them.
  ScratchDir scratch;
  const fs::path dir = scratch.path / "area";
  writeFixture(dir, 5);
  for (const auto& e : fs::directory_iterator(dir)) {
    fs::permissions(e.path(), fs::perms::owner_read | fs::perms::group_read |
                                  fs::perms::others_read);
  }
  enterFixture(dir);
  expectEveryCommandRefused(dir, "File access denied", false);
}

// ---- SIGKILL during a range delete ----

pid_t startDeleter(const fs::path& dir, int first, int last) {
  return startProgram({KAVEL_FAULT_DELETER, dir.string(), std::to_string(first),
                       std::to_string(last)});
}

TEST(DeleteCrash, SigkillDuringARangeDeleteLeavesEveryOtherMessageWholeAndTheAreaScansCleanly) {
  constexpr int kCount = 5200, kFirst = 101, kLast = 5100;  // a range of 5 000
  constexpr int kKills = 12;
  ScratchDir scratch;
  const fs::path dir = scratch.path / "area";
  writeFixture(dir, kCount);
  std::mt19937 random(20240507u);
  std::uniform_int_distribution<int> delayUs(0, 4000);

  int lowestLeft = kFirst;  // the deleter goes up the list: what it left is a tail of the range
  int killedMidway = 0;
  for (int run = 1; run <= kKills && lowestLeft <= kLast; ++run) {
    pid_t pid = startDeleter(dir, kFirst, kLast);
    ASSERT_GT(pid, 0);
    // Until it has deleted its first message (or has ended), whatever the speed of the machine.
    const fs::path firstFile = dir / (std::to_string(lowestLeft) + ".msg");
    int status = 0;
    bool ended = false;
    while (fs::exists(firstFile)) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    if (!ended) {
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
      ASSERT_EQ(kill(pid, SIGKILL), 0);
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    if (WIFSIGNALED(status)) {
      ASSERT_EQ(WTERMSIG(status), SIGKILL);
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    // Every file left is a whole, unchanged message; what went is one run of the range from
    // its start.
    std::vector<bool> present(kCount + 1, false);
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      ASSERT_FALSE(isTempName(name)) << name;
      auto n = messageNumberOfName(name);
      if (!n) continue;
      ASSERT_LE(*n, kCount) << name;
      ASSERT_TRUE(leftWhole(readBytes(e.path()), *n, kCount, kFirst, kLast)) << name;
      present[*n] = true;
    }
    int next = lowestLeft;
    while (next <= kLast && !present[next]) ++next;
    for (int n = 1; n <= kCount; ++n) {
      const bool expected = n < kFirst || n > kLast || n >= next;
      ASSERT_EQ(present[n], expected) << "message " << n << " after run " << run;
    }
    if (WIFSIGNALED(status) && next <= kLast) ++killedMidway;
    lowestLeft = next;

    resetSystem();
    AreaPos area = addArea(dir.string(), "Crash", kAreaLocal);
    ScanArea(area, true);
    const int expectedTotal = (kFirst - 1) + (kCount - kLast) + (kLast - next + 1);
    ASSERT_EQ(areaAt(area)->total, expectedTotal);
    ASSERT_EQ(areaAt(area)->highest, kCount);
  }
  // What is left of the range goes in one run to the end.
  if (lowestLeft <= kLast) {
    pid_t pid = startDeleter(dir, kFirst, kLast);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    auto n = messageNumberOfName(e.path().filename().string());
    if (!n) continue;
    ++files;
    EXPECT_TRUE(*n < kFirst || *n > kLast) << *n;
    EXPECT_TRUE(leftWhole(readBytes(e.path()), *n, kCount, kFirst, kLast));
  }
  EXPECT_EQ(files, static_cast<size_t>(kCount - (kLast - kFirst + 1)));
  // The run that deleted the end of the range cleared the link into it (read by the workers of
  // a large area).
  const std::string after = readBytes(dir / (std::to_string(kLast + 1) + ".msg"));
  ASSERT_GE(after.size(), kStoredHeaderSize);
  EXPECT_EQ(after[kOffReplyTo], 0);
  EXPECT_EQ(after[kOffReplyTo + 1], 0);
  RecordProperty("killed_midway", killedMidway);
  std::printf("range deletes killed part-way: %d of %d runs\n", killedMidway, kKills);
}

}  // namespace
}  // namespace kavel::fault
