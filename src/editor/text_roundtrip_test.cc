// Text saved and read back keeps its words and its hard line ends: random texts under a fixed
// seed, and the cases that once went wrong as table rows.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/editor_testing.h"
#include "editor/text_roundtrip_testing.h"

namespace kavel {
namespace {

using testing::LineEnds;
using testing::TextCase;
using testing::TextPath;

class Text : public testing::EditorFixture {};

TEST_F(Text, RandomTextsKeepTheirWordsAndHardLineEnds) {
  std::mt19937 rng(20270101);
  for (int round = 0; round < 600; ++round) {
    // The modulo over mt19937 draws the same numbers with every standard library, so the round in
    // a failure message names the same text on each run. One generator serves all the rounds:
    // changing how many draws a text takes changes the texts after it.
    TextCase c = testing::randomTextCase([&](uint32_t n) { return static_cast<uint32_t>(rng() % n); });
    const std::string fault = testing::textRoundTripFault(c);
    ASSERT_EQ(fault, "") << "round " << round;
  }
}

TEST_F(Text, CasesThatOnceLostOrChangedText) {
  std::string url = "https://example.org/";
  url.append(90, 'a');
  std::string longWord(170, 'q');
  longWord.append(" tail");
  struct Row {
    std::string what;
    TextCase c;
  };
  std::vector<Row> rows;
  // The lines as one text, "|" between them.
  auto row = [&](std::string what, const std::string& lines, LineEnds ends, TextPath path) {
    TextCase c;
    size_t from = 0;
    // Each bar closes the line before it, and the push after the loop adds the rest: "one
    // two||three" gives "one two", "" and "three".
    for (size_t bar; (bar = lines.find('|', from)) != std::string::npos; from = bar + 1)
      c.lines.push_back(lines.substr(from, bar - from));
    c.lines.push_back(lines.substr(from));
    // Only an import reads the ends; in a typed row they change nothing.
    c.ends = ends;
    c.path = path;
    rows.push_back(Row{std::move(what), std::move(c)});
  };
  row("a URL longer than the line, typed", std::string("see ").append(url).append(" there"), LineEnds::kCrLf,
      TextPath::kTyping);
  row("a URL longer than the line, imported", std::string(url).append("|next"), LineEnds::kCrLf, TextPath::kImport);
  row("an imported line without blanks", std::string(200, 'z'), LineEnds::kLf, TextPath::kImport);
  // The 0x8D stays right before the LF here: importedFile adds a letter only when a blank stands
  // before it.
  row("CP866 ON at a line end in an LF file", "\x8E\x8D|next", LineEnds::kLf, TextPath::kImport);
  row("UTF-8 Tokyo in an LF file", "Toky\xC5\x8D|next", LineEnds::kLf, TextPath::kImport);
  row("ON at a line end, typed", "\x8E\x8D|next", LineEnds::kCrLf, TextPath::kTyping);
  row("two paragraphs and an empty line", "one two||three", LineEnds::kCr, TextPath::kTyping);
  // The 170 letters wrap into pieces of 78, 78 and 14 with soft ends between them, which the check
  // joins into one word again.
  row("a word cut at 78 by typing", longWord, LineEnds::kCr, TextPath::kTyping);
  for (const Row& r : rows) EXPECT_EQ(testing::textRoundTripFault(r.c), "") << r.what;
}

}  // namespace
}  // namespace kavel
