// Test support for the editor: a clean program on the headless screen, texts written as lists
// of lines (a line ending in '~' has a soft end; the '~' is not part of it), and a state settled
// on a given line and column.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/reader_state.h"
#include "core/msgtext.h"
#include "editor/editing.h"
#include "editor/editor_state.h"
#include "support/test_support.h"
#include "ui/headless.h"

namespace kavel::testing {

using Lines = std::vector<std::string>;

inline void setLines(MsgLines& t, const Lines& lines) {
  for (int k = 0; k <= kMaxLines; ++k) {
    t.lines[static_cast<size_t>(k)].clear();
    t.lineFlags[static_cast<size_t>(k)] = kHardBreak;
  }
  for (size_t i = 0; i < lines.size() && i < kMaxLines; ++i) {
    std::string l = lines[i];
    uint8_t flag = kHardBreak;
    if (!l.empty() && l.back() == '~') {
      l.pop_back();
      flag = kSoftBreak;
    }
    t.lines[i + 1] = l;
    t.lineFlags[i + 1] = flag;
  }
}

// Lines 1 to the last one that is not empty or has a soft end, in the same notation.
inline Lines linesOf(const MsgLines& t) {
  int last = 0;
  for (int k = 1; k <= kMaxLines; ++k)
    if (!t.lines[static_cast<size_t>(k)].empty() || t.lineFlags[static_cast<size_t>(k)] != kHardBreak) last = k;
  Lines out;
  for (int k = 1; k <= last; ++k)
    out.push_back(t.lines[static_cast<size_t>(k)] + (t.lineFlags[static_cast<size_t>(k)] == kSoftBreak ? "~" : ""));
  return out;
}

// A state on line `line`, column `column`, with that line as high in a window of `rows` rows
// as it goes, settled.
inline EditorState stateAt(const MsgLines& t, int line, int column, int rows = 18) {
  EditorState s;
  s.rows = rows;
  s.top = std::min(line, kMaxLines + 1 - rows);
  s.windowRow = line - s.top + 1;
  s.column = column;
  settleWindow(s, t);
  return s;
}

class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resetEverything();
    resetEditorState();
    clearEditorHooks();
    clearMsgLines(readerState.shown.text);
  }
  void TearDown() override { clearEditorHooks(); }

  // readerState.shown.text as the editor edits it.
  void setText(const Lines& lines) { setLines(readerState.shown.text, lines); }
  Lines text() const { return linesOf(readerState.shown.text); }
};

}  // namespace kavel::testing
