// Export and search figures, each beside its physical reference measured in the same run on
// the same files: Alt-F9 over an area against LC_ALL=C grep -rFil over its directory, and over
// a JAM base of the same messages against LC_ALL=C grep -Fic over its .jhr and .jdt; the
// export of 1 000 marked messages into one file against cat of the same files into one file
// (CPU time of each), once from an echo area and once from netmail with a 40 000-entry nodelist
// (every From and To line names its system), and with the UTF-8 choice from the echo area and
// from one of CP866 Russian text;
// and the peak resident memory of a process that exports every message of the area (65 535)
// into one file, beside its peak before the export.
// The areas are generated in a temporary directory and removed at the end.
//
//   output_bench [--quick] [--keep] [--count N] [--only search|export|rss]
//
// --quick uses 2 000 messages for the search and the memory figure (a smoke run); --count sets
// that number (default 65 535); --keep leaves the generated files and names them.
#include <fcntl.h>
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
#include <string>
#include <vector>

#include "address/nodelist.h"
#include "app/wiring.h"
#include "bench/bench_util.h"
#include "core/area_table.h"
#include "core/config.h"
#include "core/header.h"
#include "msgbase/area_scan.h"
#include "msgbase/jam/jam_base.h"
#include "msgbase/message_base.h"
#include "msgbase/msg_list.h"
#include "msgbase/msgfile.h"
#include "output/export_commands.h"
#include "output/export_options.h"
#include "output/string_search.h"
#include "platform/overrides.h"
#include "reader/reader_state.h"
#include "startup/area_sources.h"
#include "translate/charsets.h"
#include "translate/utf8.h"
#include "tools/nodelist/nodelist_compiler.h"
#include "ui/headless.h"

namespace kavel {
// The reader's state this program drives.
ReaderState readerState;
}  // namespace kavel

namespace kavel::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNeedle = "Needle Of The Bench";

double rusageSeconds(const rusage& ru) {
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

struct Child {
  double cpu = 0;       // user + system seconds
  std::string out;      // what it wrote to standard output, when asked
};

// Runs argv (no shell) with standard output to outPath, or taken in when outPath is empty.
// An exit code up to highestOk counts as success (grep gives 1 when nothing matched).
Child runChild(const std::vector<std::string>& argv, const std::string& outPath, int highestOk = 0) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outPath.empty()) {
    if (::pipe(pipeFds) != 0) std::exit(1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "cannot run %s\n", args[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  Child c;
  if (pipeFds[1] >= 0) {
    ::close(pipeFds[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) c.out.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
  }
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > highestOk) {
    std::fprintf(stderr, "%s failed\n", args[0]);
    std::exit(1);
  }
  c.cpu = rusageSeconds(ru);
  return c;
}

// The CPU time of the operation (this process) and of its reference (a program run), run
// alternately so both see the same cache; the medians.
Pair measureCpu(int rounds, const std::function<void()>& op, const std::function<double()>& ref) {
  std::vector<double> a, b;
  op();
  ref();
  for (int i = 0; i < rounds; ++i) {
    const double c0 = cpuSeconds();
    op();
    a.push_back(cpuSeconds() - c0);
    b.push_back(ref());
  }
  return {median(a), median(b)};
}

void report(const std::string& what, double op, const std::string& refName, double ref,
            const std::string& goal) {
  std::printf("%-40s %9.2f ms  vs %-28s %9.2f ms  = %5.2fx   (goal %s)\n", what.c_str(), op * 1e3,
              refName.c_str(), ref * 1e3, ref > 0 ? op / ref : 0.0, goal.c_str());
  std::fflush(stdout);
}

// A message of about 1.2 KB as a tosser leaves it; every hundredth holds the needle near
// its end, so both searches read nearly every byte.
std::string messageBytes(uint32_t n) {
  std::string s(storedHeaderBytes(storeHeader(benchHeader(n))));
  s += "\x01MSGID: 2:280/" + std::to_string(1 + n % 500) + " " + std::to_string(10000000 + n) + "\r";
  s += "\x01PID: Bench 1.0\rHello Reader,\r\r";
  for (int i = 0; i < 12; ++i) {
    s += " RW> a quoted line of the message being answered, number " + std::to_string(i) + "\r";
  }
  s += "\rAnd here is the answer, which runs on for a few words more than a line holds.\r";
  if (n % 100 == 0) s += std::string("It mentions the ") + kNeedle + " here.\r";
  s += "--- Bench\r * Origin: A bench system (2:280/1)\rSEEN-BY: 280/1 2 3\r\x01PATH: 280/1\r";
  s += '\0';
  return s;
}

// The same message in Russian, in CP866 with its CHRS line: every line but the kludges and the
// tear line decodes character by character on the way to UTF-8.
std::string cp866MessageBytes(uint32_t n) {
  const Charset cp866 = *charsetByName("CP866");
  auto ru = [&](std::string_view utf8) { return encodeText(decodeUtf8(utf8), cp866).bytes; };
  std::string s(storedHeaderBytes(storeHeader(benchHeader(n))));
  s += "\x01MSGID: 2:5020/" + std::to_string(1 + n % 500) + " " + std::to_string(10000000 + n) + "\r";
  s += "\x01" "CHRS: CP866 2\r" + ru("Здравствуй, читатель,") + "\r\r";
  for (int i = 0; i < 12; ++i) {
    s += ru(" СИ> строка цитаты из письма, на которое отвечают, номер ") +
         std::to_string(i) + "\r";
  }
  s += "--- Bench\r * Origin: A bench system (2:5020/1)\rSEEN-BY: 5020/1 2 3\r\x01PATH: 5020/1\r";
  s += '\0';
  return s;
}

void makeArea(const std::string& dir, uint32_t count) {
  fs::create_directories(dir);
  for (uint32_t n = 1; n <= count; ++n) writeFile(dir + std::to_string(n) + ".msg", messageBytes(n));
}

AreaPos freshArea(const std::string& dir, AreaKind kind = kAreaEcho) {
  resetForBench();
  AreaPos area = addArea(dir, "Bench", kind);
  ScanArea(area, true);
  readerState.currentArea = area;
  readerState.currentMsg = 1;
  return area;
}

// The text of a message as messageBytes has it, without the header and the kludge lines a
// JAM base keeps in subfields.
std::string jamText(uint32_t n) {
  std::string s = "Hello Reader,\r\r";
  for (int i = 0; i < 12; ++i) {
    s += " RW> a quoted line of the message being answered, number " + std::to_string(i) + "\r";
  }
  s += "\rAnd here is the answer, which runs on for a few words more than a line holds.\r";
  if (n % 100 == 0) s += std::string("It mentions the ") + kNeedle + " here.\r";
  s += "--- Bench\r * Origin: A bench system (2:280/1)\r";
  return s;
}

// The same messages in a JAM base at `base`, as a tosser leaves them.
void makeJamBase(const std::string& base, uint32_t count) {
  if (!jam::createBase(base, 1, 1798775009u).ok()) std::exit(1);
  jam::Writer w;
  if (!w.open(base).ok()) std::exit(1);
  for (uint32_t n = 1; n <= count; ++n) {
    const MsgHeader b = benchHeader(n);
    jam::MessageHeader h;
    h.add(jam::kSenderName, b.fromName);
    h.add(jam::kReceiverName, b.toName);
    h.add(jam::kSubject, b.subject);
    h.add(jam::kOAddress, "2:280/" + std::to_string(1 + n % 500));
    h.add(jam::kMsgId, "2:280/" + std::to_string(1 + n % 500) + " " + std::to_string(10000000 + n));
    h.add(jam::kPid, "Bench 1.0");
    h.add(jam::kSeenBy2D, "280/1 2 3");
    h.add(jam::kPath2D, "280/1");
    h.dateWritten = 1798775009u + n;
    h.attribute = jam::kMsgTypeEcho | jam::kMsgSent;
    if (!w.append(h, jamText(n)).ok()) std::exit(1);
  }
}

// One search as Alt-F9 does it, the marks of the last one cleared first; the number marked.
size_t searchOnce(AreaPos area, const std::string& typed, bool mustFind) {
  for (MsgEntry& e : msgList.entries) e.markedFlag = false;
  areaAt(area)->marked = 0;
  scriptText(typed + "<Enter>");
  uint16_t n = 0;
  if (!stringSearch(area, n) && mustFind) {
    std::fprintf(stderr, "the search found nothing\n");
    std::exit(1);
  }
  return areaAt(area)->marked;
}

// The texts sought: the one the goals are measured with; an ASCII one with an i and an s
// (letters that characters beyond ASCII fold into, so a message with such bytes is also
// searched in its set); a Cyrillic one (every message in its set; no goal).
struct Sought {
  std::string text;
  const char* what;
  const char* goal;
};
const Sought kSought[] = {
    {kNeedle, "", "<= 1.0x"},
    {std::string("mentions the ") + kNeedle, ", with i and s", "<= 1.0x"},
    {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", ", Cyrillic", "none"},
};

// CPU time of Alt-F9 against grep (run without a shell), over *.MSG files and over a JAM base.
void benchSearch(const std::string& dir, const std::string& jamBase, uint32_t count) {
  const int rounds = count > 10000 ? 7 : 15;
  ::setenv("LC_ALL", "C", 1);  // for the grep runs
  auto row = [&](AreaPos area, const std::string& kind, std::vector<std::string> grep,
                 const std::string& grepName) {
    for (const Sought& s : kSought) {
      size_t found = 0;
      grep[2] = s.text;
      auto p = measureCpu(rounds, [&] { found = searchOnce(area, s.text, s.goal[0] == '<'); },
                          [&] { return runChild(grep, "/dev/null", 1).cpu; });
      report("Alt-F9 over " + std::to_string(count) + " " + kind + s.what + " (" +
                 std::to_string(found) + " hits)",
             p.op, grepName, p.ref, s.goal);
    }
  };
  {
    AreaPos area = freshArea(dir);
    row(area, "*.MSG", {"grep", "-rFil", "", dir}, "LC_ALL=C grep -rFil");
  }
  {
    resetForBench();
    AreaPos area = addArea(jamBase, "Bench JAM", kAreaEcho);
    areaAt(area)->path = jamBase;
    areaAt(area)->format = BaseFormat::jam;
    messageBase(area).scan(area, true);
    readerState.currentArea = area;
    readerState.currentMsg = 1;
    row(area, "JAM", {"grep", "-Fic", "", jamBase + ".jhr", jamBase + ".jdt"},
        "LC_ALL=C grep -Fic .jhr .jdt");
  }
}

// Netmail between systems of the generated nodelist (each address is looked up for the From
// and To lines), the same text as the echo messages.
std::string netmailBytes(uint32_t n, const std::vector<NodelistIndexEntry>& index) {
  std::string s = messageBytes(n);
  MsgHeader h = loadHeader([&] {
    StoredMsgHeader st;
    std::memcpy(st.bytes.data(), s.data(), kStoredHeaderSize);
    return st;
  }());
  auto listed = [&](size_t at) {
    const NodelistIndexEntry& e = index[1 + at % (index.size() - 1)];
    return NetAddress{0, e.net, matchNode(e.node), 0};
  };
  h.origAddr = listed(n * 7919u);
  h.destAddr = listed(n * 104729u + 17);
  h.routeTo = h.destAddr;
  return std::string(storedHeaderBytes(storeHeader(h))) + s.substr(kStoredHeaderSize);
}

// The 40 000-entry nodelist of the other figures, compiled in memory and held as KAVEL holds it.
void loadBenchNodelist(int entries) {
  NodelistCompileResult r = compileNodelist(generateRawNodelist(entries), "NODELIST.001", "", "", {});
  useNodelistBytes(r.index, r.data);
}

void benchExport(const std::string& dir, const std::string& outDir, AreaKind kind,
                 const std::string& what, const ExportOptions& options = {}) {
  AreaPos area = freshArea(dir, kind);
  if (kind == kAreaNetmail) loadBenchNodelist(40000);
  const uint32_t kMarked = 1000;
  for (size_t i = 1; i < msgList.entries.size() && i <= kMarked; ++i) {
    msgList.entries[i].markedFlag = true;
    ++areaAt(area)->marked;
  }
  std::vector<std::string> cat{"cat"};
  for (uint32_t n = 1; n <= kMarked; ++n) cat.push_back(dir + std::to_string(n) + ".msg");
  const std::string out = outDir + "export.txt";
  exportOptions = options;
  auto p = measureCpu(
      15,
      [&] {
        if (writeMarkedMessages(readerState, out, false) != 0) {
          std::fprintf(stderr, "the export failed\n");
          std::exit(1);
        }
      },
      [&] { return runChild(cat, outDir + "cat.txt").cpu; });
  report("export of 1000 marked " + what + " CPU", p.op, "cat of the files into one CPU",
         p.ref, "<= 2.0x");
  std::printf("  (export file %ju bytes, cat file %ju bytes)\n",
              static_cast<uintmax_t>(fs::file_size(out)),
              static_cast<uintmax_t>(fs::file_size(outDir + "cat.txt")));
  resetNodelistState();
}

// The peak resident memory of this process so far (VmHWM), in MB. Counted for this program
// alone: the figure wait4 gives a spawned child also holds what its parent had resident when
// it was spawned.
double peakRssMb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
  }
  std::fclose(f);
  return kb / 1024.0;
}

// In the process run for the memory figure: the area entered, then every message of it marked
// and exported into one file; prints the peak memory before and after the export and the bytes
// written.
int exportAll(const std::string& dir, const std::string& out) {
  AreaPos area = freshArea(dir, kAreaEcho);
  for (size_t i = 1; i < msgList.entries.size(); ++i) {
    msgList.entries[i].markedFlag = true;
    ++areaAt(area)->marked;
  }
  exportOptions = ExportOptions{};
  const double before = peakRssMb();
  if (writeMarkedMessages(readerState, out, false) != 0) return 1;
  std::printf("%.2f %.2f %ju\n", before, peakRssMb(), static_cast<uintmax_t>(fs::file_size(out)));
  return 0;
}

// The peak resident memory of a process that exports the whole area, beside its peak before
// the export (the area entered, its message list held).
void benchExportRss(const std::string& self, const std::string& dir, const std::string& outDir,
                    uint32_t count) {
  Child c = runChild({self, "--export-all", dir, outDir + "all.txt"}, "");
  double before = 0, after = 0;
  uintmax_t bytes = 0;
  if (std::sscanf(c.out.c_str(), "%lf %lf %ju", &before, &after, &bytes) != 3) {
    std::fprintf(stderr, "the export process said: %s\n", c.out.c_str());
    std::exit(1);
  }
  std::printf("%-40s %9.2f MB  vs %-28s %9.2f MB           (goal under 10 MB)\n",
              ("export of all " + std::to_string(count) + " marked, peak RSS").c_str(), after,
              "the area entered, peak RSS", before);
  std::printf("  (export file %ju bytes, %.2f s CPU)\n", bytes, c.cpu);
  std::fflush(stdout);
}

}  // namespace
}  // namespace kavel::bench

int main(int argc, char** argv) {
  using namespace kavel::bench;
  if (argc == 4 && std::string(argv[1]) == "--export-all") return exportAll(argv[2], argv[3]);
  uint32_t count = 65535;
  bool keep = false;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick") {
      count = 2000;
    } else if (a == "--keep") {
      keep = true;
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (a == "--count" && i + 1 < argc) {
      count = static_cast<uint32_t>(std::max(1000, std::min(65535, std::atoi(argv[++i]))));
    } else {
      std::fprintf(a == "--help" ? stdout : stderr,
                   "usage: output_bench [--quick] [--keep] [--count N] [--only search|export|rss]\n"
                   "Alt-F9 over an area of N messages (default 65535) against LC_ALL=C grep -rFil,\n"
                   "the export of 1000 marked messages (echo, and netmail with a 40000-entry\n"
                   "nodelist) against cat, and the peak memory of exporting all N, in $TMPDIR or /tmp.\n");
      return a == "--help" ? 0 : 2;
    }
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/kavel-output-bench-" +
                     std::to_string(::getpid()) + "/";
  const std::string area = root + "area/";
  const std::string netmail = root + "netmail/";
  std::printf("generating %u messages in %s\n", count, area.c_str());
  std::fflush(stdout);
  makeArea(area, count);
  fs::create_directories(root + "out/");
  if (only.empty() || only == "search") {
    std::printf("generating a JAM base of %u messages\n", count);
    std::fflush(stdout);
    makeJamBase(root + "jam", count);
    benchSearch(area, root + "jam", count);
  }
  if (only.empty() || only == "export") {
    benchExport(area, root + "out/", kavel::kAreaEcho, "echomail");
    // The UTF-8 choice decodes every line and name by the message's set on the way.
    kavel::ExportOptions utf8;
    utf8.utf8Text = true;
    benchExport(area, root + "out/", kavel::kAreaEcho, "echomail, UTF-8", utf8);
    const std::string russian = root + "russian/";
    fs::create_directories(russian);
    for (uint32_t n = 1; n <= 1000; ++n) writeFile(russian + std::to_string(n) + ".msg", cp866MessageBytes(n));
    benchExport(russian, root + "out/", kavel::kAreaEcho, "CP866 echomail, UTF-8", utf8);
    {
      loadBenchNodelist(40000);
      const std::vector<kavel::NodelistIndexEntry> index = kavel::nodelistState.index;
      kavel::resetNodelistState();
      fs::create_directories(netmail);
      for (uint32_t n = 1; n <= 1000; ++n)
        writeFile(netmail + std::to_string(n) + ".msg", netmailBytes(n, index));
    }
    benchExport(netmail, root + "out/", kavel::kAreaNetmail, "netmail, 40000-entry nodelist");
  }
  if (only.empty() || only == "rss") {
    benchExportRss(fs::read_symlink("/proc/self/exe").string(), area, root + "out/", count);
  }
  if (keep) {
    std::printf("kept %s\n", root.c_str());
  } else {
    fs::remove_all(root);
  }
  return 0;
}
