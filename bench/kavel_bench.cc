// KAVEL's speed and memory, each figure beside its physical reference measured in the same run
// on the same files (a bare readdir of the directories, a plain read of the same bytes), as a
// ratio. Areas are generated in a temporary directory and removed at the end.
//
//   kavel_bench [--quick] [--kavel PATH] [--keep] [--dir DIR] [--only NAME]...
//
// --quick uses small areas (a smoke run); --kavel PATH also measures start-up, Alt-F8 and peak
// resident memory of that kavel executable on a pseudo-terminal, and kavel-nodelist beside it;
// --dir DIR generates the areas there and keeps them, so a second run starts at once; --only
// runs the named figures: enter, read, translate, next (with decoded), decoded, sysop, scanall,
// startup, nodelist, pty, rss, rss1 (the largest area alone).
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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

#include "address/nodelist.h"
#include "app/commands.h"
#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "msgbase/msg_list.h"
#include "msgbase/area_scan.h"
#include "msgbase/last_read.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"
#include "reader/navigation.h"
#include "reader/read_loop.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "app/main_sequence.h"
#include "app/wiring.h"
#include "core/area_table.h"
#include "startup/area_sources.h"
#include "translate/tlt_file.h"
#include "translate/translate.h"
#include "ui/headless.h"
#include "ui/screen.h"
#include "bench/bench_util.h"
#include "support/pty_run.h"
#include "support/test_support.h"
#include "platform/overrides.h"

// The reader's state this program drives is the test kit's readerState.

namespace kavel::bench {
namespace {

namespace fs = std::filesystem;

struct Options {
  bool quick = false;
  bool keep = false;
  std::string kavel;
  std::string dir;  // generated areas kept here between runs
  std::set<std::string> only;
  bool wants(const std::string& name) const { return only.empty() || only.count(name) != 0; }
};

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

// A message of about 1.2 KB as a tosser leaves it: kludges, a quote, text, tear and origin;
// each answers the one before it.
std::string messageBytes(uint32_t n, bool toSysop) {
  MsgHeader h = benchHeader(n, toSysop);
  h.replyTo = static_cast<uint16_t>(n > 1 ? n - 1 : 0);
  std::string s(storedHeaderBytes(storeHeader(h)));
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

// An area of messages 1..count, the last addressed to the sysop, with a last-read file.
void makeArea(const std::string& dir, uint32_t count, uint16_t lastRead) {
  fs::create_directories(dir);
  for (uint32_t n = 1; n <= count; ++n) {
    writeFile(dir + std::to_string(n) + ".msg", messageBytes(n, n == count));
  }
  writeFile(dir + "lastread", lastReadBytes(lastRead));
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


// ---- The figures ------------------------------------------------------------------------------

struct Bases {
  std::string root;
  std::vector<std::pair<uint32_t, std::string>> single;  // size -> directory
  std::vector<std::string> many;                         // the areas of ScanAllAreas
  uint32_t manyEach = 0;
};


void benchEnter(const Bases& b) {
  for (const auto& [count, dir] : b.single) {
    resetForBench();
    AreaPos area = addArea(dir, "Bench", kAreaNetmail);
    int rounds = count > 20000 ? 9 : 21;
    Pair p = measure(rounds, [&] { enterArea(area, readerState); }, [&] { bareReaddir(dir); });
    report("enter area of " + std::to_string(count) + " messages", p.op, "readdir", p.ref,
           "<= 1.1x");
  }
}

void benchRead(const Bases& b) {
  const std::string& dir = b.single.front().second;
  resetForBench();
  AreaPos area = addArea(dir, "Bench", kAreaEcho);
  ScanArea(area, true);
  const std::string file = dir + "5.msg";
  const int kEach = 2000;
  Pair p = measure(
      9,
      [&] {
        for (int i = 0; i < kEach; ++i) {
          readMessage(area, 5, readerState.shown);
          DrawHeader(readerState.shown.header, area, 5);
          int16_t top = 1;
          DrawBody(readerState, top);
          updateScreen();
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
    resetForBench();
    AreaPos area = addArea(dir, "Bench", kAreaNetmail);
    config.netmailArea = area;
    writeFile(dir + "lastread", std::string(2, '\0'));
    std::string keys;
    for (uint32_t i = 0; i < rights; ++i) keys += "<Right>";
    keys += "<Alt-X>";
    scriptText(keys);
    double c0 = cpuSeconds();
    ReadLoop(readerState, readerCommands());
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

// About 1.2 KB of text as an echo in each set carries it: CP437 with box drawing and accents,
// or UTF-8 (German, Cyrillic, CJK, an emoji) that names no set, so the reader looks for UTF-8.
std::string charsetMessageBytes(uint32_t n, bool utf8) {
  MsgHeader h = benchHeader(n, false);
  std::string s(storedHeaderBytes(storeHeader(h)));
  s += "\x01MSGID: 2:280/" + std::to_string(1 + n % 500) + " " + std::to_string(10000000 + n) + "\r";
  s += "\x01PID: Bench 1.0\r";
  for (int i = 0; i < 14; ++i) {
    if (utf8) {
      s += "Gr\xC3\xBC\xC3\x9F" "e, \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xB2\xD1\x81\xD0\xB5\xD0\xBC! "
           "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 line " +
           std::to_string(i) + " of the message\r";
    } else {
      s += "\xC9\xCD\xCD\xBB Gr\x81\xE1" "e aus K\x94ln, caf\x82 \xB3 \xB0\xB1\xB2\xDB line " +
           std::to_string(i) + " of the message, and a few words more\r";
    }
  }
  s += "--- Bench\r * Origin: A bench system (2:280/1)\rSEEN-BY: 280/1 2 3\r\x01PATH: 280/1\r";
  s += '\0';
  return s;
}

// The next message as the read loop reads and draws it, its text decoded by its set, against
// the same through the showing table as the reader showed every message before it decoded
// them (no look for UTF-8 either): CPU time per message, the two run alternately.
void benchDecodedNext(const Bases& b, const Options& o) {
  const uint32_t count = o.quick ? 300 : 3000;
  for (bool utf8 : {false, true}) {
    const std::string dir = b.root + (utf8 ? "next-utf8/" : "next-cp437/");
    if (!fs::exists(dir + "complete")) {
      fs::create_directories(dir);
      for (uint32_t n = 1; n <= count; ++n) writeFile(dir + std::to_string(n) + ".msg", charsetMessageBytes(n, utf8));
      writeFile(dir + "complete", "");
    }
    resetForBench();
    AreaPos area = addArea(dir, "Bench", kAreaEcho);
    ScanArea(area, true);
    readerState.currentArea = area;
    auto pass = [&](bool decoded) {
      const double c0 = cpuSeconds();
      for (uint32_t n = 1; n <= count; ++n) {
        readerState.currentMsg = static_cast<uint16_t>(n);
        readMessage(area, static_cast<uint16_t>(n), readerState.shown);
        MarkRead(area, static_cast<uint16_t>(n));
        const TextDecoding d = decoded ? messageDecoding(readerState.shown.text) : TextDecoding{};
        DrawHeader(readerState.shown.header, area, static_cast<uint16_t>(n), d);
        int16_t top = 1;
        DrawBody(readerState, readerState.shown.text, top, d);
        DrawCounters(readerState, d);
        updateScreen();
      }
      return (cpuSeconds() - c0) / count;
    };
    pass(true);
    pass(false);
    std::vector<double> op, ref;
    for (int i = 0; i < 9; ++i) {
      op.push_back(pass(true));
      ref.push_back(pass(false));
    }
    report(std::string("next message, ") + (utf8 ? "UTF-8" : "CP437") + " text, decoded, CPU",
           median(op), "through the table", median(ref), "<= 1.1x");
  }
}

void benchScanAll(const Bases& b) {
  resetForBench();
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

std::string writeConfig(const Bases& b, const std::string& netmailDir, bool scanAreas,
                        const std::string& nodelistDir = {}) {
  std::string cfg = "SYSOP " + std::string(kSysop) + "\r\nSYSTEM Bench System\r\nNODE 2:280/1\r\n";
  if (scanAreas) cfg += "SCANAREAS\r\n";
  if (!nodelistDir.empty()) cfg += "NODELIST " + nodelistDir + "\r\n";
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
    resetForBench();
    if (Startup({"-C" + cfg}) != 0) {
      std::fprintf(stderr, "start-up failed\n");
      std::exit(1);
    }
    ScreenTakeOver();
    if (config.scanAreas) ScanAllAreas();
    scriptText("<Alt-X>");  // after the scan, which takes any key waiting
    ReadLoop(readerState, readerCommands());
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
  resetForBench();
  AreaPos area = addArea(dir, "Bench", kAreaNetmail);
  config.netmailArea = area;
  ScanArea(area, true);
  Pair p = measure(
      5,
      [&] {
        readerState.currentArea = area;
        readerState.currentMsg = 1;
        NextToSysop(readerState);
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

// A message in Latin-1, as a European echo carries it: most lines hold accented letters.
std::string latinMessageBytes() {
  MsgHeader h = benchHeader(1, false);
  h.subject = "Caf\xE9 und Stra\xDF" "e";
  std::string s(storedHeaderBytes(storeHeader(h)));
  s += "\x01" "CHRS: LATIN-1 2\r";
  for (int i = 0; i < 40; ++i) {
    s += "Gr\xFC\xDF" "e aus K\xF6ln, \xE0 bient\xF4t \xE0 la caf\xE9t\xE9ria, se\xF1or, "
         "\xE6\xF8\xE5 " + std::to_string(i) + "\r";
  }
  s += "--- Bench\r * Origin: Ein Bench-System (2:280/1)\r";
  s += '\0';
  return s;
}

std::string directoryOfPath(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The LATIN-1 translation of the KAVEL.TLT beside kavel; without one, Latin-1 shown through a
// table made here (every character above 127 moved), which costs the same.
Translation latinTranslation(const Options& o) {
  std::string bytes;
  if (!o.kavel.empty() && readWholeFile(directoryOfPath(o.kavel) + "KAVEL.TLT", bytes)) {
    for (const Translation& t : parseTranslationFile(bytes)) {
      if (t.name == "LATIN-1") return t;
    }
  }
  Translation t = identityTranslation();
  t.name = "LATIN-1";
  for (int c = 128; c < 256; ++c) t.showing[static_cast<size_t>(c)] = static_cast<uint8_t>(c ^ 0x40);
  return t;
}

// Showing a message through a translation table against showing it through the identity: the
// same reading and drawing, only the table differs.
void benchTranslate(const Bases& b, const Options& o) {
  const std::string dir = b.root + "latin1/";
  fs::create_directories(dir);
  writeFile(dir + "1.msg", latinMessageBytes());
  resetForBench();
  AreaPos area = addArea(dir, "Latin", kAreaEcho);
  ScanArea(area, true);
  const Translation latin = latinTranslation(o);
  const Translation identity = identityTranslation();
  const int kEach = 2000;
  auto show = [&] {
    for (int i = 0; i < kEach; ++i) {
      readMessage(area, 1, readerState.shown);
      DrawHeader(readerState.shown.header, area, 1);
      int16_t top = 1;
      DrawBody(readerState, top);
      updateScreen();
    }
  };
  Pair p = measure(
      9,
      [&] {
        setCurrentTranslation(latin);
        show();
      },
      [&] {
        setCurrentTranslation(identity);
        show();
      });
  report("show a Latin-1 message through LATIN-1", p.op / kEach, "the same through identity",
         p.ref / kEach, "<= 1.1x");
}

// ---- Programs run as the user runs them ---------------------------------------------------------

// Runs argv with standard output to outPath ("" = /dev/null) and the environment plus extra;
// the CPU seconds it took (user and system), or -1 when it failed.
double runProgram(const std::vector<std::string>& argv, const std::string& outPath,
                  const std::vector<std::string>& extraEnv = {}) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envText(extraEnv);
  for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
  std::vector<char*> env;
  for (std::string& e : envText) env.push_back(e.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.empty() ? "/dev/null" : outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage ru{};
  if (rc != 0 || wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "failed: %s\n", argv[0].c_str());
    return -1;
  }
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

std::string toolPath(const Options& o, const std::string& name) {
  return o.kavel.empty() ? std::string() : directoryOfPath(o.kavel) + name;
}

// A world-sized raw nodelist and what kavel-nodelist makes of it (the session of the memory
// figure loads it).
struct NodelistFiles {
  std::string raw, compiled;  // the raw file, the directory of the compiled files
  int entries = 0;
  bool ok = false;
};

NodelistFiles makeNodelist(const Bases& b, const Options& o) {
  NodelistFiles n;
  n.entries = o.quick ? 4000 : 40000;
  const std::string dir = b.root + "nodelist/";
  fs::create_directories(dir);
  n.raw = dir + "NODELIST.001";
  n.compiled = dir + "compiled/";
  writeFile(n.raw, generateRawNodelist(n.entries));
  const std::string tool = toolPath(o, "kavel-nodelist");
  n.ok = !tool.empty() && access(tool.c_str(), X_OK) == 0 &&
         runProgram({tool, n.raw, n.compiled}, "") >= 0;
  return n;
}

// kavel-nodelist on a raw list against LC_ALL=C sort of the same file, both run as programs,
// alternately, CPU time of each: the generated list, and the same with few sysop names (197
// distinct ones, and one for all), where the user list's records tie on the name; then a node
// look-up over the compiled index as KAVEL holds it.
void benchNodelist(const Bases& b, const Options& o, const NodelistFiles& n) {
  if (!n.ok) {
    std::printf("(kavel-nodelist: give --kavel PATH with kavel-nodelist beside it)\n");
    return;
  }
  const std::string tool = toolPath(o, "kavel-nodelist");
  const std::string out = b.root + "nodelist/again/";
  const std::string sorted = b.root + "nodelist/sorted";
  struct List {
    std::string raw, what;
  };
  std::vector<List> lists{{n.raw, "generated"}};
  for (int sysops : {197, 1}) {
    const std::string raw = b.root + "nodelist/NODELIST." + std::to_string(sysops);
    writeFile(raw, generateRawNodelist(n.entries, sysops));
    lists.push_back({raw, sysops == 1 ? "one sysop name" : std::to_string(sysops) + " sysop names"});
  }
  for (const List& l : lists) {
    std::vector<double> compile, sort;
    runProgram({tool, l.raw, out}, "");  // the page cache warm for both
    runProgram({"sort", l.raw}, sorted, {"LC_ALL=C"});
    for (int i = 0; i < 11; ++i) {
      compile.push_back(runProgram({tool, l.raw, out}, ""));
      sort.push_back(runProgram({"sort", l.raw}, sorted, {"LC_ALL=C"}));
    }
    report("kavel-nodelist CPU, " + std::to_string(n.entries) + " entries, " + l.what,
           median(compile), "LC_ALL=C sort CPU", median(sort), "<= 1.5x");
  }

  resetForBench();
  config.mainAddress = NetAddress{1, 1000, 1, 0};
  config.nodelistPath = n.compiled;
  if (openNodelist() != 0 || loadNodelistIndex() != 0) {
    std::printf("the compiled nodelist does not load\n");
    return;
  }
  const std::vector<NodelistIndexEntry>& index = nodelistState.index;
  const int count = static_cast<int>(index.size());
  std::vector<NetAddress> probes;
  for (int e = count - 1; e >= 1 && probes.size() < 1000; e -= std::max(1, count / 1000)) {
    probes.push_back({zoneAtEntry(e), index[static_cast<size_t>(e)].net,
                      matchNode(index[static_cast<size_t>(e)].node), 0});
  }
  probes.push_back({9, 9, 9, 0});  // not listed
  size_t chars = 0, found = 0;
  char record[kDataRecordSize];
  Pair p = measure(
      5,
      [&] {
        for (const NetAddress& a : probes) chars += nodeText(a, false).size();
      },
      [&] {
        // The reference: the data records of the same entries read bare, one pread each.
        for (size_t i = 0; i < probes.size(); ++i) {
          const off_t at = static_cast<off_t>((count - 1 - static_cast<int>(i)) * kDataRecordSize);
          found += static_cast<size_t>(::pread(nodelistState.dataFd, record, sizeof record, at));
        }
      });
  const double each = static_cast<double>(probes.size());
  report("node look-up over " + std::to_string(count) + " entries", p.op / each,
         "pread of its data record", p.ref / each, "<= 2 us");
  closeNodelist();
  if (chars == 0 && found == 0) std::printf("(no look-up found anything)\n");
}

// build/kavel on a pseudo-terminal: the time to its first drawn screen, then `rights` Right keys
// and Alt-X; the peak resident memory comes from wait4.
struct KavelOnPty {
  double firstScreen = -1;
  double afterKeys = -1;  // from sending `keys` to the last byte of the screen showing `marker`
  double maxRssMb = 0;
  std::string lastRead;
};

KavelOnPty runKavelOnPty(const Options& o, const std::string& cfg, const std::string& netmailDir,
                     int rights, const std::string& keys = {}, const std::string& marker = {}) {
  KavelOnPty result;
  std::string keptLastRead;
  readWholeFile(netmailDir + "lastread", keptLastRead);
  writeFile(netmailDir + "lastread", std::string(2, '\0'));
  const std::string opt = "-C" + cfg;
  auto t0 = Clock::now();
  testing::PtyRun child = testing::startInPty(80, 25, [&](int) {
    execl(o.kavel.c_str(), o.kavel.c_str(), opt.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  });
  if (child.pid < 0) {
    std::perror("forkpty");
    return result;
  }
  const pid_t pid = child.pid;
  const int master = child.master;
  std::string seen;
  // Reads what the terminal gets until it has been quiet for quietMs; the time of the last
  // byte is kept, so the quiet wait itself is never counted.
  Clock::time_point lastByte = t0;
  auto pump = [&](int waitMs, int quietMs) {
    pollfd p{master, POLLIN, 0};
    char buf[65536];
    while (poll(&p, 1, waitMs) > 0) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return false;
      lastByte = Clock::now();
      seen.append(buf, static_cast<size_t>(n));
      if (seen.size() > (1u << 20)) seen.erase(0, seen.size() - 4096);
      waitMs = quietMs;
    }
    return true;
  };
  auto deadline = Clock::now() + std::chrono::seconds(300);
  while (result.firstScreen < 0 && Clock::now() < deadline) {
    if (!pump(100, 2)) break;
    // The status bar is drawn with the rest of the first screen, in one update.
    if (seen.find("Normal Read Mode") != std::string::npos) {
      result.firstScreen = seconds(lastByte - t0);
    }
  }
  if (!keys.empty() && result.firstScreen >= 0) {
    seen.clear();
    auto k0 = Clock::now();
    (void)!write(master, keys.data(), keys.size());
    const auto keysDeadline = k0 + std::chrono::seconds(60);
    while (result.afterKeys < 0 && Clock::now() < keysDeadline) {
      if (!pump(100, 2)) break;
      if (seen.find(marker) != std::string::npos) result.afterKeys = seconds(lastByte - k0);
    }
    (void)!write(master, "\x1b", 1);  // Esc: whatever the keys opened closes
    pump(200, 100);
  }
  for (int i = 0; i < rights; ++i) {
    (void)!write(master, "\x1bOC", 3);  // Right, as xterm sends it in keypad mode
    pump(20, 20);
  }
  (void)!write(master, "\x1bx", 2);  // Alt-X
  pump(500, 50);
  int status = 0;
  rusage ru{};
  for (int i = 0; i < 100 && wait4(pid, &status, WNOHANG, &ru) == 0; ++i) {
    // An Alt-X that arrived in two reads is an Esc and an x: once more.
    if (i == 20) (void)!write(master, "\x1bx", 2);
    pump(50, 50);
  }
  if (wait4(pid, &status, WNOHANG, &ru) == 0) {
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &ru);
    std::printf("kavel did not quit on Alt-X; killed\n");
  }
  close(master);
  close(child.results);
  result.maxRssMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  int lrFd = ::open((netmailDir + "lastread").c_str(), O_RDONLY);
  char lrBytes[2] = {0, 0};
  if (lrFd >= 0) {
    if (::read(lrFd, lrBytes, 2) == 2) {
      result.lastRead = std::to_string(static_cast<uint8_t>(lrBytes[0]) |
                                       (static_cast<uint8_t>(lrBytes[1]) << 8));
    }
    ::close(lrFd);
  }
  writeFile(netmailDir + "lastread", keptLastRead);  // the other figures enter where they did
  return result;
}

// Start-up to the first screen with every configured area scanned (SCANAREAS), the largest
// area as netmail, against a bare readdir of the same directories right after each run.
void benchPty(const Bases& b, const Options& o) {
  const auto& dir = b.single.back().second;
  const std::string cfg = writeConfig(b, dir, true);
  std::vector<double> op, ref;
  // Nine of each, alternately: a start-up takes a fifth of a second, and other work on the
  // machine moves single runs by tens of milliseconds.
  for (int i = 0; i < 9; ++i) {
    KavelOnPty r = runKavelOnPty(o, cfg, dir, 0);
    if (r.firstScreen < 0) {
      std::printf("kavel never showed its first screen\n");
      return;
    }
    op.push_back(r.firstScreen);
    auto r0 = Clock::now();
    bareReaddir(dir);
    for (size_t k = 0; k + 1 < configuredAreas(b); ++k) bareReaddir(b.many[k]);
    ref.push_back(seconds(Clock::now() - r0));
  }
  report("kavel start-up to first screen (pty), " + std::to_string(configuredAreas(b)) + " areas",
         median(op), "readdir of them", median(ref), "<= 1.3x");
}

// Alt-F8 in kavel on a terminal: from message 1 of the largest area to its last message, the
// only one to the sysop, with the progress box on the terminal as it goes; against the same
// headers read by a bare open/read(190)/close loop. F1 is typed with Alt-F8 and runs when the
// message is on the screen: its menu is what marks the end (a terminal is sent only the cells
// that change, so the message's own texts may never arrive whole).
void benchPtySysop(const Bases& b, const Options& o) {
  const auto& [count, dir] = b.single.back();
  const std::string cfg = writeConfig(b, dir, false);
  std::vector<double> op, ref;
  for (int i = 0; i < 5; ++i) {
    // Alt-F8 and F1 as xterm sends them.
    KavelOnPty r = runKavelOnPty(o, cfg, dir, 0, "\x1b[19;3~\x1bOP", "Available Commands");
    if (r.afterKeys < 0 || r.lastRead != std::to_string(count)) {
      std::printf("kavel did not reach message %u with Alt-F8 (left at %s)\n", count,
                  r.lastRead.c_str());
      return;
    }
    op.push_back(r.afterKeys);
    auto r0 = Clock::now();
    for (uint32_t n = 2; n <= count; ++n) plainRead(dir + std::to_string(n) + ".msg", 190);
    ref.push_back(seconds(Clock::now() - r0));
  }
  report("kavel Alt-F8 across " + std::to_string(count) + " messages (pty)", median(op),
         "open/read(190)/close", median(ref), "<= 1.2x");
}

// The peak resident memory of a session: a world-sized nodelist loaded, the area of 65 535
// messages open and read for a few messages, every configured area scanned.
void benchRss(const Bases& b, const Options& o, const NodelistFiles& n) {
  const auto& [count, dir] = b.single.back();
  const std::string cfg = writeConfig(b, dir, true, n.ok ? n.compiled : std::string());
  KavelOnPty r = runKavelOnPty(o, cfg, dir, 20);
  std::printf("kavel read messages 1 to %s with 20 Right keys, quit with Alt-X\n",
              r.lastRead.empty() ? "?" : r.lastRead.c_str());
  std::printf("%-44s %7.2f MB   (area of %u messages, %zu areas, %s; goal under 10 MB)\n",
              "kavel peak resident memory", r.maxRssMb, count, configuredAreas(b),
              n.ok ? (std::to_string(n.entries) + "-entry nodelist").c_str() : "no nodelist");
}

// The peak resident memory of kavel with the area of 65 535 messages (the largest generated)
// as its only area: entered, its list built, 20 messages read and drawn.
void benchRssLargestArea(const Bases& b, const Options& o) {
  const auto& [count, dir] = b.single.back();
  Bases alone;
  alone.root = b.root;
  const std::string cfg = writeConfig(alone, dir, false);
  KavelOnPty r = runKavelOnPty(o, cfg, dir, 20);
  std::printf("%-44s %7.2f MB   (area of %u messages alone, read to %s; goal under 10 MB)\n",
              "kavel peak resident memory, one area", r.maxRssMb, count,
              r.lastRead.empty() ? "?" : r.lastRead.c_str());
}

int run(const Options& o) {
  Bases b;
  if (o.dir.empty()) {
    b.root = makeScratchDir("kavel-bench-");
    if (b.root.empty()) {
      std::perror("mkdtemp");
      return 1;
    }
  } else {
    b.root = (fs::absolute(o.dir) / (o.quick ? "quick" : "full")).string() + "/";
    fs::create_directories(b.root);
  }
  std::vector<uint32_t> sizes = o.quick ? std::vector<uint32_t>{200, 2000}
                                        : std::vector<uint32_t>{1000, 10000, 65535};
  const uint32_t manyAreas = o.quick ? 50 : 500;
  b.manyEach = o.quick ? 100 : 1000;
  bool needMany = o.wants("scanall") || o.wants("startup") || o.wants("pty") || o.wants("rss");

  // A kept directory is generated once: the stamp says it is complete.
  const std::string stamp = b.root + "complete";
  const bool generated = !o.dir.empty() && fs::exists(stamp);
  auto g0 = Clock::now();
  for (uint32_t s : sizes) {
    std::string d = b.root + "area" + std::to_string(s) + "/";
    if (!generated) makeArea(d, s, static_cast<uint16_t>(s / 2));
    b.single.push_back({s, d});
  }
  for (uint32_t i = 1; i <= manyAreas && (needMany || generated); ++i) {
    std::string d = b.root + "echo" + std::to_string(i) + "/";
    if (!generated) makeArea(d, b.manyEach, static_cast<uint16_t>(b.manyEach / 2));
    b.many.push_back(d);
  }
  if (!o.dir.empty() && !generated && needMany) writeFile(stamp, "");
  std::printf("%s %s (%.1f s)%s\n\n", generated ? "using" : "generated in", b.root.c_str(),
              seconds(Clock::now() - g0), o.quick ? ", quick sizes" : "");

  NodelistFiles nodelist;
  if (o.wants("nodelist") || o.wants("rss")) nodelist = makeNodelist(b, o);
  // The generated files written out first: a figure that flushes its own files to disk
  // (kavel-nodelist) must not wait behind gigabytes of them.
  ::sync();

  if (o.wants("enter")) benchEnter(b);
  if (o.wants("read")) benchRead(b);
  if (o.wants("translate")) benchTranslate(b, o);
  if (o.wants("next")) benchNext(b);
  if (o.wants("next") || o.wants("decoded")) benchDecodedNext(b, o);
  if (o.wants("sysop")) benchSysop(b);
  if (o.wants("scanall")) benchScanAll(b);
  if (o.wants("startup")) benchStartup(b);
  if (o.wants("nodelist")) benchNodelist(b, o, nodelist);
  if (o.wants("rss1") && !o.kavel.empty()) benchRssLargestArea(b, o);
  if (o.wants("pty") || o.wants("rss") || (o.wants("sysop") && !o.kavel.empty())) {
    if (o.kavel.empty()) {
      std::printf("(start-up and peak memory of kavel: give --kavel PATH)\n");
    } else {
      if (o.wants("pty")) benchPty(b, o);
      if (o.wants("pty") || o.wants("sysop")) benchPtySysop(b, o);
      if (o.wants("rss")) benchRss(b, o, nodelist);
    }
  }
  resetAllState();
  if (!o.keep && o.dir.empty()) {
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
    } else if (a == "--dir" && i + 1 < argc) {
      o.dir = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--quick] [--kavel PATH] [--keep] [--dir DIR] [--only "
                   "enter|read|translate|next|decoded|sysop|scanall|startup|nodelist|pty|rss|rss1]...\n",
                   argv[0]);
      return 2;
    }
  }
  return kavel::bench::run(o);
}
