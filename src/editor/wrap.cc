#include "editor/wrap.h"

#include <string>

#include "editor/line_ops.h"
#include "translate/text_columns.h"

namespace kavel {

namespace {

constexpr int kLongWordCut = kWrapWidth + 1;  // a word without a break point is cut after 78

std::string& lineRef(MsgLines& t, int k) { return t.lines[static_cast<size_t>(k)]; }
// Lines hold UTF-8: lengths and positions are columns.
int len(const std::string& l) { return textColumns(l); }
size_t at(const std::string& l, int column) { return byteOfColumn(l, column); }
uint8_t& flagRef(MsgLines& t, int k) { return t.lineFlags[static_cast<size_t>(k)]; }

// Leading blanks followed by other text (the indentation that indent mode keeps); 0 otherwise.
int indentationOf(const std::string& l) {
  size_t n = l.find_first_not_of(' ');
  return n == std::string::npos ? 0 : static_cast<int>(n);
}

// Where the cursor is while the text moves: its line and column.
struct TextCursor {
  int line, column;
};

// The carry left by a break gets a blank at its end, so that it does not run into the text it
// is put in front of.
void endWithBlank(std::string& carry) {
  if (!carry.empty() && carry.back() != ' ') carry.push_back(' ');
}

// Puts the carry in front of the lines after line j, breaking them again, until it is used up.
// A soft-ended line takes the carry in front; an empty line (a paragraph gap) and the line
// after a hard-ended one never do: the carry gets a line of its own before them, so paragraphs
// are never run together. The cursor follows its text from line to line.
void reflow(MsgLines& t, EditorState& s, int j, std::string carry, TextCursor& cur) {
  bool ownLine = false;  // the line broken last had a hard end
  while (!carry.empty()) {
    if (j >= kMaxLines) {
      s.refusal = kTextFullNotice;  // nowhere to go: the command is undone
      return;
    }
    int n = j + 1;
    bool hard;
    if (ownLine || lineRef(t, n).empty()) {
      // The new line n takes the carry; a cursor in the carry stays on n with it.
      openLineAfter(t, s, j);
      if (cur.line > n) ++cur.line;
      hard = true;
    } else {
      hard = flagRef(t, n) == kHardBreak;
    }
    std::string joined = carry + lineRef(t, n);
    const LineScan scan = scanLine(joined, kWrapWidth);
    if (scan.columns <= kWrapWidth) {
      lineRef(t, n) = std::move(joined);
      return;
    }
    int p = scan.wordStart;
    size_t cut = scan.wordStartByte;
    if (p == 0) {
      // One word longer than the line: left whole while it fits in a line at all.
      if (scan.columns <= static_cast<int>(kLineMax)) {
        lineRef(t, n) = std::move(joined);
        return;
      }
      // A wide character across the cut goes on with the carry.
      cut = at(joined, kLongWordCut + 1);
      p = columnOfByte(joined, cut);
    }
    lineRef(t, n) = joined.substr(0, cut);
    carry = joined.substr(cut);
    endWithBlank(carry);
    flagRef(t, n) = kSoftBreak;
    if (cur.line == n && cur.column > p - 1) {
      cur.line = n + 1;
      cur.column -= p - 1;
    }
    ownLine = hard;
    j = n;
  }
}

}  // namespace

void wrapLine(MsgLines& t, EditorState& s, int k) {
  std::string& line = lineRef(t, k);
  const int length = len(line);
  if (length <= kWrapWidth) return;
  TextCursor cur{s.line, s.column};

  // The break goes before the last word that starts at least two columns from the end, so
  // the word being typed moves on whole; a line of one word is cut at the long-word column
  // (before a wide character that would cross it).
  int w = lastWordStart(line, length - 2) - 1;
  if (w <= 1) w = kLongWordCut;
  const size_t cut = at(line, std::min(w, length) + 1);
  w = columnOfByte(line, cut) - 1;
  std::string carry = line.substr(cut);
  line.resize(cut);

  // The cursor goes with the carried text.
  bool moved = false;
  if (cur.line == k && cur.column > w) {
    cur.line = k + 1;
    cur.column -= w;
    moved = true;
  }

  if (k >= kMaxLines) {
    // Nothing can be opened after line 300: the command that needs it is undone.
    if (!carry.empty()) s.refusal = kTextFullNotice;
    cur.line = k;
    cur.column = std::min(cur.column, len(line) + 1);
  } else if (int indent = indentationOf(line);
             s.indentMode && indent > 0 && indent + len(carry) <= kWrapWidth) {
    // Indent mode: the carry starts a new line with the same indentation. When the
    // indentation leaves no room for it, the carry takes the normal way below instead of
    // being cut.
    openLineAfter(t, s, k);
    lineRef(t, k + 1) = std::string(static_cast<size_t>(indent), ' ') + carry;
    flagRef(t, k) = kHardBreak;
    if (moved) cur.column += indent;
  } else if (flagRef(t, k) == kHardBreak) {
    // The end of a paragraph: the carry gets a new line, which ends the paragraph now.
    openLineAfter(t, s, k);
    lineRef(t, k + 1) = std::move(carry);
    flagRef(t, k) = kSoftBreak;
  } else {
    // Inside a paragraph: the rest of it is re-flowed, the carry ending in a blank that
    // keeps it apart from the text it goes in front of. (A carry on a line of its own gets no
    // blank: the word being typed would end in two.)
    if (w <= kWrapWidth) endWithBlank(carry);
    reflow(t, s, k, std::move(carry), cur);
  }
  s.windowRow += cur.line - s.line;
  s.column = cur.column;
}

bool carryJoinedWord(MsgLines& t, EditorState& s, int k) {
  if (k < 1 || k >= kMaxLines || flagRef(t, k) != kSoftBreak) return false;
  std::string& line = lineRef(t, k);
  const std::string& next = lineRef(t, k + 1);
  if (line.empty() || line.back() == ' ' || next.empty() || next.front() == ' ') return false;
  const size_t blank = line.rfind(' ');
  if (blank == std::string::npos || line.find_first_not_of(' ') > blank) return false;
  const size_t cut = blank + 1;
  const int kept = columnOfByte(line, cut) - 1;
  std::string carry = line.substr(cut);
  line.resize(cut);
  TextCursor cur{s.line, s.column};
  if (cur.line == k + 1) cur.column += len(carry);
  if (cur.line == k && cur.column > kept) {
    cur.line = k + 1;
    cur.column -= kept;
  }
  reflow(t, s, k, std::move(carry), cur);
  s.windowRow += cur.line - s.line;
  s.column = cur.column;
  return true;
}

bool joinNextLine(MsgLines& t, EditorState& s, int k, int limit) {
  if (k < 1 || k >= kMaxLines) return false;
  std::string& line = lineRef(t, k);
  int room = limit - len(line);
  if (room <= 0) return false;
  std::string& next = lineRef(t, k + 1);
  if (len(next) < room) {
    line += next;
    flagRef(t, k) = flagRef(t, k + 1);
    deleteLine(t, s, k + 1);
    return true;
  }
  // Whole words only: the part up to the blank before the last word that starts within the
  // room. When not even the first word fits, nothing moves (a word is never cut in two).
  int p = lastWordStart(next, room);
  if (p == 0) return false;
  size_t part = at(next, p);
  line += next.substr(0, part);
  next.erase(0, part);
  flagRef(t, k) = kSoftBreak;
  return true;
}

}  // namespace kavel
