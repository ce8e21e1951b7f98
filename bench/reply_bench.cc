// What a reply costs apart from the typing: F4 on an echo message that fills the reader's 297
// lines, answered Public and quoted Normal, the editor opened and left with Save at once, the
// reply saved with its control lines, notes and echomail trailer, the activity log written and
// the reply linked at the end of a thread of three. The CPU time of the whole flow (dialogs and
// drawing into the headless screen included) is measured per round; quoting on its own beside
// it. Each round starts from the same area, rebuilt outside the measurement. Then the check a
// save makes of a 300-line UTF-8 text against its set (Cyrillic against CP866, every character
// held, so the whole text is read) and its encoding into that set, beside their 1 ms goal.
//
//   kavel_reply_bench [--rounds N] [--dir DIR]
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/wiring.h"
#include "bench/bench_util.h"
#include "compose/compose_state.h"
#include "compose/quote.h"
#include "compose/reply_flows.h"
#include "compose/text_set.h"
#include "compose/trailer.h"
#include "core/area_table.h"
#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "translate/charsets.h"
#include "translate/utf8.h"
#include "editor/editor_state.h"
#include "msgbase/activity_log.h"
#include "msgbase/area_scan.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"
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

// A message file as a tosser leaves it, lines ended by CR.
std::string messageFile(const std::string& from, const std::string& subject, uint16_t replyTo,
                        uint16_t nextReply, const std::string& body) {
  MsgHeader h;
  h.fromName = from;
  h.toName = "All";
  h.subject = subject;
  h.dateText = "05 Mar 24  09:07:03";
  h.origAddr = NetAddress{0, 280, 5, 0};
  h.routeTo = NetAddress{0, 280, 1, 0};
  h.replyTo = replyTo;
  h.nextReply = nextReply;
  return std::string(storedHeaderBytes(storeHeader(h))) + body + '\0';
}

// The long message: kludges, paragraphs sent as one long line each (the reader wraps them),
// quoted lines and short hard lines, far more than the 297 lines the reader holds.
// 300 lines of Cyrillic UTF-8 of 70 to 78 columns, as the editor gives a long answer.
MsgLines cyrillicText() {
  const char* words[] = {"Привет", "всем", "участникам", "эхоконференции", "сегодня", "мы",
                         "обсуждаем", "настройку", "узла", "и", "почтовых", "программ"};
  MsgLines t;
  for (int n = 1; n <= kMaxLines; ++n) {
    std::string line;
    int columns = 0;
    for (size_t w = static_cast<size_t>(n); columns < 70; ++w) {
      const std::string word = words[w % std::size(words)];
      const int c = static_cast<int>(decodeUtf8(word).size()) + 1;
      if (columns + c > 78) break;
      line += word + " ";
      columns += c;
    }
    t.lines[static_cast<size_t>(n)] = line;
  }
  return t;
}

// Median CPU seconds of one call, over rounds of 100 calls.
double perCall(int rounds, const std::function<void()>& fn) {
  std::vector<double> t;
  fn();
  for (int r = 0; r < rounds; ++r) {
    const double t0 = cpuSeconds();
    for (int i = 0; i < 100; ++i) fn();
    t.push_back((cpuSeconds() - t0) / 100);
  }
  return median(t);
}

std::string longBody() {
  const char* words[] = {"the", "tosser", "writes", "netmail", "into", "its", "area",
                         "directory", "every", "ten", "minutes", "and", "the", "reader"};
  std::string b = "\x01MSGID: 2:280/5 1234abcd\r\x01PID: Bench 1.0\r";
  for (int para = 0; para < 80; ++para) {
    std::string line;
    for (int w = 0; w < 60; ++w) line += std::string(words[(para + w) % 14]) + " ";
    b += line + "\r";
    b += " AB> a line quoted from an earlier message, kept as it was written\r";
    b += "\r";
  }
  b += "--- Bench 1.0\r * Origin: The bench (2:280/5)\rSEEN-BY: 280/1 5\r";
  return b;
}

struct Bench {
  std::string root;
  AreaPos echo;
  std::string original;

  std::string path(uint16_t n) const { return root + "echo/" + std::to_string(n) + ".msg"; }

  // The thread 2 -> 3 -> 4 and nothing else; the reader in the area on message 2.
  void rebuild() {
    for (const auto& e : fs::directory_iterator(root + "echo")) fs::remove(e.path());
    writeFileAtomic(path(2), original);
    writeFileAtomic(path(3), messageFile("Bob", "Re: Bench", 2, 4, "An answer\r"));
    writeFileAtomic(path(4), messageFile("Cy", "Re: Bench", 3, 0, "Another\r"));
    ScanArea(echo, true);
    readerState.currentArea = echo;
    readerState.currentMsg = 2;
    readMessage(echo, 2, readerState.shown);
  }
};

int run(int rounds, const std::string& dir) {
  resetAllState();
  removeAllHooks();
  headlessStart();
  resetEditorState();
  config.sysopName = "Joe Sysop";
  config.systemName = "Bench System";
  config.mainAddress = NetAddress{2, 280, 1, 0};
  config.useMsgId = true;
  addOwnAddress(config.mainAddress);

  Bench b;
  b.root = makeScratchDir("kavel-reply-bench.", dir);
  if (b.root.empty()) {
    std::perror("kavel_reply_bench: mkdtemp");
    return 1;
  }
  fs::create_directories(b.root + "echo");
  AreaRecord r;
  r.number = 1;
  r.name = "BENCH.ECHO";
  r.echoTag = "BENCH.ECHO";
  r.kind = kAreaEcho;
  r.path = b.root + "echo/";
  areaTable.areas.push_back(r);
  b.echo = AreaPos(1);
  config.netmailArea = b.echo;
  config.logFile = b.root + "kavel.log";
  OpenLog();
  b.original = messageFile("Alice", "Bench", 0, 3, longBody());

  std::vector<double> flowCpu, flowWall, quoteCpu;
  int lines = 0;
  for (int i = 0; i < rounds; ++i) {
    b.rebuild();
    lines = lastLine(readerState.shown.text);
    scriptText("P<Enter>N<Esc>S");
    ComposeOutcome outcome;
    const auto w0 = Clock::now();
    const double t0 = cpuSeconds();
    ReplyMessage(readerState, kComposeReply, b.echo, 2, &outcome);
    const double t1 = cpuSeconds();
    const auto w1 = Clock::now();
    if (!outcome.saved || scriptRemaining() != 0) {
      std::fprintf(stderr, "kavel_reply_bench: the reply was not saved (round %d)\n", i + 1);
      return 1;
    }
    flowCpu.push_back(t1 - t0);
    flowWall.push_back(std::chrono::duration<double>(w1 - w0).count());

    readMessage(b.echo, 2, readerState.shown);
    const double q0 = cpuSeconds();
    QuoteText(readerState.shown.text, false);
    quoteCpu.push_back(cpuSeconds() - q0);
  }
  std::string reply;
  readWholeFile(b.path(5), reply);  // the thread is 2, 3, 4: the reply is 5
  closeLog();
  fs::remove_all(b.root);

  std::printf("reply to an echo message filling the reader (%d buffer lines; %d rounds), saved as %zu bytes:\n", lines,
              rounds, reply.size());
  std::printf("  whole flow, CPU: median %.2f ms, worst %.2f ms (reference: under 5 ms)\n",
              median(flowCpu) * 1e3, *std::max_element(flowCpu.begin(), flowCpu.end()) * 1e3);
  std::printf("  whole flow, wall: median %.2f ms (file create, rename, log and link writes)\n",
              median(flowWall) * 1e3);
  std::printf("  quoting alone, CPU: median %.3f ms\n", median(quoteCpu) * 1e3);

  const MsgLines text = cyrillicText();
  const TextSet cp866{false, *charsetByName("CP866")};
  volatile size_t sink = 0;
  const double check = perCall(rounds, [&] { sink = sink + findUnencodable(text, cp866).line; });
  const double encode = perCall(rounds, [&] {
    MsgLines copy = text;
    sink = sink + encodeText(copy, cp866).size();
  });
  size_t bytes = 0;
  for (int n = 1; n <= kMaxLines; ++n) bytes += text.lines[static_cast<size_t>(n)].size();
  std::printf("300 lines of Cyrillic UTF-8 (%zu bytes) before a save into CP866:\n", bytes);
  std::printf("  the charset check, CPU: median %.3f ms (goal: under 1 ms)\n", check * 1e3);
  std::printf("  encoding a copy into CP866, CPU: median %.3f ms\n", encode * 1e3);
  return 0;
}

}  // namespace
}  // namespace kavel::bench

int main(int argc, char** argv) {
  int rounds = 200;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::puts("Usage: kavel_reply_bench [--rounds N] [--dir DIR]\n"
                "Measures a reply to an echo message that fills the reader's 297 lines: quoting,\n"
                "the editor opened and left with Save, the save with the echomail trailer and the\n"
                "log entry, the link at the end of the thread. Prints the CPU time of the whole\n"
                "flow (median and worst of N rounds, default 200) beside its 5 ms reference, its\n"
                "wall time, and quoting alone. DIR holds the scratch area (default $TMPDIR or /tmp).");
      return 0;
    }
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
      dir = argv[++i];
    } else {
      std::fprintf(stderr, "kavel_reply_bench: unknown argument %s (try --help)\n", argv[i]);
      return 2;
    }
  }
  return kavel::bench::run(rounds, dir);
}
