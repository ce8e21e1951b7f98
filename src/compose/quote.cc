#include "compose/quote.h"

#include <utility>

#include "compose/text_lines.h"
#include "core/msgtext.h"
#include "platform/text.h"

namespace kavel {

namespace {

constexpr uint8_t kFinished = 3;  // a flag used only while quoting: the line is done
constexpr std::string_view kSeenBy = "SEEN-BY:";
constexpr std::string_view kTearLine = "---";
constexpr std::string_view kTearStart = "--- ";
constexpr std::string_view kOriginStart = " * Origin: ";
constexpr std::string_view kShownKludge = "^a";
constexpr size_t kMaxQuoteMark = 5;  // a line is a quote when its first '>' is this far in

std::string& line(int i) { return msgLines.lines[i]; }
uint8_t& flag(int i) { return msgLines.lineFlags[i]; }

void trimTrailingBlanks(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// The highest position (from 1) at most limit that holds a blank; 0 when none.
size_t lastBlankAtMost(std::string_view s, size_t limit) {
  for (size_t p = std::min(limit, s.size()); p >= 1; --p)
    if (s[p - 1] == ' ') return p;
  return 0;
}

// Where a line that is too long is cut: after its last blank up to the limit, else at the
// limit. A blank inside the quote marks does not count: the piece cut off gets those marks
// again, so a cut there would give the same line again, and again, until the buffer is full.
size_t cutPosition(std::string_view s, size_t limit, size_t prefixLength) {
  size_t k = lastBlankAtMost(s, limit);
  return k == 0 || k <= prefixLength ? limit : k;
}

// First pass: lines that are already quotes keep their marks, and a long one is cut with the
// marks repeated on the piece cut off.
void quoteQuotedLines(int& count) {
  for (int i = 1; i <= count && i <= kMaxLines; ++i) {
    std::string& l = line(i);
    if (!l.empty() && l[0] == kKludgeChar) l = std::string(kShownKludge) + l.substr(1);
    size_t gt = firstPosOf(l, '>');
    if (gt < 1 || gt > kMaxQuoteMark) continue;
    trimTrailingBlanks(l);
    const bool soft = flag(i) == kSoftBreak;
    // Line 300 has no line after it to take the piece cut off: it stays whole.
    if (i < kMaxLines && (l.size() > kQuoteLongLine || soft)) {
      std::string prefix = quotePrefix(l);
      // Marks as long as the cut itself cannot be repeated on the next line.
      if (prefix.size() >= kQuoteCutAt) prefix.clear();
      std::string carry;
      if (l.size() > kQuoteLongLine) {
        size_t k = cutPosition(l, kQuoteCutAt, prefix.size());
        carry = l.substr(k);
        l.resize(k);
      }
      // The joined line may pass 80 characters for a moment: it is cut again when the loop
      // reaches it, so nothing of it is dropped.
      if (soft) {
        line(i + 1) = carry + ' ' + line(i + 1);
        flag(i) = kHardBreak;
      } else {
        bufferInsertLine(i + 1, count);
        line(i + 1) = carry;
      }
      line(i + 1) = prefix + line(i + 1);
    }
    flag(i) = kFinished;
  }
}

// Second pass: paragraphs that are not quotes, re-wrapped to 57 characters.
void rewrapParagraphs(int& count) {
  std::string carry;
  bool previousSoft = false;
  auto takeLine = [&carry](std::string& target) {
    carry += ' ';
    size_t k = lastBlankAtMost(carry, kQuoteParagraph);
    if (k == 0) k = kQuoteParagraph;
    target = carry.substr(0, k);
    carry.erase(0, k);
  };
  for (int i = 1; i <= count + 1 && i <= kMaxLines; ++i) {
    if (flag(i) != kSoftBreak && !previousSoft) continue;
    trimTrailingBlanks(line(i));
    // The paragraph's last line was taken by the carry: a line of its own keeps the empty
    // line that ends the paragraph where it is.
    if (flag(i) != kSoftBreak && !carry.empty() && line(i).empty()) bufferInsertLine(i, count);
    carry += line(i);
    if (carry.size() > kQuoteParagraph) {
      flag(i) = kSoftBreak;
      takeLine(line(i));
    } else {
      line(i) = std::move(carry);
      carry.clear();
    }
    while (carry.size() > kQuoteParagraph && i < kMaxLines) {
      flag(i) = kFinished;
      ++i;
      bufferInsertLine(i, count);
      takeLine(line(i));
      flag(i) = kSoftBreak;
    }
    previousSoft = flag(i) == kSoftBreak;
    flag(i) = kFinished;
  }
  if (!carry.empty() && count < kMaxLines - 1) {
    // Never over a line that holds text (the count stops below the buffer's end).
    int at = count + 1;
    if (!line(at).empty()) bufferInsertLine(at, count);
    count = at;
    line(at) = std::move(carry);
    flag(at) = kFinished;
  }
}

// Third pass: the remaining long lines are cut at a blank by 47 characters. Line 300 has no
// line after it to take a piece: it stays whole.
void cutLongLines(int& count) {
  for (int i = 1; i <= count + 1 && i < kMaxLines; ++i) {
    if (flag(i) == kFinished || line(i).size() <= kQuoteParagraph) continue;
    size_t k = cutPosition(line(i), kQuoteCutAt, 0);
    std::string tail = line(i).substr(k);
    line(i).resize(k);
    bufferInsertLine(i + 1, count);
    line(i + 1) = std::move(tail);
  }
}

}  // namespace

bool isControlOrTrailerLine(std::string_view l) {
  if (l.empty()) return false;
  return l[0] == kKludgeChar || l.substr(0, kSeenBy.size()) == kSeenBy ||
         l.substr(0, kTearStart.size()) == kTearStart || l == kTearLine ||
         l.substr(0, kOriginStart.size()) == kOriginStart;
}

void StripControlLines() {
  for (int i = 1; i <= kMaxLines;) {
    if (!isControlOrTrailerLine(line(i))) {
      ++i;
      continue;
    }
    // The lines the reader wrapped it into go with it.
    bool soft;
    do {
      soft = flag(i) == kSoftBreak;
      bufferDeleteLine(i);
    } while (soft && !line(i).empty());
  }
}

std::string quotePrefix(std::string_view l) {
  size_t last = 0;
  for (size_t j = 1; j < l.size() && j - last < 6; ++j)
    if (l[j - 1] == '>') last = j;
  if (last == 0) return {};
  size_t k = last;
  if (k < l.size() && l[k] == ' ') ++k;
  return std::string(l.substr(0, k));
}

void QuoteText(bool technical) {
  if (!technical) StripControlLines();
  int count = lastLine();
  quoteQuotedLines(count);
  rewrapParagraphs(count);
  cutLongLines(count);
  count = lastLine();
  for (int i = 1; i <= kMaxLines; ++i) {
    if (i <= count) line(i) = cutTo(std::string(kQuotePrefix) + line(i), kLineMax);
    flag(i) = kHardBreak;
  }
}

void ClearText() { clearMsgLines(); }

}  // namespace kavel
