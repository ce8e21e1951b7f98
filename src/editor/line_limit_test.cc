// The 300-line limit as the keys meet it: every command that would push text out of the buffer
// is refused with a notice and leaves the text as it was; a paste that runs past the limit says
// how many of its lines were left out.
#include <gtest/gtest.h>

#include <string>

#include "reader/reader_state.h"
#include "editor/editor.h"
#include "editor/editor_testing.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel {
namespace {

using testing::Lines;

// 300 numbered lines, hard-ended.
Lines fullText() {
  Lines l;
  for (int i = 1; i <= kMaxLines; ++i) l.push_back("line " + std::to_string(i));
  return l;
}

// One paragraph of 300 soft-ended lines of 76 characters.
Lines fullParagraph() {
  Lines l;
  for (int i = 1; i <= kMaxLines; ++i) {
    std::string words;
    while (words.size() < 70) words += "word ";
    words += std::to_string(100000 + i) + " ";
    l.push_back(words + (i < kMaxLines ? "~" : ""));
  }
  return l;
}

class LineLimit : public testing::EditorFixture {
 protected:
  // The keys, then the editor waits: the screen shows what the last key left.
  void runUntilKeysRunOut(std::string_view keys) {
    scriptText(keys);
    EXPECT_THROW(EditText(readerState.shown, false), ScriptExhausted);
  }
  bool noticeShown(std::string_view what) { return screenDump().find(what) != std::string::npos; }
};

TEST_F(LineLimit, ACommandThatWouldLoseALineIsRefusedWithANotice) {
  const std::string toEnd = "<s:118>";               // Ctrl-PgDn: line 300
  const std::string markTwo = "<c:11>B<s:80><s:80><c:11>K";  // lines 1..2, cursor on 3
  struct Case {
    const char* what;
    Lines text;
    std::string keys;
  } cases[] = {
      {"Enter in the middle", fullText(), "<s:80><s:80><c:13>"},
      {"Enter on line 300", fullText(), toEnd + "<c:13>"},
      {"^N", fullText(), "<c:14>"},
      {"F3", fullText(), "<s:61>"},
      // ^Y makes room, typing on line 300 fills it again, ^QL would push it out.
      {"^QL", fullText(), "<c:25>" + toEnd + "<s:80>x<c:17>L"},
      {"^KC", fullText(), markTwo + "<s:80><c:11>C"},
      {"^KE", fullText(), markTwo + "<c:11>E"},
      {"typing a character at the end of line 300", fullText(), toEnd + "<s:79>" + std::string(70, 'x')},
      {"the re-flow of a 300-line paragraph", fullParagraph(), "abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    setText(c.text);
    const Lines before = text();
    runUntilKeysRunOut(c.keys);
    EXPECT_TRUE(noticeShown("The text is full: 300 lines")) << screenDump();
    // The notice is closed with Enter; the text is what it was before the refused key.
    while (openWindowCount() > 0) CloseWindow();
    Lines after = text();
    if (std::string(c.what).starts_with("^QL")) {
      // ^Y and the typed x did their work; only ^QL was refused.
      ASSERT_EQ(after.size(), 300u);
      EXPECT_EQ(after[299], "x");
      EXPECT_EQ(after[0], "line 2");
    } else if (std::string(c.what).starts_with("typing")) {
      // The characters that fitted went in; the one that would need line 301 did not.
      EXPECT_EQ(after.size(), 300u);
      EXPECT_EQ(after[299].size(), 77u);
      EXPECT_EQ(Lines(after.begin(), after.end() - 1), Lines(before.begin(), before.end() - 1));
    } else if (std::string(c.what).starts_with("the re-flow")) {
      // The first characters fit in line 1's slack; none of them pushed the paragraph out.
      EXPECT_EQ(after.size(), 300u);
      EXPECT_EQ(Lines(after.begin() + 1, after.end()), Lines(before.begin() + 1, before.end()));
      EXPECT_EQ(after[299], before[299]);
    } else {
      EXPECT_EQ(after, before);
    }
  }
}

TEST_F(LineLimit, APastePastLine300SaysHowManyLinesWereLeftOut) {
  Lines l = fullText();
  l.resize(297);
  setText(l);
  // To line 298, then the paste: three lines fit, the fourth and fifth do not.
  runUntilKeysRunOut("<s:118><s:80>one<c:13>two<c:13>three<c:13>four<c:13>five");
  EXPECT_TRUE(noticeShown("The text is full: 300 lines")) << screenDump();
  EXPECT_TRUE(noticeShown("2 lines of the paste left out")) << screenDump();
  while (openWindowCount() > 0) CloseWindow();
  const Lines after = text();
  ASSERT_EQ(after.size(), 300u);
  EXPECT_EQ(after[297], "one");
  EXPECT_EQ(after[298], "two");
  EXPECT_EQ(after[299], "three");  // nothing of "four" or "five" glued to it
}

}  // namespace
}  // namespace kavel
