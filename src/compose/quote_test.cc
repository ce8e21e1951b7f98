#include "reader/reader_state.h"
#include "compose/quote.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/msgtext.h"
#include "platform/text.h"
#include "translate/utf8.h"
#include "translate/text_columns.h"
#include "support/test_support.h"

namespace kavel {
namespace {

using namespace std::string_literals;

struct Line {
  std::string text;
  bool soft = false;
};

void setBuffer(const std::vector<Line>& lines) {
  clearMsgLines(readerState.shown.text);
  int i = 1;
  for (const Line& l : lines) {
    readerState.shown.text.lines[i] = l.text;
    readerState.shown.text.lineFlags[i] = l.soft ? kSoftBreak : kHardBreak;
    ++i;
  }
}

std::vector<std::string> buffer() {
  std::vector<std::string> v;
  for (int i = 1; i <= lastLine(readerState.shown.text); ++i) v.push_back(readerState.shown.text.lines[i]);
  return v;
}

// The words of a text, whatever the lines and quote marks around them.
std::vector<std::string> wordsOf(const std::vector<std::string>& lines, std::string_view marks) {
  std::vector<std::string> words;
  for (std::string l : lines) {
    if (l.compare(0, marks.size(), marks) == 0) l.erase(0, marks.size());
    for (size_t n = 1; n <= wordCount(l); ++n) words.emplace_back(wordAt(l, n));
  }
  return words;
}

std::string numberedWords(int count) {
  std::string s;
  for (int i = 1; i <= count; ++i) s += (i > 1 ? " w" : "w") + std::to_string(i);
  return s;
}

class QuoteTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::resetProgram(); }
  void TearDown() override {
    for (int i = 1; i <= kMaxLines; ++i) {
      // At most 80 columns: a line of UTF-8 may hold more bytes.
      EXPECT_LE(static_cast<size_t>(textColumns(readerState.shown.text.lines[i])), kLineMax) << "line " << i;
      EXPECT_EQ(readerState.shown.text.lineFlags[i], kHardBreak) << "line " << i;
    }
  }
};

TEST_F(QuoteTest, PassesLimitsAndModesAsATable) {
  const std::string x20(20, 'x'), y42(42, 'y'), a30(30, 'a'), b39(39, 'b');
  struct Case {
    const char* what;
    std::vector<Line> in;
    bool technical;
    std::vector<std::string> out;
  } cases[] = {
      {"empty buffer", {}, false, {}},
      {"quoted line of 67 stays whole", {{" AB> " + std::string(62, 'q')}}, false,
       {" >  AB> " + std::string(62, 'q')}},
      // 68 characters: cut after the last blank by 47, the marks repeated on the rest.
      {"quoted line of 68 is cut", {{" AB> " + x20 + " " + y42}}, false,
       {" >  AB> " + x20 + " ", " >  AB> " + y42}},
      {"quoted line keeps its marks", {{" AB> hello"}, {" AB>  CD> deeper"}}, false,
       {" >  AB> hello", " >  AB>  CD> deeper"}},
      {"plain line of 57 stays whole", {{std::string(57, 'p')}}, false,
       {" > " + std::string(57, 'p')}},
      {"plain line of 58 is cut by 47", {{std::string(30, 'x') + " " + std::string(27, 'y')}},
       false, {" > " + std::string(30, 'x') + " ", " > " + std::string(27, 'y')}},
      // A run without blanks is broken only where a quoted line cannot hold it.
      {"run without blanks that fits stays whole", {{std::string(60, 'z')}}, false,
       {" > " + std::string(60, 'z')}},
      {"run longer than a quoted line", {{std::string(90, 'z')}}, false,
       {" > " + std::string(77, 'z'), " > " + std::string(13, 'z')}},
      // The reader broke a 100-character word at 77: the quote joins it with no blank added.
      {"word broken by the reader", {{std::string(77, 'a'), true}, {std::string(23, 'a')}}, false,
       {" > " + std::string(77, 'a'), " > " + std::string(23, 'a')}},
      {"long word in a paragraph starts a line",
       {{"Short words then ", true}, {std::string(65, 'u') + " and the end"}}, false,
       {" > Short words then ", " > " + std::string(65, 'u') + " ", " > and the end"}},
      // A soft line longer than 57 gives its end to the next line of the paragraph.
      {"paragraph re-wrapped to 57", {{a30 + " " + b39 + " ", true}, {std::string(10, 'c')}}, false,
       {" > " + a30 + " ", " > " + b39 + " " + std::string(10, 'c')}},
      {"soft line ending in a blank", {{std::string(40, 'a') + " ", true}, {std::string(30, 'b')}},
       false, {" > " + std::string(40, 'a') + " ", " > " + std::string(30, 'b')}},
      // The paragraph's hard last line ends it, however much of it the re-wrap carries on.
      {"line after a paragraph stays its own",
       {{a30 + " " + b39 + " ", true}, {"the last words " + std::string(30, 'c')}, {"Regards,"}},
       false,
       {" > " + a30 + " ", " > " + b39 + " the last words ", " > " + std::string(30, 'c'),
        " > Regards,"}},
      {"soft quoted line broken inside a word",
       {{" AB> " + std::string(72, 'q'), true}, {std::string(10, 'q')}}, false,
       {" >  AB> " + std::string(72, 'q'), " >  AB> " + std::string(10, 'q')}},
      {"normal drops control and trailer lines",
       {{"Text"}, {"---"}, {"--- KAVEL 3.00"}, {"----"}, {"-- x"}, {"SEEN-BY: 280/1"},
        {" * Origin: Home (2:280/1)"}, {"\x01PATH: 280/1"}},
       false,
       {" > Text", " > ----", " > -- x"}},
      {"technical keeps them, 0x01 shown as ^a",
       {{"\x01MSGID: 2:280/1 12345678"}, {"Text"}, {"---"}, {"SEEN-BY: 280/1"},
        {" * Origin: Home (2:280/1)"}},
       true,
       {" > ^aMSGID: 2:280/1 12345678", " > Text", " > ---", " > SEEN-BY: 280/1",
        " >  * Origin: Home (2:280/1)"}},
      // A SEEN-BY line the reader wrapped leaves no fragment of addresses behind.
      {"wrapped SEEN-BY goes whole", {{"Text"}, {"SEEN-BY: 280/1 280/2", true}, {"280/3 280/4"}},
       false, {" > Text"}},
      {"empty line between paragraphs stays", {{"One"}, {""}, {"Two"}}, false,
       {" > One", " > ", " > Two"}},
  };
  for (const Case& c : cases) {
    setBuffer(c.in);
    QuoteText(readerState.shown.text, c.technical);
    EXPECT_EQ(buffer(), c.out) << c.what;
  }
}

TEST_F(QuoteTest, QuotedLineCutAfterItsMarks) {
  // The marks repeated on the piece cut off: 80 characters with the last blank by 47 at 40.
  std::string line = " JS> " + std::string(34, 'a') + " " + std::string(40, 'b');
  ASSERT_EQ(line.size(), 80u);
  setBuffer({{line}});
  QuoteText(readerState.shown.text, false);
  EXPECT_EQ(buffer(), (std::vector<std::string>{" >  JS> " + std::string(34, 'a') + " ",
                                                " >  JS> " + std::string(40, 'b')}));
  // No blank beyond the marks: the run is cut where the quoted line is full (a cut right after
  // the marks would give the same line again until the buffer is full).
  setBuffer({{" JS> " + std::string(75, 'x')}, {"After"}});
  QuoteText(readerState.shown.text, false);
  EXPECT_EQ(buffer(), (std::vector<std::string>{" >  JS> " + std::string(72, 'x'),
                                                " >  JS> " + std::string(3, 'x'), " > After"}));
  // Marks as long as the cut: the rest goes on without them.
  setBuffer({{std::string(60, '>') + " tail of it " + std::string(20, 't')}, {"After"}});
  QuoteText(readerState.shown.text, false);
  std::vector<std::string> out = buffer();
  ASSERT_LE(out.size(), 5u);
  EXPECT_EQ(out.back(), " > After");
}

TEST_F(QuoteTest, JoinedQuoteLinesLoseNoWord) {
  // A quoted paragraph the reader wrapped into soft lines: joining the piece cut off with the
  // next line passes 80 characters, and every word must still be there, in order.
  const std::string text = " JS> " + numberedWords(60);
  loadBodyFromBytes(text + "\r\rAfter\r", readerState.shown);
  ASSERT_GE(lastLine(readerState.shown.text), 3);
  ASSERT_EQ(readerState.shown.text.lineFlags[1], kSoftBreak);
  QuoteText(readerState.shown.text, false);
  std::vector<std::string> out = buffer();
  ASSERT_GE(out.size(), 4u);
  std::vector<std::string> quoted(out.begin(), out.end() - 2);
  for (const std::string& l : quoted) {
    EXPECT_EQ(l.compare(0, 8, " >  JS> "), 0) << l;
    EXPECT_LE(l.size(), kQuoteLongLine + 3) << l;
  }
  EXPECT_EQ(wordsOf(quoted, " >  JS> "), wordsOf({numberedWords(60)}, ""));
  EXPECT_EQ(out[out.size() - 2], " > ");
  EXPECT_EQ(out.back(), " > After");
}

TEST_F(QuoteTest, ParagraphOf150CharactersIsRewrappedAndItsEndStays) {
  std::string para;
  while (para.size() < 150) para += "alpha beta gamma ";
  para.resize(150);
  loadBodyFromBytes(para + "\r\rNext\r", readerState.shown);
  ASSERT_EQ(readerState.shown.text.lineFlags[1], kSoftBreak);
  QuoteText(readerState.shown.text, false);
  std::vector<std::string> out = buffer();
  ASSERT_GE(out.size(), 5u);
  std::vector<std::string> quoted(out.begin(), out.end() - 2);
  for (const std::string& l : quoted) {
    EXPECT_EQ(l.compare(0, 3, " > "), 0);
    EXPECT_LE(l.size(), kQuoteParagraph + 3) << l;
  }
  EXPECT_EQ(wordsOf(quoted, " > "), wordsOf({para}, ""));
  EXPECT_EQ(out[out.size() - 2], " > ");
  EXPECT_EQ(out.back(), " > Next");
}

TEST_F(QuoteTest, QuoteLongerThanTheBufferStopsWithANotice) {
  struct Case {
    const char* what;
    int lines;
    bool soft;
    int quoted;  // lines of the quote before the notice, 0 when it fits
  } cases[] = {
      {"300 short lines fit", 300, false, 0},
      // Each line of 16 words and a number is cut in two: 600 lines of quote.
      {"300 long lines", 300, false, kQuoteMostLines - 1},
      {"300 soft lines", 300, true, kQuoteMostLines - 1},
  };
  for (const Case& c : cases) {
    std::vector<Line> in;
    for (int i = 1; i <= c.lines; ++i) {
      const std::string n = " line" + std::to_string(i);
      in.push_back({c.quoted == 0 ? "Line" + n : numberedWords(16) + n + (c.soft ? " " : ""), c.soft});
    }
    in.back().soft = false;
    std::vector<std::string> original;
    for (const Line& l : in) original.push_back(l.text);
    setBuffer(in);
    QuoteText(readerState.shown.text, false);
    std::vector<std::string> out = buffer();
    if (c.quoted == 0) {
      EXPECT_EQ(out.size(), 300u) << c.what;
      EXPECT_EQ(out.back(), " > Line line300") << c.what;
      continue;
    }
    ASSERT_EQ(out.size(), static_cast<size_t>(c.quoted) + 1) << c.what;
    const std::string& notice = out.back();
    EXPECT_EQ(notice.compare(0, 1, "["), 0) << notice;
    EXPECT_NE(notice.find("left out"), std::string::npos) << notice;
    out.pop_back();
    // The lines kept are the quote's first ones, in order, every word whole.
    std::vector<std::string> kept = wordsOf(out, " > ");
    std::vector<std::string> all = wordsOf(original, "");
    ASSERT_LT(kept.size(), all.size()) << c.what;
    EXPECT_EQ(kept, std::vector<std::string>(all.begin(), all.begin() + kept.size())) << c.what;
    EXPECT_EQ(readerState.shown.text.lines[kMaxLines], "") << "room for the answer";
  }
}

// Random texts as the reader holds them: words (some longer than any line), quoted lines,
// empty lines, paragraphs the reader wrapped. Quoting keeps every word in order; a word is
// broken only where a quoted line cannot hold it, and a quote cut short ends at its notice.
TEST_F(QuoteTest, QuotesKeepTheWordsInOrder) {
  std::mt19937 rng(20270101);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  constexpr size_t kSplitOnlyAbove = kLineMax - kQuotePrefix.size() - 5;  // " AB> " marks
  int cutShortRounds = 0;
  for (int round = 0; round < 300; ++round) {
    std::string body;
    const int stored = pick(1, round % 10 == 0 ? 200 : 12);
    for (int l = 0; l < stored; ++l) {
      if (pick(0, 5) == 0) {
        body += "\r";
        continue;
      }
      if (pick(0, 3) == 0) body += " AB> ";
      const int words = pick(1, 40);
      for (int w = 0; w < words; ++w) {
        const int len = pick(0, 12) == 0 ? pick(40, 130) : pick(1, 9);
        body += std::string(static_cast<size_t>(len), static_cast<char>('a' + pick(0, 25)));
        body += w + 1 < words ? std::string(static_cast<size_t>(pick(1, 2)), ' ') : "";
      }
      body += "\r";
    }
    loadBodyFromBytes(body, readerState.shown);
    // The stored lines as the reader holds them: soft lines joined as they are.
    std::vector<std::string> before{""};
    for (int i = 1; i <= lastLine(readerState.shown.text); ++i) {
      before.back() += readerState.shown.text.lines[i];
      if (readerState.shown.text.lineFlags[i] == kHardBreak) before.emplace_back();
    }
    for (std::string& l : before) l.erase(0, quotePrefix(l).size());
    QuoteText(readerState.shown.text, false);
    std::vector<std::string> after;
    bool cutShort = false;
    for (const std::string& l : buffer()) {
      if (l.compare(0, kQuotePrefix.size(), kQuotePrefix) != 0) {
        cutShort = true;  // the notice, the last line
        ++cutShortRounds;
        EXPECT_EQ(lastLine(readerState.shown.text), kQuoteMostLines) << "round " << round;
        break;
      }
      const std::string rest = l.substr(kQuotePrefix.size());
      after.push_back(rest.substr(quotePrefix(rest).size()));
    }
    const std::vector<std::string> in = wordsOf(before, ""), out = wordsOf(after, "");
    size_t o = 0, consumed = 0;
    for (const std::string& w : in) {
      if (o == out.size()) break;
      ++consumed;
      std::string joined = out[o++];
      while (joined.size() < w.size() && o < out.size()) joined += out[o++];
      if (joined != w) {
        // Only the last piece before the notice may be the start of a longer word.
        ASSERT_TRUE(cutShort && o == out.size() && w.compare(0, joined.size(), joined) == 0)
            << "round " << round << ": " << w << " became " << joined;
      } else if (joined != out[o - 1]) {
        EXPECT_GT(w.size(), kSplitOnlyAbove) << "round " << round << ": " << w << " was split";
      }
    }
    EXPECT_EQ(o, out.size()) << "round " << round << ": words the original does not have";
    if (!cutShort) {
      EXPECT_EQ(consumed, in.size()) << "round " << round << ": words lost";
    }
  }
  EXPECT_GT(cutShortRounds, 0) << "no text reached the end of the buffer";
}

TEST_F(QuoteTest, MsgIdOf200CharactersIsQuotedWholeOrNotAtAll) {
  const std::string id = "\x01MSGID: " + std::string(192, 'm');
  for (bool technical : {false, true}) {
    loadBodyFromBytes(id + "\rText\r", readerState.shown);
    ASSERT_GE(lastLine(readerState.shown.text), 4);  // the reader wrapped it into three lines
    QuoteText(readerState.shown.text, technical);
    // Re-wrapping may move blanks (and take the next line into the paragraph); every other
    // character is there, in order.
    std::string joined;
    for (const std::string& l : buffer()) {
      EXPECT_EQ(l.compare(0, 3, " > "), 0) << l;
      for (char c : l.substr(3))
        if (c != ' ') joined += c;
    }
    EXPECT_EQ(joined, (technical ? "^aMSGID:" + std::string(192, 'm') : "") + "Text");
  }
}

TEST_F(QuoteTest, StripControlLinesKeepsTextAndSpacing) {
  setBuffer({{"\x01MSGID: 1:1/1 1"}, {"Hello"}, {""}, {"\x01" "PATH: 1/1"}, {"World"},
             {"--- x"}, {" * Origin: long origin", true}, {"(2:280/1)"}, {"SEEN-BY: 1/1"}});
  StripControlLines(readerState.shown.text);
  EXPECT_EQ(buffer(), (std::vector<std::string>{"Hello", "", "World"}));
}

TEST_F(QuoteTest, QuotePrefix) {
  EXPECT_EQ(quotePrefix(" JS> text"), " JS> ");
  EXPECT_EQ(quotePrefix(" JS>  AB> text"), " JS>  AB> ");
  EXPECT_EQ(quotePrefix(">text"), ">");
  EXPECT_EQ(quotePrefix("Hello> there"), "");  // first mark at position 6
  EXPECT_EQ(quotePrefix("plain"), "");
  // Initials are characters, not bytes.
  EXPECT_EQ(quotePrefix(" ЖК> текст"), " ЖК> ");
  EXPECT_EQ(quotePrefix(" ЖК>  АБ> текст"), " ЖК>  АБ> ");
  EXPECT_EQ(quotePrefix("Привет> там"), "");
}

TEST_F(QuoteTest, UnicodeTextIsMeasuredInColumnsAndCutOnlyBetweenCharacters) {
  std::string run;  // no blank to break at: 100 two-byte letters
  for (int i = 0; i < 100; ++i) run += "Ж";
  std::string wide;  // CJK takes two columns a character
  for (int i = 0; i < 30; ++i) wide += "漢字 ";
  // A paragraph the reader wrapped at 77 bytes, between characters.
  const std::string para = "Съешь же ещё этих мягких французских булок да выпей чаю, " +
                           std::string("Съешь же ещё этих мягких французских булок");
  setBuffer({{run}, {wide}, {para.substr(0, 76), true}, {para.substr(76)}});
  QuoteText(readerState.shown.text, false);
  const std::vector<std::string> out = buffer();
  std::string joinedRun;
  for (const std::string& l : out) {
    EXPECT_TRUE(isValidUtf8(l)) << l;
    if (l.find("Ж") != std::string::npos) joinedRun += l.substr(3);
  }
  EXPECT_EQ(joinedRun, run);
  // Wide characters count twice: the 30 pairs do not fit one quoted line of 67 columns.
  size_t wideLines = 0;
  for (const std::string& l : out) wideLines += l.find("漢") != std::string::npos;
  EXPECT_GE(wideLines, 2u);
  std::vector<std::string> in{run, wide, para};
  std::vector<std::string> words = wordsOf(out, " > ");
  std::vector<std::string> expected = wordsOf(in, "");
  // The run is cut without a blank: its pieces are words of their own.
  expected.erase(expected.begin());
  words.erase(std::remove_if(words.begin(), words.end(),
                             [](const std::string& w) { return w.find("Ж") != std::string::npos; }),
              words.end());
  EXPECT_EQ(words, expected);
}

}  // namespace
}  // namespace kavel
