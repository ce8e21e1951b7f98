// What Delete Messages costs beside rm of the same files: an area of 65 535 messages, 10 000 of
// them deleted through the reader's Alt-F2 (X->Y for a range, Marked for messages marked all
// over the area), the questions answered from a key script, the rescan included; then the same
// files restored and deleted by /bin/rm in the area directory. The two run alternately on the
// same area, so both see the same cache and load; the median of each is reported.
//
//   delete_bench [--quick] [--rounds N] [--dir DIR] [--keep]
//
// --quick uses an area of 6 553 and deletes 1 000 (a smoke run); --rounds sets how many times
// each is measured (default 5); --dir puts the area under DIR instead of $TMPDIR or /tmp;
// --keep leaves the area behind.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/wiring.h"
#include "bench/bench_util.h"
#include "compose/kill_delete.h"
#include "core/area_table.h"
#include "core/config.h"
#include "core/header.h"
#include "msgbase/area_scan.h"
#include "msgbase/msg_list.h"
#include "platform/overrides.h"
#include "reader/reader_state.h"
#include "startup/area_sources.h"
#include "ui/headless.h"

namespace kavel {
// The reader's state this program drives.
ReaderState readerState;
}  // namespace kavel

namespace kavel::bench {
namespace {

namespace fs = std::filesystem;

struct Options {
  bool quick = false;
  bool keep = false;
  int rounds = 5;
  std::string dir;
};

// A message of about 1.2 KB as a tosser leaves it.
std::string messageBytes(uint32_t n) {
  std::string s(storedHeaderBytes(storeHeader(benchHeader(n))));
  s += "\x01MSGID: 2:280/1 " + std::to_string(100000 + n) + "\r";
  for (int i = 0; i < 14; ++i) {
    s += "Line " + std::to_string(i) + " of message " + std::to_string(n) +
         " with some words to give it the length of a line of text\r";
  }
  s += "--- tosser\r * Origin: Bench (2:280/1)\r";
  s += '\0';
  return s;
}

void writeMessage(const std::string& dir, uint32_t n) {
  std::ofstream f(dir + std::to_string(n) + ".msg", std::ios::binary);
  f << messageBytes(n);
}

void freshState(const std::string& dir, AreaPos& area) {
  resetForBench();
  area = addArea(dir, "Bench", kAreaLocal);
}

// /bin/rm with the names as arguments, in the area directory, as a sysop would type it.
void runRm(const std::string& dir, const std::vector<uint32_t>& numbers) {
  std::vector<std::string> args = {"rm", "-f", "--"};
  for (uint32_t n : numbers) args.push_back(std::to_string(n) + ".msg");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    execvp("rm", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "rm failed (status %d)\n", status);
    std::exit(1);
  }
}

size_t countFiles(const std::string& dir) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().extension() == ".msg" ? 1 : 0;
  return n;
}

// One kind of delete: the numbers it removes, and how the reader is told to remove them.
struct Mode {
  const char* name;
  std::vector<uint32_t> numbers;
  bool marked;  // else a range from numbers.front() to numbers.back()
};

int run(const Options& o) {
  const uint32_t count = o.quick ? 6553 : 65535;
  const uint32_t doomed = o.quick ? 1000 : 10000;
  std::string base = o.dir;
  if (base.empty()) {
    const char* t = std::getenv("TMPDIR");
    base = t && *t ? t : "/tmp";
  }
  const std::string root = base + "/kavel-delete-bench-" + std::to_string(getpid());
  const std::string dir = root + "/area/";
  fs::create_directories(dir);
  std::printf("creating an area of %u messages in %s\n", count, dir.c_str());
  std::fflush(stdout);
  for (uint32_t n = 1; n <= count; ++n) writeMessage(dir, n);

  Mode range{"range (X->Y)", {}, false};
  const uint32_t first = count / 3;
  for (uint32_t n = first; n < first + doomed; ++n) range.numbers.push_back(n);
  Mode marked{"marked (every 6th)", {}, true};
  const uint32_t step = count / doomed;
  for (uint32_t i = 0; i < doomed; ++i) marked.numbers.push_back(1 + i * step);

  std::printf("%-20s %10s %10s %8s  (medians of %d rounds; goal at most 2x)\n", "delete of",
              "KAVEL", "rm", "ratio", o.rounds);
  for (const Mode& m : {range, marked}) {
    std::vector<double> kavel, rm;
    for (int round = 0; round <= o.rounds; ++round) {  // round 0 warms the caches
      // KAVEL: the area entered (the user is in it), the messages marked if so; then timed:
      // the questions, the deletes, the rescan.
      AreaPos area;
      freshState(dir, area);
      ScanArea(area, true);
      readerState.currentArea = area;
      readerState.currentMsg = static_cast<uint16_t>(m.numbers.front());
      std::string keys;
      if (m.marked) {
        for (uint32_t n : m.numbers) {
          msgList.entries[static_cast<size_t>(msgListIndexOf(static_cast<uint16_t>(n)))]
              .markedFlag = true;
        }
        areaAt(area)->marked = static_cast<uint16_t>(m.numbers.size());
        keys = "MC";
      } else {
        keys = "X<CtrlBackspace>" + std::to_string(m.numbers.front()) +
               "<Enter><CtrlBackspace>" + std::to_string(m.numbers.back()) + "<Enter>C";
      }
      scriptText(keys);
      auto t0 = Clock::now();
      bool done = DeleteMessages(area, readerState.currentMsg);
      auto t1 = Clock::now();
      if (!done || countFiles(dir) != count - m.numbers.size() ||
          areaAt(area)->total != count - m.numbers.size()) {
        std::fprintf(stderr, "KAVEL's delete did not delete what it should\n");
        return 1;
      }
      for (uint32_t n : m.numbers) writeMessage(dir, n);

      auto t2 = Clock::now();
      runRm(dir, m.numbers);
      auto t3 = Clock::now();
      if (countFiles(dir) != count - m.numbers.size()) {
        std::fprintf(stderr, "rm did not delete what it should\n");
        return 1;
      }
      for (uint32_t n : m.numbers) writeMessage(dir, n);
      if (round > 0) {
        kavel.push_back(seconds(t1 - t0));
        rm.push_back(seconds(t3 - t2));
      }
    }
    const double k = median(kavel), r = median(rm);
    std::printf("%-20s %8.1f ms %8.1f ms %7.2fx\n", m.name, k * 1e3, r * 1e3, r > 0 ? k / r : 0);
    std::fflush(stdout);
  }
  resetAllState();
  if (!o.keep) {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  return 0;
}

}  // namespace
}  // namespace kavel::bench

int main(int argc, char** argv) {
  kavel::bench::Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick") {
      o.quick = true;
    } else if (a == "--keep") {
      o.keep = true;
    } else if (a == "--rounds" && i + 1 < argc) {
      o.rounds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--dir" && i + 1 < argc) {
      o.dir = argv[++i];
    } else {
      std::printf(
          "usage: %s [--quick] [--rounds N] [--dir DIR] [--keep]\n"
          "Deletes 10 000 messages of an area of 65 535 through Delete Messages (a range, then\n"
          "marked messages), rescan included, beside /bin/rm of the same files.\n",
          argv[0]);
      return a == "--help" ? 0 : 2;
    }
  }
  return kavel::bench::run(o);
}
