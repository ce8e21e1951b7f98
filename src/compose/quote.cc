#include "compose/quote.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "compose/text_lines.h"
#include "core/msgtext.h"
#include "platform/text.h"
#include "translate/text_columns.h"

namespace kavel {

namespace {

constexpr uint8_t kFinished = 3;  // a flag used only while quoting: the line is done
constexpr std::string_view kSeenBy = "SEEN-BY:";
constexpr std::string_view kTearLine = "---";
constexpr std::string_view kTearStart = "--- ";
constexpr std::string_view kOriginStart = " * Origin: ";
constexpr std::string_view kShownKludge = "^a";
constexpr size_t kMaxQuoteMark = 5;  // a line is a quote when its first '>' is this far in
// The most a line may hold before the quote prefix is put in front of it.
constexpr size_t kQuotedMax = kLineMax - kQuotePrefix.size();

// Quoting measures by the screen's columns (a UTF-8 character is one, a wide one two) and
// cuts only between characters; the blanks and quote marks it looks for are ASCII, so a byte
// position found for them is always between characters.
size_t columns(std::string_view s) { return static_cast<size_t>(textColumns(s)); }
size_t bytesWithin(std::string_view s, size_t n) {
  return bytesWithinColumns(s, static_cast<int>(n));
}

// The text being quoted. It is worked on outside the 300-line buffer so that no pass pushes a
// line out of it; what goes back into the buffer is decided once, at the end.
struct QuoteLine {
  std::string text;
  uint8_t flag = kHardBreak;
};
using QuoteLines = std::vector<QuoteLine>;

void trimTrailingBlanks(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// The highest byte position (from 1) within the first `limit` columns that holds a blank; 0
// when none.
size_t lastBlankAtMost(std::string_view s, size_t limit) {
  for (size_t p = bytesWithin(s, limit); p >= 1; --p)
    if (s[p - 1] == ' ') return p;
  return 0;
}

// How many characters of a line too long stay on it: up to its last blank by the limit. A
// blank inside the quote marks (the first `marks` characters) does not count: the piece cut off
// gets those marks again, so a cut there would give the same line again. Without such a blank
// the run of characters is kept whole as far as a quoted line holds it (a word is never split
// where a line still has room for it). The answer may be the whole line: no cut.
size_t cutPosition(std::string_view s, size_t limit, size_t marks) {
  const size_t k = lastBlankAtMost(s, limit);
  if (k > marks) return k;
  const size_t blank = s.find(' ', std::max(bytesWithin(s, limit), marks));
  if (blank != std::string_view::npos && columns(s.substr(0, blank + 1)) <= kQuotedMax)
    return blank + 1;
  return std::max<size_t>(bytesWithin(s, kQuotedMax), 1);
}

// First pass: lines that are already quotes keep their marks, and a long one is cut with the
// marks repeated on the piece cut off. A soft line gives its rest to the line after it.
void quoteQuotedLines(QuoteLines& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    std::string& l = text[i].text;
    const size_t gt = firstPosOf(l, '>');
    if (gt < 1 || columns(std::string_view(l).substr(0, gt)) > kMaxQuoteMark) continue;
    const bool soft = text[i].flag == kSoftBreak;
    // The blank a soft line ends with is the blank between its last word and the next one.
    const bool endsInBlank = !l.empty() && l.back() == ' ';
    std::string prefix = quotePrefix(l);  // taken before the blank after the marks goes
    // Marks as long as the cut itself cannot be repeated on the next line.
    if (columns(prefix) >= kQuoteCutAt) prefix.clear();
    if (soft && !prefix.empty() && l.find_first_not_of(' ', prefix.size()) == std::string::npos &&
        i + 1 < text.size()) {
      // The reader moved the first word to the next line: the marks go with it.
      text[i + 1].text = prefix + text[i + 1].text;
      text.erase(text.begin() + static_cast<std::ptrdiff_t>(i));
      --i;
      continue;
    }
    trimTrailingBlanks(l);
    const bool longLine = columns(l) > kQuoteLongLine;
    if (longLine || soft) {
      std::string carry;
      if (longLine) {
        const size_t k = cutPosition(l, kQuoteCutAt, prefix.size());
        carry = l.substr(k);
        l.resize(k);
      }
      if (soft) {
        if (i + 1 == text.size()) text.push_back({});
        std::string& next = text[i + 1].text;
        next = prefix + carry + (endsInBlank && !carry.empty() ? " " : "") + next;
        text[i].flag = kHardBreak;
      } else if (!carry.empty()) {
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    QuoteLine{prefix + carry, kHardBreak});
      }
    }
    text[i].flag = kFinished;
  }
}

// A paragraph's text in lines of at most `width` columns, broken after blanks.
std::vector<std::string> wrapParagraph(std::string text, size_t width) {
  std::vector<std::string> out;
  while (columns(text) > width) {
    const size_t k = cutPosition(text, width, 0);
    if (k >= text.size()) break;
    out.push_back(text.substr(0, k));
    text.erase(0, k);
  }
  out.push_back(std::move(text));
  return out;
}

// Second pass: paragraphs that are not quotes (soft lines and the hard line that ends them),
// re-wrapped to 57 characters. The soft lines are joined as they are: the reader kept the blank
// it broke a line at, and a line it broke inside a word ends without one. The paragraph ends
// with its hard line, which is never joined to the line after it.
void rewrapParagraphs(QuoteLines& text) {
  for (size_t i = 0; i < text.size();) {
    if (text[i].flag != kSoftBreak) {
      ++i;
      continue;
    }
    std::string joined;
    size_t end = i;
    while (end < text.size() && text[end].flag == kSoftBreak) joined += text[end++].text;
    // An empty line after the paragraph stays where it is.
    if (end < text.size() && text[end].flag == kHardBreak && !text[end].text.empty())
      joined += text[end++].text;
    trimTrailingBlanks(joined);
    QuoteLines wrapped;
    for (std::string& l : wrapParagraph(std::move(joined), kQuoteParagraph))
      wrapped.push_back({std::move(l), kFinished});
    const auto at = text.begin() + static_cast<std::ptrdiff_t>(i);
    text.erase(at, text.begin() + static_cast<std::ptrdiff_t>(end));
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(i), wrapped.begin(), wrapped.end());
    i += wrapped.size();
  }
}

// Third pass: the remaining long lines are cut at a blank by 47 characters; the piece cut off
// is examined in its turn.
void cutLongLines(QuoteLines& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    std::string& l = text[i].text;
    if (text[i].flag == kFinished || columns(l) <= kQuoteParagraph) continue;
    const size_t k = cutPosition(l, kQuoteCutAt, 0);
    if (k >= l.size()) continue;
    QuoteLine tail{l.substr(k), kHardBreak};
    l.resize(k);
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
  }
}

}  // namespace

std::string quoteLeftOutNotice(size_t lines) {
  return "[" + std::to_string(lines) + " more quoted lines left out]";
}

bool isControlOrTrailerLine(std::string_view l) {
  if (l.empty()) return false;
  return l[0] == kKludgeChar || l.substr(0, kSeenBy.size()) == kSeenBy ||
         l.substr(0, kTearStart.size()) == kTearStart || l == kTearLine ||
         l.substr(0, kOriginStart.size()) == kOriginStart;
}

void StripControlLines(MsgLines& t) {
  for (int i = 1; i <= kMaxLines;) {
    if (!isControlOrTrailerLine(t.lines[i])) {
      ++i;
      continue;
    }
    // The lines the reader wrapped it into go with it.
    bool soft;
    do {
      soft = t.lineFlags[i] == kSoftBreak;
      bufferDeleteLine(t, i);
    } while (soft && !t.lines[i].empty());
  }
}

std::string quotePrefix(std::string_view l) {
  // Counted in screen columns, as the first mark is: initials of two bytes each (" ЖК> ") are
  // marks too.
  size_t last = 0, lastColumn = 0;
  for (size_t at = 0, column = 1; at < l.size() && column - lastColumn < 6;) {
    const bool mark = l[at] == '>';
    const TextChar c = textCharAt(l, at);
    if (c.end >= l.size()) break;
    if (mark) {
      last = c.end;
      lastColumn = column;
    }
    column += static_cast<size_t>(c.columns);
    at = c.end;
  }
  if (last == 0) return {};
  size_t k = last;
  if (k < l.size() && l[k] == ' ') ++k;
  return std::string(l.substr(0, k));
}

void QuoteText(MsgLines& t, bool technical, std::string_view rest) {
  if (!technical) StripControlLines(t);
  QuoteLines text;
  const int count = lastLine(t);
  auto take = [&](std::string l, uint8_t flag) {
    if (!l.empty() && l[0] == kKludgeChar) l = std::string(kShownKludge) + l.substr(1);
    text.push_back({std::move(l), flag});
  };
  for (int i = 1; i <= count; ++i) take(std::move(t.lines[i]), t.lineFlags[i]);
  for (size_t end; (end = rest.find("\r\n")) != std::string_view::npos; rest.remove_prefix(end + 2))
    take(std::string(rest.substr(0, end)), kHardBreak);
  quoteQuotedLines(text);
  rewrapParagraphs(text);
  cutLongLines(text);
  while (!text.empty() && text.back().text.empty()) text.pop_back();

  // A quote longer than the buffer stops at a line, says how much it left out, and leaves the
  // answer room below it.
  size_t keep = text.size();
  std::string notice;
  if (text.size() > static_cast<size_t>(kMaxLines)) {
    keep = static_cast<size_t>(kQuoteMostLines - 1);
    notice = quoteLeftOutNotice(text.size() - keep);
  }
  clearMsgLines(t);
  for (size_t i = 0; i < keep; ++i) {
    const std::string line = std::string(kQuotePrefix) + text[i].text;
    t.lines[i + 1] = line.substr(0, bytesWithin(line, kLineMax));
  }
  if (!notice.empty()) t.lines[keep + 1] = notice;
}

void ClearText(MsgLines& t) { clearMsgLines(t); }

}  // namespace kavel
