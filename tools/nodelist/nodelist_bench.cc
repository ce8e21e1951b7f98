// kavel-nodelist-bench: how long compiling a world-sized nodelist takes beside `LC_ALL=C sort`
// of the same file (both run as programs, alternately, the median of several runs each), and
// how long a look-up over the compiled index takes. A measurement, not a test: it prints
// figures and never fails on them.
//
//   kavel-nodelist-bench [--entries N] [--runs R] [--tool PATH]   (see --help)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "address/nodelist.h"
#include "address/user_list.h"
#include "bench/bench_util.h"
#include "core/config.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "tools/common/tool_cli.h"
#include "tools/nodelist/nodelist_compiler.h"

namespace {

using kavel::bench::Clock;
using kavel::bench::median;

// Generates a nodelist in a scratch directory, times compileNodelist in memory, then the compiler
// program and sort as shell commands, and last the look-ups over what the program wrote to out/.
// That order is needed: the look-ups open the files the timed compiles left there. Each command's
// time includes starting its shell, and a failing status is reported without stopping the run. The
// repeated runs are reduced to their median, while the look-ups are timed as one batch and
// averaged.
double runSeconds(const std::string& command) {
  auto start = Clock::now();
  int rc = std::system(command.c_str());
  double s = std::chrono::duration<double>(Clock::now() - start).count();
  if (rc != 0) std::fprintf(stderr, "command failed (%d): %s\n", rc, command.c_str());
  return s;
}

}  // namespace

constexpr const char* kUsage =
    "Usage: kavel-nodelist-bench [--entries N] [--runs R] [--tool PATH]\n"
    "Measures kavel-nodelist on a generated nodelist beside LC_ALL=C sort of the same file\n"
    "(the median of R runs each), and the look-ups over the compiled index. Prints figures;\n"
    "it never fails on them. Works in a directory of its own under /tmp, removed after.\n"
    "  --entries N    entries of the generated nodelist (default 40000, up to 2000000)\n"
    "  --runs R       runs of each measurement (default 11, up to 1000)\n"
    "  --tool PATH    the kavel-nodelist to measure (default the one beside this program)\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version\n"
    "Exit status: 0 measured, 1 the measurement could not run, 2 wrong arguments.\n";

int main(int argc, char** argv) {
  static constexpr kavel::ToolOption kOptions[] = {
      {"--entries", "", true}, {"--runs", "", true}, {"--tool", "", true}};
  kavel::ToolCommandLine cl;
  std::string error = kavel::parseToolCommandLine({argv + 1, argv + argc}, kOptions, cl);
  // These defaults stand when the option is absent. parseUnsigned checks the upper bound and the
  // test for 0 the lower one, so both values later fit an int.
  uint32_t entryCount = 40000, runCount = 11;
  if (error.empty() && !cl.operands.empty()) error = "unexpected argument \"" + cl.operands[0] + "\"";
  if (error.empty() && cl.has("--entries") &&
      (!kavel::parseUnsigned(cl.value("--entries"), 2000000, entryCount) || entryCount == 0))
    error = "--entries takes a number from 1 to 2000000";
  if (error.empty() && cl.has("--runs") &&
      (!kavel::parseUnsigned(cl.value("--runs"), 1000, runCount) || runCount == 0))
    error = "--runs takes a number from 1 to 1000";
  if (int code = kavel::toolFirstAnswer("kavel-nodelist-bench", kUsage, cl, error); code >= 0)
    return code;
  // The program name is appended directly, so programDirectory() has to end in a separator.
  const std::string tool = cl.value("--tool", kavel::programDirectory() + "kavel-nodelist");
  const int entries = static_cast<int>(entryCount), runs = static_cast<int>(runCount);
  std::string dir = kavel::bench::makeScratchDir("kavel-nl-bench-", "/tmp");
  if (dir.empty()) return 1;
  dir.pop_back();  // the paths below add their own '/'
  const std::string raw = dir + "/NODELIST.001";
  const std::string text = kavel::bench::generateRawNodelist(entries);
  kavel::writeFileAtomic(raw, text);
  std::printf("nodelist: %d entries, %zu bytes\n", entries, text.size());

  // The compiler's own work, without reading and writing files.
  std::vector<double> inProcess;
  for (int r = 0; r < runs; ++r) {
    auto start = Clock::now();
    // Only the compile lies between the two clock readings: result is destroyed at the end of the
    // loop body, after the second one, so freeing its buffers is not counted.
    kavel::NodelistCompileResult result = kavel::compileNodelist(text, "NODELIST.001", "", "", {});
    inProcess.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::printf("compileNodelist in memory, median of %d: %8.2f ms\n", runs, median(inProcess) * 1e3);

  // Alternately, so that both see the same machine and the same page cache.
  std::vector<double> compile, sort;
  for (int r = 0; r < runs; ++r) {
    // Only stdout is discarded, so the compiler's complaints still reach the terminal. The tool
    // creates out/ on the first run and replaces the files in it on later ones.
    compile.push_back(runSeconds(tool + " " + raw + " " + dir + "/out > /dev/null"));
    sort.push_back(runSeconds("LC_ALL=C sort " + raw + " > " + dir + "/sorted"));
  }
  const double c = median(compile), s = median(sort);
  std::printf("kavel-nodelist     median of %d: %8.2f ms\n", runs, c * 1e3);
  std::printf("LC_ALL=C sort      median of %d: %8.2f ms\n", runs, s * 1e3);
  // Below 1 the compiler was the faster: 30 ms beside 25 ms for sort gives 1.20.
  std::printf("ratio compile/sort: %.2f (goal: at most 1.5)\n", c / s);

  // Look-ups over the compiled files, in memory as KAVEL holds them after start-up.
  kavel::config.mainAddress = {1, 1000, 1, 0};
  kavel::config.nodelistPath = dir + "/out/";
  // A compiler run that failed above was only reported; if it left no index to load, the program
  // ends here.
  if (kavel::openNodelist() != 0 || kavel::loadNodelistIndex() != 0) return 1;
  const int count = static_cast<int>(kavel::nodelistState.index.size());
  std::vector<kavel::NetAddress> probes;
  // Takes up to 1000 entries spread evenly from the end of the index. With count 40000 the step is
  // 40, giving 39999, 39959 and so on down to 39. Below 2000 entries the step is 1; without
  // std::max it would be 0 for fewer than 1000, and the last entry would be probed over and over.
  // Entry 0 is the compiler's placeholder and is left out.
  for (int e = count - 1; e >= 1 && probes.size() < 1000; e -= std::max(1, count / 1000)) {
    const auto& x = kavel::nodelistState.index[static_cast<size_t>(e)];
    probes.push_back({kavel::zoneAtEntry(e), x.net, kavel::matchNode(x.node), 0});
  }
  probes.push_back({9, 9, 9, 0});  // not listed
  size_t chars = 0;
  auto start = Clock::now();
  // The sizes are summed and printed, so the result of each look-up is used and the calls cannot
  // be dropped as dead work.
  for (const kavel::NetAddress& a : probes) chars += kavel::nodeText(a, false).size();
  const double perLookup =
      std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(probes.size());
  std::printf("nodeText over %d entries: %.1f us per look-up (%zu chars)\n",
              count, perLookup * 1e6, chars);

  kavel::config.userListPath = dir + "/out/FIDOUSER.LST";
  kavel::UserList list;
  if (kavel::openUserList(list)) {
    std::string rec;
    // Takes a name known to be in the list, from a third of the way in: record 13000 of 39000.
    list.read(list.count / 3, rec);
    kavel::UserEntry e = kavel::parseUserRecord(rec, list);
    // Reset after the read above, so that the figure counts the search alone.
    list.recordsRead = 0;
    kavel::UserEntry found;
    kavel::findUserKey(list, kavel::userSearchKey(e.name), found);
    std::printf("user list: %u records, a name search read %llu of them\n", list.count,
                static_cast<unsigned long long>(list.recordsRead));
    kavel::closeUserList(list);
  }
  kavel::closeNodelist();
  std::error_code ec;
  // With an error_code a failed removal does not throw, and the exit status stays 0.
  std::filesystem::remove_all(dir, ec);
  return 0;
}
