#include "editor/blocks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/line_ops.h"
#include "platform/text.h"
#include "translate/text_columns.h"
#include "ui/buttons.h"
#include "ui/dialog_box.h"
#include "ui/screen.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

constexpr std::string_view kFormatQuestion = "Format Mark Block";
constexpr std::string_view kFormattingText = "Formatting marked block";
constexpr int kJustifyBlanksMax = 40;

std::string& lineAt(MsgLines& t, int k) { return t.lines[static_cast<size_t>(k)]; }
uint8_t& flagAt(MsgLines& t, int k) { return t.lineFlags[static_cast<size_t>(k)]; }
// Lines hold UTF-8: lengths are columns.
int len(const std::string& l) { return textColumns(l); }
// The line cut to 80 columns in whole characters.
std::string cutToLine(std::string l) {
  l.resize(bytesWithinColumns(l, static_cast<int>(kLineMax)));
  return l;
}

// Blanks inserted in front of words 2..n in turn until the line is w long. A pass that inserts
// nothing (every word after the first is one character) ends it: the classic loop would spin
// there for ever.
void justify(std::string& line, int w) {
  const size_t words = wordCount(line);
  size_t n = 2;
  int added = 0;
  bool insertedThisPass = false;
  while (len(line) < w && added < kJustifyBlanksMax) {
    if (n > words) {
      if (!insertedThisPass) return;
      n = 2;
      insertedThisPass = false;
    }
    const std::string_view word = wordAt(line, n);
    if (!word.empty() && textCharAt(word, 0).end < word.size()) {  // more than one character
      line.insert(wordPosition(line, n) - 1, 1, ' ');
      ++added;
      insertedThisPass = true;
    }
    ++n;
  }
}

}  // namespace

Redraw copyBlock(MsgLines& t, EditorState& s) {
  if (!cursorOutsideBlock(s)) return Redraw::kNothing;
  const int start = s.line;
  const int want = s.blockEnd - s.blockBegin + 1;
  const bool above = start <= s.blockBegin;
  int target = start, source = s.blockBegin, end = s.blockEnd, copied = 0;
  while (source <= end && target <= kMaxLines && source <= kMaxLines) {
    std::string text = lineAt(t, source);
    uint8_t flag = flagAt(t, source);
    openLineAfter(t, s, target - 1);
    lineAt(t, target) = std::move(text);
    flagAt(t, target) = flag;
    ++target;
    ++copied;
    // A copy above the block pushes the lines still to be taken down by one.
    if (above) {
      source += 2;
      ++end;
    } else {
      ++source;
    }
  }
  // A copy that stopped at line 300 is no copy: the command is undone.
  if (copied < want) s.refusal = kTextFullNotice;
  s.blockBegin = start;
  s.blockEnd = start + copied - 1;
  return Redraw::kWindow;
}

// Each line is deleted before the line that receives it is opened, so a full text loses no
// line on the way (the classic order opens first and so drops line 300 for every line moved down).
Redraw moveBlock(MsgLines& t, EditorState& s) {
  if (!cursorOutsideBlock(s)) return Redraw::kNothing;
  const int size = s.blockEnd - s.blockBegin;
  int target = s.line, b = s.blockBegin, e = s.blockEnd;
  const bool above = target <= b;
  while (b <= e) {
    std::string text = lineAt(t, e);
    uint8_t flag = flagAt(t, e);
    deleteLine(t, s, e);
    if (above) {
      ++b;  // the lines still to move slid down by one when the line arrived above them
    } else {
      --target;  // the lines between the block and the target moved up
      --e;
    }
    openLineAfter(t, s, target - 1);
    lineAt(t, target) = std::move(text);
    flagAt(t, target) = flag;
  }
  s.blockBegin = target;
  s.blockEnd = target + size;
  if (!above) s.windowRow -= size + 1;  // the cursor goes to the first moved line
  return Redraw::kWindow;
}

Redraw deleteBlock(MsgLines& t, EditorState& s) {
  if (!hasBlock(s)) return Redraw::kNothing;
  const int b = s.blockBegin, e = s.blockEnd, cursor = s.line;
  if (b < cursor && cursor <= e) s.windowRow += b - cursor;
  else if (cursor > e) s.windowRow += b - e - 1;
  for (int i = b; i <= e; ++i) deleteLine(t, s, b);
  s.blockBegin = b;
  s.blockEnd = b - 1;
  return Redraw::kWindow;
}

Redraw shiftBlockLeft(MsgLines& t, EditorState& s) {
  if (!cursorOutsideBlock(s)) return Redraw::kNothing;
  for (int k = s.blockBegin; k <= s.blockEnd; ++k)
    if (std::string& line = lineAt(t, k); !line.empty()) line.erase(0, textCharAt(line, 0).end);
  return Redraw::kWindow;
}

Redraw shiftBlockRight(MsgLines& t, EditorState& s) {
  if (!cursorOutsideBlock(s)) return Redraw::kNothing;
  for (int k = s.blockBegin; k <= s.blockEnd; ++k) {
    std::string& line = lineAt(t, k);
    if (len(line) >= static_cast<int>(kLineMax)) {
      if (line.back() != ' ') continue;
      line.pop_back();
    }
    line.insert(0, 1, ' ');
  }
  return Redraw::kWindow;
}

void formatLines(MsgLines& t, int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, kMaxLines);
  if (first > last) return;
  // Width and indentation from the longest line; every line stripped. The lines empty (or
  // blank) from the start are the gaps between paragraphs: filling never crosses them.
  std::vector<bool> gap(static_cast<size_t>(last - first + 1));
  int longest = -1, indent = 0;
  for (int k = first; k <= last; ++k) {
    std::string& line = lineAt(t, k);
    size_t lead = line.find_first_not_of(' ');
    line = trimBlanks(line);
    gap[static_cast<size_t>(k - first)] = line.empty();
    if (len(line) > longest) {
      longest = len(line);
      indent = lead == std::string::npos ? 0 : static_cast<int>(lead);
    }
  }
  const int width = std::min(longest, kWrapWidth);

  // Filling: each line takes the first words of the lines below while they fit, skipping the
  // lines emptied so, up to the next gap. A line emptied by filling takes its first word
  // without a blank in front; a gap stays empty.
  auto isGap = [&](int k) { return gap[static_cast<size_t>(k - first)]; };
  for (int i = first; i < last; ++i) {
    if (isGap(i)) continue;
    std::string& line = lineAt(t, i);
    for (;;) {
      int j = i + 1;
      while (j <= last && !isGap(j) && lineAt(t, j).empty()) ++j;
      if (j > last || isGap(j)) break;
      std::string& from = lineAt(t, j);
      std::string word = from.substr(0, from.find(' '));
      if (word.empty() || len(line) + len(word) >= width) break;
      line = line.empty() ? word : line + " " + word;
      from = trimBlanks(std::string_view(from).substr(word.size()));
    }
  }

  // Finishing: hard ends, justification inside the paragraph, the indentation.
  for (int i = first; i <= last; ++i) {
    std::string& line = lineAt(t, i);
    flagAt(t, i) = kHardBreak;
    if (line.empty()) continue;
    if (len(line) > width / 2 && wordCount(line) > 2 && i < last - 1 && !lineAt(t, i + 1).empty())
      justify(line, width);
    line = cutToLine(std::string(static_cast<size_t>(indent), ' ') + line);
  }
}

Redraw formatBlock(MsgLines& t, EditorState& s) {
  if (s.blockEnd - 1 < s.blockBegin) return Redraw::kNothing;
  if (askDialog({kFormatQuestion}, {kContinueButton, kAbortButton}) != 1) return Redraw::kNothing;
  OpenWindow(1, 10, 80, 12, 0, 7, kFrameDoubleTop);
  StatusBox(kFormattingText);
  formatLines(t, s.blockBegin, s.blockEnd);
  CloseStatusBox();
  CloseWindow();
  return Redraw::kWindow;
}

}  // namespace kavel
