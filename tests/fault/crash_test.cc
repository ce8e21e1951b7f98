// Saving while the process is killed at random moments, and two processes saving into one area
// at once. Afterwards every message file of the area is a whole message (header, body, closing
// NUL), no earlier message changed, and no two saves share a number.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fault_messages.h"
#include "fault_util.h"
#include "msgbase/area_files.h"

namespace kavel::fault {
namespace {

// Starts fault_saver; with a ready pipe it signals once its first message is saved.
pid_t startSaver(const fs::path& dir, const std::string& tag, long count, int lines,
                 int readyFd = -1) {
  std::vector<std::string> args = {KAVEL_FAULT_SAVER, dir.string(), tag, std::to_string(count),
                                   std::to_string(lines)};
  if (readyFd >= 0) args.push_back(std::to_string(readyFd));
  return startProgram(args);
}

struct FileStamp {
  ino_t inode = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return {};
  return {st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

struct AreaCheck {
  std::map<std::string, std::string> messages;  // file name -> bytes, whole messages only
  std::vector<std::string> damaged;             // "name: reason"
  size_t tempFiles = 0;
};

// Every *.msg file of the area must parse as a whole message of its writer. Files in `known`
// were checked before: they are only compared by inode, size and time of change (a rewrite
// or an append changes those), unless checkAll reads them again.
AreaCheck checkArea(const fs::path& dir, int lines,
                    const std::map<std::string, FileStamp>* known = nullptr) {
  AreaCheck c;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (isTempName(name)) {
      ++c.tempFiles;
      continue;
    }
    if (!messageNumberOfName(name)) continue;
    if (known != nullptr) {
      auto k = known->find(name);
      if (k != known->end()) {
        if (stampOf(e.path()) == k->second) {
          c.messages[name];  // unchanged since it was read
        } else {
          c.damaged.push_back(name + ": changed after it was saved");
        }
        continue;
      }
    }
    std::string bytes = readBytes(e.path());
    std::string why;
    if (parseFaultMessage(bytes, lines, &why)) {
      c.messages[name] = std::move(bytes);
    } else {
      c.damaged.push_back(name + ": " + why);
    }
  }
  return c;
}

uint32_t testSeed() {
  const char* s = std::getenv("KAVEL_FAULT_SEED");
  return s && *s ? static_cast<uint32_t>(std::strtoul(s, nullptr, 10)) : 20240506u;
}

TEST(Crash, SigkillDuringSavesLeavesOnlyWholeMessagesAndChangesNoEarlierOne) {
  constexpr int kKills = 220;
  constexpr int kLines = 150;  // about 11 KB a message: kills land inside the writes too
  ScratchDir area;
  ASSERT_FALSE(area.path.empty());
  const uint32_t seed = testSeed();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 3000);
  RecordProperty("seed", std::to_string(seed));

  std::map<std::string, std::string> kept;     // every message seen so far, as first seen
  std::map<std::string, FileStamp> stamps;     // and its inode, size and time of change
  int killed = 0;
  for (int run = 1; run <= kKills; ++run) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = startSaver(area.path, "K" + std::to_string(run), 0, kLines, ready[1]);
    ASSERT_GT(pid, 0);
    close(ready[1]);
    char byte = 0;
    ssize_t got = read(ready[0], &byte, 1);  // waits for the first save, whatever the speed
    close(ready[0]);
    ASSERT_EQ(got, 1) << "fault_saver ended before its first save (run " << run << ")";
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "fault_saver ended by itself (status " << status << ") in run " << run;
    ++killed;

    AreaCheck c = checkArea(area.path, kLines, &stamps);
    ASSERT_TRUE(c.damaged.empty()) << "after kill " << run << ": " << c.damaged.front();
    for (const auto& [name, bytes] : kept) {
      ASSERT_TRUE(c.messages.count(name)) << name << " vanished after kill " << run;
    }
    // Each run saved at least its first message, under a number of its own.
    ASSERT_GE(c.messages.size(), kept.size() + 1) << "run " << run;
    for (auto& [name, bytes] : c.messages) {
      if (kept.count(name)) continue;
      stamps[name] = stampOf(area.path / name);
      kept[name] = std::move(bytes);
    }
  }
  // At the end every message is read again in full: none differs from what was first seen.
  AreaCheck all = checkArea(area.path, kLines);
  ASSERT_TRUE(all.damaged.empty()) << all.damaged.front();
  EXPECT_EQ(all.messages, kept);
  const AreaCheck& last = all;
  std::set<std::pair<std::string, uint32_t>> distinct;
  for (const auto& [name, bytes] : last.messages) {
    auto m = parseFaultMessage(bytes, kLines);
    EXPECT_TRUE(distinct.insert({m->tag, m->seq}).second) << "saved twice: " << name;
  }
  // A killed save can leave its temporary file (no scan counts it), but never more than one.
  EXPECT_LE(last.tempFiles, static_cast<size_t>(killed));
  RecordProperty("kills", killed);
  RecordProperty("messages", static_cast<int>(last.messages.size()));
  RecordProperty("temporary_files_left", static_cast<int>(last.tempFiles));
  std::printf("kills survived: %d, whole messages kept: %zu, temporary files left: %zu, seed %u\n",
              killed, last.messages.size(), last.tempFiles, seed);
}

TEST(Crash, TwoProcessesSavingAThousandEachKeepTwoThousandDistinctMessages) {
  constexpr long kEach = 1000;
  constexpr int kLines = 8;
  ScratchDir area;
  ASSERT_FALSE(area.path.empty());
  pid_t a = startSaver(area.path, "A", kEach, kLines);
  pid_t b = startSaver(area.path, "B", kEach, kLines);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  for (pid_t pid : {a, b}) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  AreaCheck c = checkArea(area.path, kLines);
  EXPECT_TRUE(c.damaged.empty()) << c.damaged.size() << " damaged, first: "
                                 << (c.damaged.empty() ? "" : c.damaged.front());
  EXPECT_EQ(c.tempFiles, 0u) << "a save that ended normally left its temporary file";
  std::set<std::pair<std::string, uint32_t>> distinct;
  std::set<uint16_t> numbers;
  for (const auto& [name, bytes] : c.messages) {
    auto m = parseFaultMessage(bytes, kLines);
    distinct.insert({m->tag, m->seq});
    numbers.insert(*messageNumberOfName(name));
  }
  EXPECT_EQ(c.messages.size(), 2 * kEach);
  EXPECT_EQ(distinct.size(), 2 * kEach);
  for (const char* tag : {"A", "B"}) {
    for (uint32_t seq = 1; seq <= kEach; ++seq) {
      ASSERT_TRUE(distinct.count({tag, seq})) << tag << " " << seq << " is missing";
    }
  }
  // The numbers run from 1 without a gap: no number was skipped or taken twice.
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 2 * kEach);
  std::printf("messages kept: %zu of %ld\n", c.messages.size(), 2 * kEach);
}

}  // namespace
}  // namespace kavel::fault
