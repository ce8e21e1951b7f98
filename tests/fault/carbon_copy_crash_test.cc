// A new netmail with a hundred carbon copies, its process killed at random points of the
// series of saves, again and again into the same area: every message file is whole and byte
// for byte what an unbroken run writes at that place of the series, what a run left is the
// start of its series (the message, then its copies in the order listed, none missing between),
// and nothing stored before changes or goes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/area_table.h"
#include "core/header.h"
#include "fault_messages.h"
#include "fault_util.h"
#include "msgbase/area_files.h"
#include "msgbase/area_scan.h"
#include "startup/area_sources.h"

namespace kavel::fault {
namespace {

constexpr int kCopies = 100;
constexpr int kSeries = kCopies + 1;

pid_t startCopier(const fs::path& dir) {
  return startProgram({KAVEL_FAULT_CARBON_COPIER, dir.string(), std::to_string(kCopies)});
}

// The message files of a directory by number, and how many temporary files lie beside them.
struct AreaFilesNow {
  std::map<int, std::string> messages;
  size_t tempFiles = 0;
};
AreaFilesNow readArea(const fs::path& dir) {
  AreaFilesNow a;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (isTempName(name)) {
      ++a.tempFiles;
    } else if (auto n = messageNumberOfName(name)) {
      a.messages[*n] = readBytes(e.path());
    }
  }
  return a;
}

std::string fixtureMessage(uint32_t n) {
  MsgHeader h = faultHeader("Before", n);
  return std::string(storedHeaderBytes(storeHeader(h))) + faultBodyBytes("Before", n, 4);
}

TEST(CarbonCopyCrash, SigkillDuringAHundredCarbonCopiesLeavesWholeMessagesAndLosesNone) {
  // An unbroken run first: the bytes each place of the series gets.
  ScratchDir scratch;
  const fs::path reference = scratch.path / "reference";
  fs::create_directories(reference);
  pid_t pid = startCopier(reference);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  AreaFilesNow ref = readArea(reference);
  ASSERT_EQ(ref.messages.size(), static_cast<size_t>(kSeries));
  ASSERT_EQ(ref.tempFiles, 0u);
  std::vector<std::string> series;
  for (const auto& [n, bytes] : ref.messages) {
    ASSERT_EQ(n, 2 + static_cast<int>(series.size())) << "netmail starts at 2, without gaps";
    series.push_back(bytes);
  }
  // The message goes to Bob, copy k to Sysop at 2:281/k; each one is whole.
  for (int i = 0; i < kSeries; ++i) {
    const std::string& bytes = series[static_cast<size_t>(i)];
    ASSERT_GT(bytes.size(), kStoredHeaderSize);
    ASSERT_EQ(bytes.back(), '\0');
    MsgHeader h = loadHeader(storedHeaderFromBytes(bytes.substr(0, kStoredHeaderSize)));
    EXPECT_EQ(h.toName, i == 0 ? "Bob" : "Sysop");
    EXPECT_EQ(h.destAddr.net, i == 0 ? 280 : 281);
    EXPECT_EQ(h.destAddr.node, i == 0 ? 2 : i);
    EXPECT_NE(bytes.find("CC: 281/96, 281/97, 281/98, 281/99, 281/100\r\n"), std::string::npos);
  }

  // The area killed into: three messages stored before.
  const fs::path dir = scratch.path / "area";
  std::map<int, std::string> kept;
  for (uint32_t n = 1; n <= 3; ++n) {
    kept[static_cast<int>(n)] = fixtureMessage(n);
    ASSERT_TRUE(writeBytes(dir / (std::to_string(n) + ".msg"), kept[static_cast<int>(n)]));
  }

  const char* seedText = std::getenv("KAVEL_FAULT_SEED");
  const uint32_t seed = seedText && *seedText ? static_cast<uint32_t>(std::strtoul(seedText, nullptr, 10))
                                              : 20240508u;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> savesFirst(0, kSeries - 1);
  std::uniform_int_distribution<int> delayUs(0, 600);
  RecordProperty("seed", std::to_string(seed));
  constexpr int kRuns = 30;
  int killedMidway = 0;
  size_t tempFilesLeft = 0;
  for (int run = 1; run <= kRuns; ++run) {
    const int first = kept.rbegin()->first + 1;
    // Until a chosen number of its saves are made (or it has ended), whatever the speed of the
    // machine, then a little more: the kill lands between two saves or inside one.
    const fs::path waitFor = dir / (std::to_string(first + savesFirst(random)) + ".msg");
    pid = startCopier(dir);
    ASSERT_GT(pid, 0);
    bool ended = false;
    while (!fs::exists(waitFor)) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    if (!ended) {
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
      ASSERT_EQ(kill(pid, SIGKILL), 0);
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    const bool killed = WIFSIGNALED(status);
    if (killed) {
      ASSERT_EQ(WTERMSIG(status), SIGKILL);
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    AreaFilesNow now = readArea(dir);
    // Nothing stored before changed or went.
    for (const auto& [n, bytes] : kept) {
      auto it = now.messages.find(n);
      ASSERT_NE(it, now.messages.end()) << n << ".msg went in run " << run;
      ASSERT_EQ(it->second, bytes) << n << ".msg changed in run " << run;
    }
    // What the run left: numbers first, first + 1, ... each the bytes of that place of the
    // series, none after a gap.
    int made = 0;
    for (const auto& [n, bytes] : now.messages) {
      if (kept.count(n)) continue;
      ASSERT_EQ(n, first + made) << "run " << run << " left a gap before " << n << ".msg";
      ASSERT_LT(made, kSeries) << "run " << run << " saved more than its series";
      ASSERT_EQ(bytes, series[static_cast<size_t>(made)])
          << n << ".msg (place " << made << " of the series) is not whole in run " << run;
      ++made;
    }
    if (!killed) {
      ASSERT_EQ(made, kSeries) << "run " << run << " ended by itself without its whole series";
    } else if (made < kSeries) {
      ++killedMidway;
    }
    // A killed save can leave its temporary file (no scan counts it), never more than one.
    ASSERT_LE(now.tempFiles, tempFilesLeft + (killed ? 1 : 0)) << "run " << run;
    tempFilesLeft = now.tempFiles;
    for (const auto& [n, bytes] : now.messages) kept.emplace(n, bytes);
  }
  // The reader counts the area as it is, the temporary files left aside.
  resetSystem();
  AreaPos area = addArea(dir.string(), "Crash", kAreaNetmail);
  ScanArea(area, true);
  EXPECT_EQ(areaAt(area)->total, static_cast<int>(kept.size()));
  EXPECT_EQ(areaAt(area)->highest, kept.rbegin()->first);
  testing::resetProgram();
  RecordProperty("killed_midway", killedMidway);
  RecordProperty("temporary_files_left", static_cast<int>(tempFilesLeft));
  std::printf("series of %d killed part-way: %d of %d runs, %zu messages kept, "
              "%zu temporary files left, seed %u\n",
              kSeries, killedMidway, kRuns, kept.size(), tempFilesLeft, seed);
}

}  // namespace
}  // namespace kavel::fault
