// What entering a JAM area costs beside reading its index and header files: a base of 65 535
// messages (written by the JAM writer), measured three ways against a read of the .jdx and the
// .jhr in 64 KB blocks (what `cat` does), CPU time (user + system), one of each in turn, the
// median of the rounds:
//   - every header walked with its subfields parsed (what a search or an export walks);
//   - the numbers only, as the scan takes them (the base opened again into the same object, as
//     the program keeps its open base);
//   - entering the area in the program: the scan with its message list and the last-read
//     record, the message at the last-read pointer read and drawn (the base's time is touched
//     first each time, so that it is read afresh, as after a toss).
// Then the peak memory of a new process that does nothing but enter the area once.
//
//   jam_bench [--quick] [--rounds N] [--dir DIR]
//
// --quick uses 6 553 messages; --rounds sets how many times each is measured (default 7);
// --dir puts the base under DIR instead of $TMPDIR or /tmp.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "core/area_table.h"
#include "core/config.h"
#include "msgbase/jam/jam_base.h"
#include "msgbase/jam/jam_convert.h"
#include "reader/reader_state.h"
#include "msgbase/msg_list.h"
#include "startup/area_sources.h"

namespace kavel {
// The reader's state this program drives.
ReaderState readerState;
}  // namespace kavel

namespace {

namespace fs = std::filesystem;
using namespace kavel::jam;
using kavel::bench::cpuSeconds;
using kavel::bench::median;

// What cat does: the file read through in 64 KB blocks.
size_t readThrough(const std::string& path) {
  static char buffer[64 * 1024];
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  size_t total = 0;
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) total += static_cast<size_t>(n);
  ::close(fd);
  return total;
}

// The JAM area at `base` as the program has it, an echo area with the bench's sysop.
kavel::AreaPos programArea(const std::string& base) {
  using namespace kavel;
  bench::resetForBench();
  AreaPos area = addArea(base, "Bench", kAreaEcho);
  if (!area) std::exit(1);
  areaAt(area)->path = base;
  areaAt(area)->format = BaseFormat::jam;
  return area;
}

// A change of the base's time, as a toss makes it: the next entry reads the base again.
void touch(const std::string& path) {
  timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
  ::utimensat(AT_FDCWD, path.c_str(), now, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !std::strcmp(argv[1], "--enter-once")) {
    kavel::bench::enterArea(programArea(argv[2]), kavel::readerState);
    return kavel::msgListCount() > 0 ? 0 : 1;
  }
  uint32_t count = 65535;
  int rounds = 7;
  std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--quick")) count = 6553;
    else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) dir = argv[++i];
  }
  const fs::path scratch = fs::path(dir) / ("kavel-jam-bench-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  const std::string base = (scratch / "echo").string();
  if (!createBase(base, 1, 1798775009u).ok()) return 1;
  {
    Writer w;
    if (!w.open(base).ok()) return 1;
    for (uint32_t n = 1; n <= count; ++n) {
      MessageHeader h;
      h.add(kSenderName, "Writer " + std::to_string(n % 97));
      h.add(kReceiverName, n % 5 ? "All" : "Joe Sysop");
      h.add(kSubject, "Subject of message " + std::to_string(n));
      h.add(kOAddress, "2:280/" + std::to_string(n % 400));
      h.add(kMsgId, "2:280/" + std::to_string(n % 400) + " " + std::to_string(0x10000000 + n));
      h.add(kPid, "Tosser 1.0");
      h.add(kSeenBy2D, "280/1 2 3 4 5 6 7 8 9 10");
      h.add(kPath2D, "280/" + std::to_string(n % 400) + " 1");
      h.dateWritten = 1798775009u + n;
      h.attribute = kMsgTypeEcho | kMsgSent;
      std::string text(600 + n % 400, 'x');
      if (!w.append(h, text).ok()) return 1;
    }
  }
  // The sysop has read up to the middle.
  {
    Writer w;
    if (!w.open(base).ok()) return 1;
    const uint32_t crc = crc32Lower(kavel::bench::kSysop);
    if (!w.writeLastRead({crc, crc, count / 2, count / 2}).ok()) return 1;
  }
  const kavel::AreaPos area = programArea(base);
  std::vector<double> jam, fixedOnly, entering, cat;
  size_t seen = 0, numbered = 0;
  Base kept;  // the program keeps its open base and its list of numbers
  std::vector<uint32_t> numbers;
  // One of each in turn, so that all four see the same load of the machine; a round sums ten
  // turns.
  constexpr int kRepeat = 10;
  for (int r = 0; r < rounds; ++r) {
    double spent[4] = {};
    for (int k = 0; k < kRepeat; ++k) {
      double t0 = cpuSeconds();
      {
        Base b;
        if (!b.open(base).ok()) return 1;
        size_t listed = 0;
        b.forEach([&](uint32_t, const MessageHeader& h) {
          listed += !h.subfields.empty();
          return true;
        });
        seen = listed;
      }
      double t1 = cpuSeconds();
      if (!kept.open(base).ok() || !kept.numbers(numbers).ok()) return 1;
      numbered = numbers.size();
      double t2 = cpuSeconds();
      readThrough(base + ".jdx");
      readThrough(base + ".jhr");
      double t3 = cpuSeconds();
      touch(base + ".jdx");
      double t4 = cpuSeconds();
      kavel::bench::enterArea(area, kavel::readerState);
      double t5 = cpuSeconds();
      spent[0] += t1 - t0, spent[1] += t2 - t1, spent[2] += t3 - t2, spent[3] += t5 - t4;
    }
    jam.push_back(spent[0] / kRepeat);
    fixedOnly.push_back(spent[1] / kRepeat);
    cat.push_back(spent[2] / kRepeat);
    entering.push_back(spent[3] / kRepeat);
  }
  if (kavel::msgListCount() != static_cast<int>(count)) {
    std::fprintf(stderr, "the program listed %d messages of %u (%u counted)\n", kavel::msgListCount(), count, unsigned{kavel::areaAt(area)->total});
    return 1;
  }
  // A process of its own that only enters the area: its peak memory.
  long peakKb = -1;
  {
    std::string self = fs::read_symlink("/proc/self/exe").string(), flag = "--enter-once";
    char* args[] = {self.data(), flag.data(), const_cast<char*>(base.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, args, environ) == 0) {
      int status = 0;
      rusage u{};
      if (wait4(pid, &status, 0, &u) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        peakKb = u.ru_maxrss;
    }
  }
  const double j = median(jam), f = median(fixedOnly), e = median(entering), c = median(cat);
  auto ratio = [&](double v) { return c > 0 ? v / c : 0.0; };
  std::printf("JAM area of %u messages; read of .jdx + .jhr %.4f s CPU\n", count, c);
  std::printf("  every header with its subfields (%zu): %.4f s, ratio %.2f\n", seen, j, ratio(j));
  std::printf("  the numbers only (%zu): %.4f s, ratio %.2f (goal <= 1.2)\n", numbered, f, ratio(f));
  std::printf("  entering in the program (scan, list, last-read, one message read and drawn): "
              "%.4f s, ratio %.2f (goal <= 1.2)\n", e, ratio(e));
  if (peakKb < 0) {
    std::printf("  peak RSS of entering: not measured (the child failed)\n");
  } else {
    std::printf("  peak RSS of a process that enters the area once: %ld KB (goal < 10240)\n", peakKb);
  }
  fs::remove_all(scratch);
  return 0;
}
