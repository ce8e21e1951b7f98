// KAVEL's speed and memory, each figure beside its physical reference measured in the same run
// on the same files (a bare readdir of the directories, a plain read of the same bytes), as a
// ratio. Areas are generated in a temporary directory and removed at the end.
//
//   kavel_bench [--quick] [--kavel PATH] [--keep] [--only NAME]...
//
// --quick uses small areas (a smoke run); --kavel PATH also measures start-up and peak resident
// memory of that kavel executable on a pseudo-terminal; --only runs the named figures:
// enter, read, next, scanall, startup, sysop, rss.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/commands.h"
#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "msgbase/msg_list.h"
#include "msgbase/area_scan.h"
#include "msgbase/msgfile.h"
#include "reader/navigation.h"
#include "reader/read_loop.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "app/main_sequence.h"
#include "app/wiring.h"
#include "core/area_table.h"
#include "startup/area_sources.h"
#include "platform/console.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kSysop = "Bench Sysop";

struct Options {
  bool quick = false;
  bool keep = false;
  std::string kavel;
  std::set<std::string> only;
  bool wants(const std::string& name) const { return only.empty() || only.count(name) != 0; }
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The operation and its reference run alternately, so both see the same cache and load; the
// median of each is reported.
struct Pair {
  double op = 0;
  double ref = 0;
};
Pair measure(int rounds, const std::function<void()>& op, const std::function<void()>& ref) {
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

std::string ms(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, s < 0.001 ? "%.1f us" : "%.2f ms", s < 0.001 ? s * 1e6 : s * 1e3);
  return buf;
}

void report(const std::string& what, double op, const std::string& refName, double ref,
            const std::string& goal) {
  std::printf("%-44s %10s  vs %-24s %10s  = %5.2fx%s\n", what.c_str(), ms(op).c_str(),
              refName.c_str(), ms(ref).c_str(), ref > 0 ? op / ref : 0.0,
              goal.empty() ? "" : ("   (goal " + goal + ")").c_str());
  std::fflush(stdout);
}

// ---- Generated message bases ----------------------------------------------------------------

MsgHeader benchHeader(uint32_t n, bool toSysop) {
  MsgHeader h;
  h.fromName = "Writer " + std::to_string(n % 97);
  h.toName = toSysop ? kSysop : "Reader " + std::to_string(n % 89);
  h.subject = "Subject of message " + std::to_string(n);
  h.dateText = dateText(2024, 1 + n % 12, 1 + n % 28, n % 24, n % 60, n % 60);
  h.origAddr = NetAddress{2, 280, static_cast<int16_t>(1 + n % 500), 0};
  h.destAddr = toSysop ? NetAddress{2, 280, 1, 0} : NetAddress{2, 280, 2, 0};
  h.routeTo = h.destAddr;
  h.replyTo = static_cast<uint16_t>(n > 1 ? n - 1 : 0);
  return h;
}

// A message of about 1.2 KB as a tosser leaves it: kludges, a quote, text, tear and origin.
std::string messageBytes(uint32_t n, bool toSysop) {
  std::string s(storedHeaderBytes(storeHeader(benchHeader(n, toSysop))));
  s += "\x01MSGID: 2:280/" + std::to_string(1 + n % 500) + " " + std::to_string(10000000 + n) + "\r";
  s += "\x01PID: Bench 1.0\r";
  s += "Hello Reader,\r\r";
  for (int i = 0; i < 12; ++i) {
    s += " RW> a quoted line of the message being answered, number " + std::to_string(i) + "\r";
  }
  s += "\rAnd here is the answer, which runs on for a few words more than a line holds, so "
       "that the reader has to wrap it at the seventy-seventh character.\r\r";
  s += "--- Bench\r * Origin: A bench system (2:280/1)\rSEEN-BY: 280/1 2 3\r\x01PATH: 280/1\r";
  s += '\0';
  return s;
}

void writeFile(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    std::exit(1);
  }
  ::close(fd);
}

// An area of messages 1..count, the last addressed to the sysop, with a last-read file.
void makeArea(const std::string& dir, uint32_t count, uint16_t lastRead) {
  fs::create_directories(dir);
  for (uint32_t n = 1; n <= count; ++n) {
    writeFile(dir + std::to_string(n) + ".msg", messageBytes(n, n == count));
  }
  std::string lr;
  lr += static_cast<char>(lastRead & 0xFF);
  lr += static_cast<char>(lastRead >> 8);
  writeFile(dir + "lastread", lr);
}

// The physical reference of a scan: every entry of the directory, nothing else.
size_t bareReaddir(const std::string& dir) {
  size_t n = 0;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  while (::readdir(d) != nullptr) ++n;
  ::closedir(d);
  return n;
}

size_t plainRead(const std::string& path, size_t max) {
  static std::vector<char> buf(1 << 16);
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  size_t got = 0;
  ssize_t r;
  while (got < max && (r = ::read(fd, buf.data(), std::min(buf.size(), max - got))) > 0) {
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  return got;
}

void freshState() {
  static std::string console;
  resetAllState();
  HeadlessStart();
  console.clear();
  setConsoleCapture(&console);
  config.sysopName = kSysop;
  config.systemName = "Bench System";
  config.mainAddress = NetAddress{2, 280, 1, 0};
  addOwnAddress(config.mainAddress);
}

// What entering an area costs the reader: the full scan with its list, the last-read file,
// the first message read and drawn.
void enterArea(AreaPos area) {
  msgList = MsgList{};  // coming from another area: the list held that area's messages
  ScanArea(area, true);
  uint16_t n = areaAt(area)->lastRead;
  SnapToMessage(n, true, area);
  readMessage(area, n);
  MarkRead(area, n);
  DrawHeader(currentHeader, area, n);
  int16_t top = 1;
  DrawBody(top);
  DrawCounters();
  UpdateScreen();
}

// ---- The figures ------------------------------------------------------------------------------

struct Bases {
  std::string root;
  std::vector<std::pair<uint32_t, std::string>> single;  // size -> directory
  std::vector<std::string> many;                         // the areas of ScanAllAreas
  uint32_t manyEach = 0;
};


void benchEnter(const Bases& b) {
  for (const auto& [count, dir] : b.single) {
    freshState();
    AreaPos area = addArea(dir, "Bench", kAreaNetmail);
    int rounds = count > 20000 ? 9 : 21;
    Pair p = measure(rounds, [&] { enterArea(area); }, [&] { bareReaddir(dir); });
    report("enter area of " + std::to_string(count) + " messages", p.op, "readdir", p.ref,
           "<= 1.5x");
  }
}

void benchRead(const Bases& b) {
  const std::string& dir = b.single.front().second;
  freshState();
  AreaPos area = addArea(dir, "Bench", kAreaEcho);
  ScanArea(area, true);
  const std::string file = dir + "5.msg";
  const int kEach = 2000;
  Pair p = measure(
      9,
      [&] {
        for (int i = 0; i < kEach; ++i) {
          readMessage(area, 5);
          DrawHeader(currentHeader, area, 5);
          int16_t top = 1;
          DrawBody(top);
          UpdateScreen();
        }
      },
      [&] {
        for (int i = 0; i < kEach; ++i) plainRead(file, SIZE_MAX);
      });
  report("read and draw one message", p.op / kEach, "open/read/close", p.ref / kEach, "");
}

// Right in the read loop: position, read, draw, flush. CPU time per step, from a loop run with
// many steps less one with none (the entering and quitting cancel out).
void benchNext(const Bases& b) {
  const auto& [count, dir] = b.single.back();
  const uint32_t steps = std::min<uint32_t>(count - 1, 5000);
  auto run = [&](uint32_t rights) {
    freshState();
    AreaPos area = addArea(dir, "Bench", kAreaNetmail);
    config.netmailArea = area;
    writeFile(dir + "lastread", std::string(2, '\0'));
    std::string keys;
    for (uint32_t i = 0; i < rights; ++i) keys += "<Right>";
    keys += "<Alt-X>";
    scriptText(keys);
    double c0 = cpuSeconds();
    ReadLoop(readerCommands());
    return cpuSeconds() - c0;
  };
  std::vector<double> per;
  for (int i = 0; i < 5; ++i) per.push_back((run(steps) - run(0)) / steps);
  // The reference: the same files read plainly, one after the other.
  double r0 = cpuSeconds();
  for (uint32_t n = 1; n <= steps; ++n) plainRead(dir + std::to_string(n) + ".msg", SIZE_MAX);
  double ref = (cpuSeconds() - r0) / steps;
  report("next message (Right: read, draw, flush) CPU", median(per), "open/read/close CPU", ref,
         "well under 1 ms");
}

void benchScanAll(const Bases& b) {
  freshState();
  for (const std::string& d : b.many) addArea(d, "Echo", kAreaEcho);
  Pair p = measure(
      5, [&] { ScanAllAreas(); },
      [&] {
        for (const std::string& d : b.many) bareReaddir(d);
      });
  report("ScanAllAreas, " + std::to_string(b.many.size()) + " areas of " +
             std::to_string(b.manyEach),
         p.op, "readdir of them", p.ref, "");
}

// Areas KAVEL.CFG configures: the netmail area and the first 499 echo areas.
constexpr size_t kConfiguredAreas = 500;
size_t configuredAreas(const Bases& b) { return std::min(b.many.size() + 1, kConfiguredAreas); }

std::string writeConfig(const Bases& b, const std::string& netmailDir, bool scanAreas) {
  std::string cfg = "SYSOP " + std::string(kSysop) + "\r\nSYSTEM Bench System\r\nNODE 2:280/1\r\n";
  if (scanAreas) cfg += "SCANAREAS\r\n";
  cfg += "AREA 1,M,Netmail,," + netmailDir + "\r\n";
  int number = 2;
  for (const std::string& d : b.many) {
    if (static_cast<size_t>(number) > kConfiguredAreas) break;
    cfg += "AREA " + std::to_string(number) + ",E,Echo " + std::to_string(number) + ",ECHO" +
           std::to_string(number) + "," + d + "\r\n";
    ++number;
  }
  std::string path = b.root + "KAVEL.CFG";
  writeFile(path, cfg);
  return path;
}

// In the process: configuration read, screen taken over, every area count-scanned, the
// netmail area entered and its message drawn.
void benchStartup(const Bases& b) {
  const std::string netmail = b.single.front().second;
  const std::string cfg = writeConfig(b, netmail, true);
  auto op = [&] {
    freshState();
    if (Startup({"-C" + cfg}) != 0) {
      std::fprintf(stderr, "start-up failed\n");
      std::exit(1);
    }
    ScreenTakeOver();
    if (config.scanAreas) ScanAllAreas();
    scriptText("<Alt-X>");  // after the scan, which takes any key waiting
    ReadLoop(readerCommands());
  };
  auto ref = [&] {
    plainRead(cfg, SIZE_MAX);
    bareReaddir(netmail);
    for (size_t i = 0; i + 1 < configuredAreas(b); ++i) bareReaddir(b.many[i]);
  };
  Pair p = measure(5, op, ref);
  report("start-up to first screen, " + std::to_string(configuredAreas(b)) + " areas, SCANAREAS",
         p.op, "readdir of them", p.ref, "");
}

void benchSysop(const Bases& b) {
  const auto& [count, dir] = b.single.back();
  freshState();
  AreaPos area = addArea(dir, "Bench", kAreaNetmail);
  config.netmailArea = area;
  ScanArea(area, true);
  Pair p = measure(
      5,
      [&] {
        readerState.currentArea = area;
        readerState.currentMsg = 1;
        NextToSysop();
        if (readerState.currentMsg != count) {
          std::fprintf(stderr, "Alt-F8 stopped at %u\n", readerState.currentMsg);
          std::exit(1);
        }
      },
      [&] {
        for (uint32_t n = 2; n <= count; ++n) plainRead(dir + std::to_string(n) + ".msg", 190);
      });
  report("Alt-F8 across " + std::to_string(count) + " messages", p.op,
         "open/read(190)/close", p.ref, "");
}

// build/kavel on a pseudo-terminal: time to its first drawn screen, then a few Right keys and
// Alt-X; the peak resident memory comes from wait4.
void benchRss(const Bases& b, const Options& o) {
  const auto& [count, dir] = b.single.back();
  const std::string cfg = writeConfig(b, dir, true);
  writeFile(dir + "lastread", std::string(2, '\0'));
  int master = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  auto t0 = Clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    std::string opt = "-C" + cfg;
    execl(o.kavel.c_str(), o.kavel.c_str(), opt.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) {
    std::perror("forkpty");
    return;
  }
  std::string seen;
  double firstScreen = -1;
  auto pump = [&](int waitMs) {
    pollfd p{master, POLLIN, 0};
    char buf[65536];
    while (poll(&p, 1, waitMs) > 0) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return false;
      seen.append(buf, static_cast<size_t>(n));
      if (seen.size() > (1u << 20)) seen.erase(0, seen.size() - 4096);
      waitMs = 50;
    }
    return true;
  };
  auto deadline = Clock::now() + std::chrono::seconds(300);
  while (firstScreen < 0 && Clock::now() < deadline) {
    if (!pump(100)) break;
    if (seen.find("Normal Read Mode") != std::string::npos) firstScreen = seconds(Clock::now() - t0);
  }
  for (int i = 0; i < 20; ++i) {
    (void)!write(master, "\x1bOC", 3);  // Right, as xterm sends it in keypad mode
    pump(20);
  }
  (void)!write(master, "\x1bx", 2);  // Alt-X
  pump(500);
  int status = 0;
  rusage ru{};
  for (int i = 0; i < 100 && wait4(pid, &status, WNOHANG, &ru) == 0; ++i) {
    pump(50);
  }
  if (wait4(pid, &status, WNOHANG, &ru) == 0) {
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &ru);
    std::printf("kavel did not quit on Alt-X; killed\n");
  }
  close(master);
  std::string lr;
  int lrFd = ::open((dir + "lastread").c_str(), O_RDONLY);
  char lrBytes[2] = {0, 0};
  if (lrFd >= 0) {
    if (::read(lrFd, lrBytes, 2) == 2) lr = std::to_string(static_cast<uint8_t>(lrBytes[0]) |
                                                            (static_cast<uint8_t>(lrBytes[1]) << 8));
    ::close(lrFd);
  }
  std::printf("kavel read messages 1 to %s with 20 Right keys, quit with Alt-X\n",
              lr.empty() ? "?" : lr.c_str());
  // The reference: the directories it had to list.
  auto r0 = Clock::now();
  bareReaddir(dir);
  for (size_t i = 0; i + 1 < configuredAreas(b); ++i) bareReaddir(b.many[i]);
  double ref = seconds(Clock::now() - r0);
  if (firstScreen >= 0) {
    report("kavel start-up to first screen (pty), " + std::to_string(configuredAreas(b)) + " areas",
           firstScreen, "readdir of them", ref, "");
  } else {
    std::printf("kavel never showed its first screen\n");
  }
  std::printf("%-44s %7.2f MB   (area of %u messages, %zu areas configured; goal under 8 MB)\n",
              "kavel peak resident memory", static_cast<double>(ru.ru_maxrss) / 1024.0, count,
              configuredAreas(b));
}

int run(const Options& o) {
  Bases b;
  std::string tmpl = (fs::temp_directory_path() / "kavel-bench-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  b.root = tmpl + "/";
  std::vector<uint32_t> sizes = o.quick ? std::vector<uint32_t>{200, 2000}
                                        : std::vector<uint32_t>{1000, 10000, 65535};
  const uint32_t manyAreas = o.quick ? 50 : 500;
  b.manyEach = o.quick ? 100 : 1000;
  bool needMany = o.wants("scanall") || o.wants("startup") || o.wants("rss");

  auto g0 = Clock::now();
  for (uint32_t s : sizes) {
    std::string d = b.root + "area" + std::to_string(s) + "/";
    makeArea(d, s, static_cast<uint16_t>(s / 2));
    b.single.push_back({s, d});
  }
  if (needMany) {
    for (uint32_t i = 1; i <= manyAreas; ++i) {
      std::string d = b.root + "echo" + std::to_string(i) + "/";
      makeArea(d, b.manyEach, static_cast<uint16_t>(b.manyEach / 2));
      b.many.push_back(d);
    }
  }
  std::printf("generated in %s (%.1f s)%s\n\n", b.root.c_str(), seconds(Clock::now() - g0),
              o.quick ? ", quick sizes" : "");

  if (o.wants("enter")) benchEnter(b);
  if (o.wants("read")) benchRead(b);
  if (o.wants("next")) benchNext(b);
  if (o.wants("sysop")) benchSysop(b);
  if (o.wants("scanall")) benchScanAll(b);
  if (o.wants("startup")) benchStartup(b);
  if (o.wants("rss")) {
    if (o.kavel.empty()) {
      std::printf("(peak memory of kavel: give --kavel PATH)\n");
    } else {
      benchRss(b, o);
    }
  }
  resetAllState();
  if (!o.keep) {
    std::error_code ec;
    fs::remove_all(b.root, ec);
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
    } else if (a == "--kavel" && i + 1 < argc) {
      o.kavel = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      o.only.insert(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: %s [--quick] [--kavel PATH] [--keep] [--only "
                   "enter|read|next|sysop|scanall|startup|rss]...\n",
                   argv[0]);
      return 2;
    }
  }
  return kavel::bench::run(o);
}
