// The editor's costs: a character typed in the middle of a 300-line message with the re-flow of
// its paragraph, drawn (the CPU time per key and the screen cells it changes, which is what the
// terminal is sent), and the re-flow of a paragraph of 300 lines on its own; each for a text of
// Latin words and for one of Cyrillic words in UTF-8 (two bytes a letter), a Cyrillic letter
// typed.
//
//   kavel_editor_bench [--keys N]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "reader/reader_state.h"
#include "core/msgtext.h"
#include "editor/editing.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "translate/text_columns.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel {
// The reader's state this program drives.
ReaderState readerState;
}  // namespace kavel

namespace kavel::bench {
namespace {

struct Script {
  const char* name;
  const char* words[8];
  char32_t typed;
};
const Script kScripts[] = {
    {"Latin", {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"}, U'q'},
    {"Cyrillic UTF-8", {"альфа", "бета", "гамма", "дельта", "эпсилон", "дзета", "эта", "тета"}, U'ж'},
};

// 300 lines of one paragraph: every line soft-ended but the last, each 76 columns of words
// (so a character typed anywhere carries a word on through every line below it).
void fillParagraph(int lineLength, const Script& script) {
  clearMsgLines(readerState.shown.text);
  int w = 0;
  for (int k = 1; k <= kMaxLines; ++k) {
    std::string l;
    int columns = 0;
    while (columns < lineLength) {
      std::string word = script.words[w++ % 8];
      const int width = textColumns(word);
      if (columns + width + 1 > lineLength) break;
      l += word + " ";
      columns += width + 1;
    }
    l.append(static_cast<size_t>(lineLength - columns), 'x');
    readerState.shown.text.lines[static_cast<size_t>(k)] = l;
    readerState.shown.text.lineFlags[static_cast<size_t>(k)] = k < kMaxLines ? kSoftBreak : kHardBreak;
  }
}

std::vector<Cell> screenCells() {
  std::vector<Cell> cells;
  for (int r = 1; r <= ScreenRows(); ++r)
    for (int c = 1; c <= kScreenColumns; ++c) cells.push_back(cellAt(c, r));
  return cells;
}

long changedCells(const std::vector<Cell>& a, const std::vector<Cell>& b) {
  long n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += !(a[i] == b[i]);
  return n;
}

void placeCursor(int line, int column) {
  EditorState& s = editorState;
  s = EditorState{};
  s.rows = ScreenRows() - kFirstEditRow;
  s.top = std::min(line - s.rows / 2, kMaxLines + 1 - s.rows);
  s.windowRow = line - s.top + 1;
  s.column = column;
  settleWindow(s, readerState.shown.text);
  drawEditWindow(s, readerState.shown.text);
}

void runScript(int keys, const Script& script) {
  std::printf("%s:\n", script.name);
  // 1. Typing in the middle of the message: line 150, inside a word, with the drawing.
  std::vector<double> plainKey, reflowKey;
  std::vector<long> plainCells, reflowCells;
  for (int done = 0; done < keys;) {
    fillParagraph(76, script);
    placeCursor(150, 30);
    for (int i = 0; i < 20 && done < keys; ++i, ++done) {
      std::vector<Cell> before = screenCells();
      double t0 = cpuSeconds();
      Redraw r = typeCharacter(readerState.shown.text, editorState, script.typed);
      noteRedraw(r, editorState.line);
      if (settleWindow(editorState, readerState.shown.text)) noteRedraw(Redraw::kWindow, editorState.line);
      flushEditorView(editorState, readerState.shown.text);
      double t1 = cpuSeconds();
      bool wrapped = r == Redraw::kWindow;
      (wrapped ? reflowKey : plainKey).push_back(t1 - t0);
      (wrapped ? reflowCells : plainCells).push_back(changedCells(before, screenCells()));
    }
  }
  auto report = [](const char* what, std::vector<double> t, std::vector<long> c) {
    if (t.empty()) return;
    std::sort(c.begin(), c.end());
    std::printf("  %s (%zu keys): CPU median %.2f us, worst %.2f us; cells changed median %ld, most %ld\n",
                what, t.size(), median(t) * 1e6, *std::max_element(t.begin(), t.end()) * 1e6,
                c[c.size() / 2], c.back());
  };
  std::printf("typed character, line 150 of a 300-line paragraph, drawn (reference: well under 100 us;\n"
              "the screen has %d cells):\n", kScreenColumns * ScreenRows());
  report("within the line", plainKey, plainCells);
  report("with wrap and re-flow to line 300", reflowKey, reflowCells);

  // 2. The re-flow of a whole 300-line paragraph: one character at its start carries a word
  // through every line down to line 300.
  std::vector<double> reflow;
  for (int i = 0; i < std::max(keys / 20, 20); ++i) {
    fillParagraph(77, script);
    placeCursor(1, 1);
    double t0 = cpuSeconds();
    typeCharacter(readerState.shown.text, editorState, script.typed);
    double t1 = cpuSeconds();
    reflow.push_back(t1 - t0);
  }
  std::printf("re-flow of a 300-line paragraph from its first line (%zu runs):\n", reflow.size());
  std::printf("  CPU: median %.1f us, worst %.1f us (reference: under 1000 us)\n", median(reflow) * 1e6,
              *std::max_element(reflow.begin(), reflow.end()) * 1e6);
}

int run(int keys) {
  headlessStart();
  for (const Script& script : kScripts) runScript(keys, script);
  return 0;
}

}  // namespace
}  // namespace kavel::bench

int main(int argc, char** argv) {
  int keys = 2000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::puts("Usage: kavel_editor_bench [--keys N]\n"
                "Measures the editor: the CPU time and changed screen cells of a character typed in\n"
                "the middle of a 300-line message (with the re-flow of its paragraph and the drawing),\n"
                "and the CPU time of re-flowing a 300-line paragraph. N keys (default 2000).");
      return 0;
    }
    if (std::strcmp(argv[i], "--keys") == 0 && i + 1 < argc) {
      keys = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "kavel_editor_bench: unknown argument %s (try --help)\n", argv[i]);
      return 2;
    }
  }
  return kavel::bench::run(keys);
}
