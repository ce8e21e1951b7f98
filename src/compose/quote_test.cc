#include "compose/quote.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/msgtext.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace kavel {
namespace {

using namespace std::string_literals;

struct Line {
  std::string text;
  bool soft = false;
};

void setBuffer(const std::vector<Line>& lines) {
  clearMsgLines();
  int i = 1;
  for (const Line& l : lines) {
    msgLines.lines[i] = l.text;
    msgLines.lineFlags[i] = l.soft ? kSoftBreak : kHardBreak;
    ++i;
  }
}

std::vector<std::string> buffer() {
  std::vector<std::string> v;
  for (int i = 1; i <= lastLine(); ++i) v.push_back(msgLines.lines[i]);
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
      EXPECT_LE(msgLines.lines[i].size(), kLineMax) << "line " << i;
      EXPECT_EQ(msgLines.lineFlags[i], kHardBreak) << "line " << i;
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
      {"plain line without blanks is cut at 47", {{std::string(60, 'z')}}, false,
       {" > " + std::string(47, 'z'), " > " + std::string(13, 'z')}},
      // A soft line longer than 57 gives its end to the next line of the paragraph.
      {"paragraph re-wrapped to 57", {{a30 + " " + b39, true}, {std::string(10, 'c')}}, false,
       {" > " + a30 + " ", " > " + b39 + " " + std::string(10, 'c')}},
      {"short soft lines stay", {{std::string(40, 'a'), true}, {std::string(30, 'b')}}, false,
       {" > " + std::string(40, 'a'), " > " + std::string(30, 'b')}},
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
    QuoteText(c.technical);
    EXPECT_EQ(buffer(), c.out) << c.what;
  }
}

TEST_F(QuoteTest, QuotedLineCutAfterItsMarks) {
  // The marks repeated on the piece cut off: 80 characters with the last blank by 47 at 40.
  std::string line = " JS> " + std::string(34, 'a') + " " + std::string(40, 'b');
  ASSERT_EQ(line.size(), 80u);
  setBuffer({{line}});
  QuoteText(false);
  EXPECT_EQ(buffer(), (std::vector<std::string>{" >  JS> " + std::string(34, 'a') + " ",
                                                " >  JS> " + std::string(40, 'b')}));
  // No blank beyond the marks: cut at 47 like a word that does not fit (a cut right after the
  // marks would give the same line again until the buffer is full).
  setBuffer({{" JS> " + std::string(75, 'x')}, {"After"}});
  QuoteText(false);
  EXPECT_EQ(buffer(), (std::vector<std::string>{" >  JS> " + std::string(42, 'x'),
                                                " >  JS> " + std::string(33, 'x'), " > After"}));
  // Marks as long as the cut: the rest goes on without them.
  setBuffer({{std::string(60, '>') + " tail of it " + std::string(20, 't')}, {"After"}});
  QuoteText(false);
  std::vector<std::string> out = buffer();
  ASSERT_LE(out.size(), 5u);
  EXPECT_EQ(out.back(), " > After");
}

TEST_F(QuoteTest, JoinedQuoteLinesLoseNoWord) {
  // A quoted paragraph the reader wrapped into soft lines: joining the piece cut off with the
  // next line passes 80 characters, and every word must still be there, in order.
  const std::string text = " JS> " + numberedWords(60);
  loadBodyFromBytes(text + "\r\rAfter\r", currentHeader);
  ASSERT_GE(lastLine(), 3);
  ASSERT_EQ(msgLines.lineFlags[1], kSoftBreak);
  QuoteText(false);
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
  loadBodyFromBytes(para + "\r\rNext\r", currentHeader);
  ASSERT_EQ(msgLines.lineFlags[1], kSoftBreak);
  QuoteText(false);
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

TEST_F(QuoteTest, NeverWritesBeyondLine300) {
  // Line 300 too long for the third pass has no line 301 to give its end to: it stays whole.
  std::vector<Line> in;
  for (int i = 1; i <= 299; ++i) in.push_back({"Line " + std::to_string(i)});
  in.push_back({std::string(30, 'x') + " " + std::string(29, 'y')});
  setBuffer(in);
  QuoteText(false);
  EXPECT_EQ(msgLines.lines[299], " > Line 299");
  EXPECT_EQ(msgLines.lines[300], " > " + std::string(30, 'x') + " " + std::string(29, 'y'));

  // A full buffer of long lines and of soft ones: quoting ends, and only the end is lost.
  for (bool soft : {false, true}) {
    in.clear();
    for (int i = 1; i <= 300; ++i) in.push_back({numberedWords(12) + " line" + std::to_string(i), soft});
    in.back().soft = false;
    setBuffer(in);
    QuoteText(false);
    EXPECT_EQ(lastLine(), 300);
    EXPECT_EQ(wordsOf({msgLines.lines[1], msgLines.lines[2]}, " > ").front(), "w1");
  }
}

TEST_F(QuoteTest, MsgIdOf200CharactersIsQuotedWholeOrNotAtAll) {
  const std::string id = "\x01MSGID: " + std::string(192, 'm');
  for (bool technical : {false, true}) {
    loadBodyFromBytes(id + "\rText\r", currentHeader);
    ASSERT_GE(lastLine(), 4);  // the reader wrapped it into three lines
    QuoteText(technical);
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
  StripControlLines();
  EXPECT_EQ(buffer(), (std::vector<std::string>{"Hello", "", "World"}));
}

TEST_F(QuoteTest, QuotePrefix) {
  EXPECT_EQ(quotePrefix(" JS> text"), " JS> ");
  EXPECT_EQ(quotePrefix(" JS>  AB> text"), " JS>  AB> ");
  EXPECT_EQ(quotePrefix(">text"), ">");
  EXPECT_EQ(quotePrefix("Hello> there"), "");  // first mark at position 6
  EXPECT_EQ(quotePrefix("plain"), "");
}

}  // namespace
}  // namespace kavel
