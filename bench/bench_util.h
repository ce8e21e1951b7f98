// What the measurements share: wall and CPU time, medians, an operation timed beside its
// reference, scratch directories, a generated world-sized nodelist, and the program reset for a
// measurement. Every benchmark of bench/ and kavel-nodelist-bench include it.
#pragma once

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/wiring.h"
#include "core/area_table.h"
#include "core/config.h"
#include "core/header.h"
#include "msgbase/message_base.h"
#include "msgbase/msg_list.h"
#include "platform/overrides.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The CPU time of this process so far.
inline double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The middle value (the upper one of an even count); 0 for none.
inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// An operation and its reference run alternately, so both see the same cache and load; the
// median of each (wall time).
struct Pair {
  double op = 0;
  double ref = 0;
};
inline Pair measure(int rounds, const std::function<void()>& op, const std::function<void()>& ref) {
  std::vector<double> a, b;
  op();  // warm the page cache and the allocator
  ref();
  for (int i = 0; i < rounds; ++i) {
    auto t0 = Clock::now();
    op();
    auto t1 = Clock::now();
    ref();
    auto t2 = Clock::now();
    a.push_back(seconds(t1 - t0));
    b.push_back(seconds(t2 - t1));
  }
  return {median(a), median(b)};
}

// Writes a generated file; a measurement without its files cannot go on, so a failure ends it.
inline void writeFile(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    std::exit(1);
  }
  ::close(fd);
}

// A new directory "<prefix>XXXXXX" of its own under parent (the system's temporary directory
// when empty), with its trailing '/'; empty when none could be made (errno tells why).
inline std::string makeScratchDir(const std::string& prefix, const std::string& parent = "") {
  const std::filesystem::path base =
      parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
  std::string pattern = (base / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return "";
  return pattern + "/";
}

constexpr const char* kSysop = "Bench Sysop";

// The header of generated message n, from one of 97 writers to one of 89 readers, or to the
// sysop at 2:280/1.
inline MsgHeader benchHeader(uint32_t n, bool toSysop = false) {
  MsgHeader h;
  h.fromName = "Writer " + std::to_string(n % 97);
  h.toName = toSysop ? kSysop : "Reader " + std::to_string(n % 89);
  h.subject = "Subject of message " + std::to_string(n);
  h.dateText = dateText(2024, 1 + n % 12, 1 + n % 28, n % 24, n % 60, n % 60);
  h.origAddr = NetAddress{2, 280, static_cast<int16_t>(1 + n % 500), 0};
  h.destAddr = toSysop ? NetAddress{2, 280, 1, 0} : NetAddress{2, 280, 2, 0};
  h.routeTo = h.destAddr;
  return h;
}

// The program as a fresh process has it, on the headless screen, its console lines kept from
// the figures, with a sysop kSysop of "Bench System" at 2:280/1.
inline void resetForBench() {
  static std::string console;
  resetAllState();
  headlessStart();
  console.clear();
  platformOverrides.consoleCapture = &console;
  config.sysopName = kSysop;
  config.systemName = "Bench System";
  config.mainAddress = NetAddress{2, 280, 1, 0};
  addOwnAddress(config.mainAddress);
}

// What entering an area costs the reader, whatever its format: the scan with its list, the
// last-read pointer, the message there read, marked and drawn.
inline void enterArea(AreaPos area, ReaderState& reader) {
  msgList = MsgList{};  // coming from another area: the list held that area's messages
  const MessageBase& base = messageBase(area);
  base.scan(area, true);
  uint16_t n = areaAt(area)->lastRead;
  SnapToMessage(n, true, area);
  base.read(area, n, reader.shown);
  MarkRead(area, n);
  DrawHeader(reader.shown.header, area, n);
  int16_t top = 1;
  DrawBody(reader, top);
  DrawCounters(reader);
  updateScreen();
}

// A raw nodelist shaped like the world's: zones of 40 regions of 8 nets of 10 to 49 nodes, a
// hub every 25 nodes, the odd Pvt, Hold and Down entry, lines of the usual length with flags,
// CR LF, a ^Z at the end. The same seed gives the same list. With sysops above 0 the sysop
// names repeat: that many distinct ones, in turn (1: one name for all), as a list of systems
// run by few people has them; with 0 every entry has a name of its own.
inline std::string generateRawNodelist(int entries, int sysops = 0) {
  std::string t = ";A Generated nodelist for the KAVEL benchmarks\r\n";
  const char* kw[] = {"", "", "", "", "", "", "", "Pvt", "Hold", "Down"};
  int made = 0, zone = 0, region = 0;
  unsigned seed = 12345;
  auto rnd = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  auto sysopName = [&](int entry) {
    const unsigned own = rnd();  // drawn for every entry: the rest of the list stays the same
    if (sysops <= 0) return "Firstname_Lastname" + std::to_string(own);
    const int k = entry % sysops;
    return "Firstname" + std::to_string(k * 7 % 13) + "_Lastname" + std::to_string(k);
  };
  while (made < entries) {
    ++zone;
    t += "Zone," + std::to_string(zone) + ",Zone_" + std::to_string(zone) +
         "_Coordinator,Somewhere,Zone_Coord,1-555-0000,33600,CM,XA,IBN\r\n";
    ++made;
    for (int r = 0; r < 40 && made < entries; ++r) {
      ++region;
      t += "Region," + std::to_string(10 * zone + r + 1) + ",Region_" + std::to_string(region) +
           ",A_Country,Region_Coord,1-555-1000,33600,CM,IBN\r\n";
      ++made;
      for (int n = 0; n < 8 && made < entries; ++n) {
        const int net = 100 * zone + 20 * r + n + 1000;
        t += "Host," + std::to_string(net) + ",Net_" + std::to_string(net) +
             "_Coordinator,A_City,Net_Host,1-555-2000,33600,CM,XA,IBN,ITN\r\n";
        ++made;
        const int nodes = 10 + static_cast<int>(rnd() % 40);
        for (int f = 1; f <= nodes && made < entries; ++f) {
          std::string k = f % 25 == 1 ? "Hub" : kw[rnd() % 10];
          t += k + "," + std::to_string(f) + ",Some_Bulletin_Board_" + std::to_string(made) +
               ",A_Town_Nearby," + sysopName(made) + ",1-555-" +
               std::to_string(1000 + rnd() % 9000) + ",33600,CM,XA,V34,IBN,INA:bbs" +
               std::to_string(made) + ".example.org\r\n";
          ++made;
        }
      }
    }
  }
  return t + "\x1A";
}

}  // namespace kavel::bench
