// Preparing the text of a reply before the editor opens: removing control and trailer lines,
// re-wrapping paragraphs so quoted lines stay short, and putting " > " in front of each line.
// Works in place on the text of the reply being composed (a copy of the message answered).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/msgtext.h"

namespace kavel {

// The width the reader and the editor wrap to; quoting derives its limits from it.
constexpr size_t WrapWidth = 77;
constexpr size_t kQuoteLongLine = WrapWidth - 10;   // 67: a quoted line longer than this is cut
constexpr size_t kQuoteParagraph = WrapWidth - 20;  // 57: paragraphs are re-wrapped to this
constexpr size_t kQuoteCutAt = WrapWidth - 30;      // 47: long lines are cut at a blank by here

constexpr std::string_view kQuotePrefix = " > ";

// A control line (0x01 first), a SEEN-BY line, a tear line ("---" alone or "--- " first) or an
// origin line (" * Origin: " first).
bool isControlOrTrailerLine(std::string_view line);

// Removes control and trailer lines from text t. A line the reader wrapped goes with
// the lines it was wrapped into: a long SEEN-BY, origin or MSGID line leaves no fragment behind.
void StripControlLines(MsgLines& t);

// The quote marks a line already starts with (" JS> ", " JS>  AB> "), empty when it has none
// within the first few characters.
std::string quotePrefix(std::string_view line);

// A quote that would pass the buffer's 300 lines is cut to this many lines, the last of them
// the notice below, so that the answer has room under it.
constexpr int kQuoteAnswerRoom = 50;
constexpr int kQuoteMostLines = kMaxLines - kQuoteAnswerRoom;

// The line that ends a quote cut short: how many quoted lines were left out.
std::string quoteLeftOutNotice(size_t lines);

// Quotes the whole of text t in place. Normal quoting drops the control and trailer lines
// first; technical quoting keeps them, showing a leading 0x01 as "^a".
// Every word of the text is kept, in order; a run of characters without a blank is broken only
// where it is longer than a quoted line. A quote longer than the buffer keeps its first lines
// whole and ends with quoteLeftOutNotice; nothing is written beyond line 300.
// `rest` holds the lines of a message longer than the buffer that come after it (as
// prepareWholeText gives them, each ended by CR LF): they are quoted after the buffer's lines.
void QuoteText(MsgLines& t, bool technical, std::string_view rest = {});

// Empties all 300 lines and their flags.
void ClearText(MsgLines& t);

}  // namespace kavel
