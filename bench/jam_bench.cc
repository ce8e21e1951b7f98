// What entering a JAM area costs beside reading its index and header files: a base of 65 535
// messages (written by the JAM writer), opened and walked header by header (every header and
// its subfields parsed, deleted ones skipped; and for the numbers only, the fixed parts), against a read of the .jdx and the .jhr in 64 KB
// blocks (what `cat` does). CPU time (user + system), the median of the rounds; the peak
// memory of the process afterwards.
//
//   jam_bench [--quick] [--rounds N] [--dir DIR]
//
// --quick uses 6 553 messages; --rounds sets how many times each is measured (default 7);
// --dir puts the base under DIR instead of $TMPDIR or /tmp.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/jam/jam_base.h"
#include "msgbase/jam/jam_convert.h"

namespace {

namespace fs = std::filesystem;
using namespace kavel::jam;

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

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

}  // namespace

int main(int argc, char** argv) {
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
  std::vector<double> jam, fixedOnly, cat;
  size_t seen = 0;
  // Each round repeats every measurement ten times: a CPU clock ticks too coarsely for one.
  constexpr int kRepeat = 10;
  for (int r = 0; r < rounds; ++r) {
    double t0 = cpuSeconds();
    for (int k = 0; k < kRepeat; ++k) {
      Base b;
      if (!b.open(base).ok()) return 1;
      size_t listed = 0;
      b.forEach([&](uint32_t, const MessageHeader& h) {
        listed += !h.subfields.empty();
        return true;
      });
      seen = listed;
    }
    jam.push_back((cpuSeconds() - t0) / kRepeat);
    t0 = cpuSeconds();
    for (int k = 0; k < kRepeat; ++k) {
      Base numbersOnly;
      std::vector<uint32_t> numbers;
      if (!numbersOnly.open(base).ok() || !numbersOnly.numbers(numbers).ok()) return 1;
    }
    fixedOnly.push_back((cpuSeconds() - t0) / kRepeat);
    t0 = cpuSeconds();
    for (int k = 0; k < kRepeat; ++k) {
      readThrough(base + ".jdx");
      readThrough(base + ".jhr");
    }
    cat.push_back((cpuSeconds() - t0) / kRepeat);
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const double j = median(jam), f = median(fixedOnly), c = median(cat);
  std::printf("JAM enter, %u messages (%zu listed): read of .jdx + .jhr %.4f s CPU; every header "
              "with its subfields %.4f s (ratio %.2f); the numbers only %.4f s (ratio %.2f, goal "
              "<= 1.2)\n",
              count, seen, c, j, c > 0 ? j / c : 0.0, f, c > 0 ? f / c : 0.0);
  std::printf("peak RSS %ld KB (the writer's and the list's included)\n", u.ru_maxrss);
  fs::remove_all(scratch);
  return 0;
}
