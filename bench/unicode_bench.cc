// What showing a message through the Unicode tables costs: a 297-line message (the most the
// reader holds) decoded line by line and laid out into 80-column cells, in CP866 and in UTF-8
// (Cyrillic with a few wide characters), beside the same bytes through the byte-to-byte
// showing table of today's translation. Then the charset check before saving (the UTF-8 text
// encoded into CP866, plain and with nearest characters) and a search of the whole message
// without regard to case (for a text it does not hold). Medians of the CPU time of rounds in
// one process.
//
//   kavel_unicode_bench [--rounds N]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "translate/charsets.h"
#include "translate/fold.h"
#include "translate/translate.h"
#include "translate/utf8.h"
#include "translate/width.h"

namespace kavel::bench {
namespace {

constexpr int kLines = 297;
constexpr size_t kColumns = 80;

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Median CPU seconds of one call of fn, over rounds rounds of `each` calls.
double medianSeconds(int rounds, int each, const std::function<void()>& fn) {
  std::vector<double> t;
  fn();
  for (int r = 0; r < rounds; ++r) {
    const double t0 = cpuSeconds();
    for (int i = 0; i < each; ++i) fn();
    t.push_back((cpuSeconds() - t0) / each);
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

void report(const char* what, double s, const char* refName, double ref) {
  std::printf("%-46s %8.1f us", what, s * 1e6);
  if (ref > 0) std::printf("  vs %-30s %8.1f us = %5.2fx", refName, ref * 1e6, s / ref);
  std::printf("\n");
  std::fflush(stdout);
}

// 297 lines of 60 to 78 columns: Cyrillic prose, every tenth line with a quote mark and dash
// a single-byte set lacks, and in UTF-8 every seventh with a few wide characters.
std::vector<std::u32string> messageLines(bool withWide) {
  const std::u32string words[] = {U"Привет", U"всем", U"участникам", U"эхоконференции",
                                  U"сегодня", U"мы", U"обсуждаем", U"настройку", U"узла",
                                  U"и", U"почтовых", U"программ", U"ФидоНет", U"снова"};
  std::vector<std::u32string> lines;
  for (int n = 0; n < kLines; ++n) {
    std::u32string line;
    size_t w = static_cast<size_t>(n);
    const size_t target = 60 + static_cast<size_t>(n % 19);
    while (line.size() < target) {
      line += words[w++ % std::size(words)];
      line += U' ';
    }
    if (n % 10 == 0) line += U"— «да»";
    if (withWide && n % 7 == 0) line += U"日本語";
    lines.push_back(line.substr(0, cutToColumns(line, 78)));
  }
  return lines;
}

std::string joined(const std::vector<std::u32string>& lines, Charset cs) {
  std::string body;
  for (const std::u32string& l : lines) {
    body += encodeNearest(l, cs).bytes;
    body += '\r';
  }
  return body;
}

// Splits at CRs, decodes each line and lays it out into 80 columns, as a screen would.
size_t decodeAndLayOut(std::string_view body, Charset cs) {
  static std::u32string text;
  static std::vector<ScreenCell> cells;
  size_t cellsShown = 0;
  while (!body.empty()) {
    size_t cr = body.find('\r');
    std::string_view line = body.substr(0, cr);
    body = cr == std::string_view::npos ? std::string_view() : body.substr(cr + 1);
    text.clear();
    decodeText(line, cs, text);
    for (size_t at = 0; at < text.size();) {
      at = layoutLine(text, at, kColumns, cells);
      cellsShown += cells.size();
    }
  }
  return cellsShown;
}

// Today's path for the same bytes: each line through the showing table, byte for byte.
size_t throughShowingTable(std::string_view body) {
  size_t shown = 0;
  while (!body.empty()) {
    size_t cr = body.find('\r');
    std::string_view line = body.substr(0, cr);
    body = cr == std::string_view::npos ? std::string_view() : body.substr(cr + 1);
    shown += toScreen(line).size();
  }
  return shown;
}

int run(int rounds) {
  const Charset cp866 = *charsetByName("CP866");
  const std::string body866 = joined(messageLines(false), cp866);
  const std::string bodyUtf8 = joined(messageLines(true), Charset::utf8());
  std::printf("297-line message: %zu bytes in CP866, %zu bytes in UTF-8\n", body866.size(),
              bodyUtf8.size());
  resetTranslateState();
  volatile size_t sink = 0;
  const double table = medianSeconds(rounds, 50, [&] { sink = sink + throughShowingTable(body866); });
  const double cp = medianSeconds(rounds, 50, [&] { sink = sink + decodeAndLayOut(body866, cp866); });
  const double u8 =
      medianSeconds(rounds, 50, [&] { sink = sink + decodeAndLayOut(bodyUtf8, Charset::utf8()); });
  report("decode + lay out, CP866", cp, "bytes through the showing table", table);
  report("decode + lay out, UTF-8", u8, "bytes through the showing table", table);

  const std::u32string text = decodeUtf8(bodyUtf8);
  const double check = medianSeconds(rounds, 20, [&] { sink = sink + encodeText(text, cp866).failures; });
  const double nearest =
      medianSeconds(rounds, 20, [&] { sink = sink + encodeNearest(text, cp866).replaced.size(); });
  report("charset check of the UTF-8 text for CP866", check, "", 0);
  report("the same with nearest characters", nearest, "", 0);

  const std::u32string needle = foldCase(U"ФИДОНЕТ НАВСЕГДА");
  const double find866 = medianSeconds(rounds, 50, [&] { sink = sink + findFolded(body866, cp866, needle); });
  const double findUtf8 =
      medianSeconds(rounds, 50, [&] { sink = sink + findFolded(bodyUtf8, Charset::utf8(), needle); });
  report("search without regard to case, CP866", find866, "", 0);
  report("search without regard to case, UTF-8", findUtf8, "", 0);
  return 0;
}

}  // namespace
}  // namespace kavel::bench

int main(int argc, char** argv) {
  int rounds = 21;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: kavel_unicode_bench [--rounds N]\n");
      return 2;
    }
  }
  return kavel::bench::run(rounds);
}
