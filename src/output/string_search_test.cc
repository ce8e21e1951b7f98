#include "output/string_search.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/header.h"
#include "output/output_testing.h"
#include "translate/translate.h"
#include "ui/keys.h"
#include "ui/ui_state.h"

namespace kavel::testing {
namespace {

using namespace std::literals;

// The text fed in blocks as given: whether it is seen.
bool seenIn(std::string_view text, const std::vector<std::string>& blocks) {
  TextMatcher m(text);
  for (const std::string& b : blocks)
    if (m.feed(b)) return true;
  return false;
}

TEST(TextMatcher, EveryOccurrenceCaseAndBoundaries) {
  const std::string longText(75, 'x');
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> blocks;
    bool seen;
  } cases[] = {
      {"begins inside an earlier partial match", "aab", {"aaab"}, true},
      {"ab in aab", "ab", {"aab"}, true},
      {"border of a border", "abab", {"abaabab"}, true},
      {"periodic text", "aabaab", {"aabaaabaab"}, true},
      {"near miss", "abc", {"abxabdab"}, false},
      {"case of a-z ignored both ways", "HeLLo", {"say hEllO"}, true},
      {"high bytes compare as they are", "caf\x82", {"CAF\x90"}, false},
      {"high bytes match themselves", "caf\x82", {"a caf\x82"}, true},
      {"no folding beyond letters", "[", {"{"}, false},
      {"across a block boundary", "abc", {"xxab", "cyy"}, true},
      {"one byte a block", "abc", {"a", "b", "c"}, true},
      {"a partial match broken at the boundary", "abc", {"xab", "xc"}, false},
      {"overlap across the boundary", "aab", {"aa", "ab"}, true},
      {"one character", "q", {"", "Q"}, true},
      {"NULs in the text", "a\0b"s, {"x", "a\0b"s}, true},
      {"76 characters", longText + "y", {longText.substr(0, 40), longText.substr(40) + "y"}, true},
      {"76 characters, one short", longText + "y", {longText.substr(1) + "y"}, false},
      {"nothing fed", "a", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(seenIn(c.text, c.blocks), c.seen) << c.what;

  TextMatcher m("abc");
  EXPECT_FALSE(m.feed("xab"));
  m.restart();  // a new file: the "ab" before does not count
  EXPECT_FALSE(m.feed("c"));
  EXPECT_TRUE(m.feed("abc"));
  EXPECT_FALSE(TextMatcher("").feed("anything"));
}

class SearchTest : public OutputFixture {
 protected:
  AreaPos area_;
  void SetUp() override {
    OutputFixture::SetUp();
    area_ = addTestArea("Echo", kAreaEcho, -1, "ECHO");
  }
  // The whole search with no key pressed.
  SearchOutcome search(std::string_view text) { return searchMessages(area_, text, {}, {}); }
  uint16_t marked() { return areaAt(area_)->marked; }
  void putRaw(uint16_t n, const std::string& bytes) { writeRaw(area_, std::to_string(n) + ".msg", bytes); }
};

TEST_F(SearchTest, HeaderBodyAndKludgesAllCount) {
  MsgHeader h = header("Weekend plans");
  h.fromName = "Oskar Sender";
  writeMessage(area_, 1, h, {"Nothing here"});
  writeMessage(area_, 2, header("Other"), {"\x01MSGID: 2:280/77 abcdef01", "text"});
  writeMessage(area_, 3, header("Other"), {"It mentions OSKAR in the body"});
  writeMessage(area_, 4, header("Other"), {"plain"});
  enter(area_, 1);
  struct Case {
    const char* text;
    std::vector<uint16_t> marked;
  } cases[] = {
      {"oskar", {1, 3}},          // sender in the header, and a body
      {"WEEKEND", {1}},           // subject
      {"280/77 ABCDEF", {2}},     // a kludge value
      {"05 Mar 01", {1, 2, 3, 4}},  // the date field of every header
  };
  for (const Case& c : cases) {
    for (MsgEntry& e : msgList.entries) e.markedFlag = false;
    areaAt(area_)->marked = 0;
    SearchOutcome r = search(c.text);
    EXPECT_TRUE(r.found) << c.text;
    EXPECT_EQ(r.first, c.marked.front()) << c.text;
    EXPECT_EQ(markedNumbers(), c.marked) << c.text;
    EXPECT_EQ(marked(), c.marked.size()) << c.text;
  }
}

TEST_F(SearchTest, AwkwardFilesAndReadBoundaries) {
  const std::string head(storedHeaderBytes(storeHeader(header("S"))));
  putRaw(1, "");                                       // 0 bytes
  putRaw(2, head + std::string(10 << 20, 'x') + "NEEDLE");  // 10 MB, no NUL, at its very end
  putRaw(3, head + "ne\0\0ed\0le\0needle\0"s);          // NULs inside
  // Straddling byte 1000/1001 and the boundary of every read.
  std::string at1000(2000, '.');
  at1000.replace(997, 6, "needle");
  putRaw(4, at1000);
  std::string atBlock(70000, '.');
  atBlock.replace(32768 - 3, 6, "needle");
  putRaw(5, atBlock);
  putRaw(6, head + "nee");                              // only a start, at the end
  putRaw(7, head + "dle and more");                     // the rest does not carry over
  ::mkfifo((areaDir(area_) / "8.msg").c_str(), 0600);   // not a file: skipped, never waited on
  enter(area_, 1);
  SearchOutcome r = search("needle");
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.first, 2);
  EXPECT_EQ(markedNumbers(), (std::vector<uint16_t>{2, 3, 4, 5}));
}

TEST_F(SearchTest, MarksOnceAndNothingChangesWithoutAHit) {
  writeMessageRange(area_, 1, 5);
  enter(area_, 1);
  msgList.entries[2].markedFlag = true;  // message 2 marked before
  areaAt(area_)->marked = 1;
  SearchOutcome r = search("Text of");
  EXPECT_EQ(markedNumbers(), (std::vector<uint16_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(marked(), 5);
  r = search("nowhere to be found");
  EXPECT_FALSE(r.found);
  EXPECT_EQ(marked(), 5);
}

TEST_F(SearchTest, StoppedBetweenFilesKeepsTheMarksSoFar) {
  writeMessageRange(area_, 1, 6);
  enter(area_, 1);
  std::vector<uint16_t> asked, done;
  SearchOutcome r = searchMessages(
      area_, "text of",
      [&](uint16_t n) {
        asked.push_back(n);
        return n != 4;
      },
      [&](uint16_t n, bool found) {
        EXPECT_TRUE(found);
        done.push_back(n);
      });
  EXPECT_TRUE(r.stopped);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(asked, (std::vector<uint16_t>{1, 2, 3, 4}));
  EXPECT_EQ(done, (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(markedNumbers(), (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(marked(), 3);
}

TEST_F(SearchTest, DialogProgressAndResult) {
  writeMessages(area_, {3, 8, 12});
  writeMessage(area_, 20, header("Needle"), {"x"});
  writeMessage(area_, 30, header("Other"), {"a needle"});
  enter(area_, 3);
  scriptText("needle");
  runUntilKeysRunOut([&] {
    uint16_t n = 0;
    stringSearch(area_, n);
  });
  EXPECT_EQ(textAt(2, 6, 13), "String Search");
  EXPECT_EQ(textAt(27, 11, 27), "Enter string to search for.");  // on the top frame
  EXPECT_EQ(textAt(3, 12, 6), "needle");

  SetUp();
  area_ = addTestArea("Echo", kAreaEcho, -1, "ECHO");
  writeMessages(area_, {3, 8, 12});
  writeMessage(area_, 20, header("Needle"), {"x"});
  writeMessage(area_, 30, header("Other"), {"a needle"});
  enter(area_, 3);
  uint16_t n = 3;
  scriptText("needle<Enter>x");  // a key during the search is dropped
  EXPECT_TRUE(stringSearch(area_, n));
  EXPECT_EQ(n, 20);
  EXPECT_EQ(markedNumbers(), (std::vector<uint16_t>{20, 30}));
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(openWindowCount(), 0);

  // Esc in the field, an empty text, or Esc typed ahead before the first file: nothing.
  for (const char* keys : {"abc<Esc>", "<Enter>", "Text<Enter><Esc>"}) {
    n = 7;
    scriptText(keys);
    EXPECT_FALSE(stringSearch(area_, n)) << keys;
    EXPECT_EQ(n, 7) << keys;
    EXPECT_EQ(scriptRemaining(), 0u) << keys;
  }
  EXPECT_EQ(marked(), 2);
}

std::vector<std::string> gProgress;
void recordProgress(bool) {
  std::string row = textAt(3, 13, 31);
  if (row.rfind("Searching", 0) == 0) gProgress.push_back(row);
}

TEST_F(SearchTest, ProgressShownForTheFirstAndTheLastFile) {
  UiBackend backend = *headlessBackend();
  backend.update = recordProgress;
  setBackend(&backend);
  gProgress.clear();
  writeMessages(area_, {3, 8});
  writeMessage(area_, 12, header("Needle"), {"x"});
  enter(area_, 3);
  scriptText("needle<Enter>");
  uint16_t n = 0;
  EXPECT_TRUE(stringSearch(area_, n));
  setBackend(headlessBackend());
  ASSERT_GE(gProgress.size(), 2u);
  EXPECT_EQ(gProgress.front(), "Searching message : 3          ");
  EXPECT_EQ(gProgress.back(), "Searching message : 12    Found");
}

TEST_F(SearchTest, TypedTextIsInTheMessageCharacterSet) {
  Translation t = identityTranslation();
  t.typing[0x84] = 0xE4;   // a-umlaut typed on the PC screen is 0xE4 in the messages
  t.showing[0xE4] = 0x84;
  setCurrentTranslation(t);
  writeMessage(area_, 1, header("S"), {"Gr\xE4" "ber"});
  writeMessage(area_, 2, header("S"), {"Gr\x84" "ber"});
  enter(area_, 1);
  uint16_t n = 0;
  scriptText("gr<c:132>ber<Enter>");
  EXPECT_TRUE(stringSearch(area_, n));
  EXPECT_EQ(markedNumbers(), std::vector<uint16_t>{1});
}

TEST_F(SearchTest, EmptyAreaAndTheReaderCommand) {
  uint16_t n = 5;
  enter(area_, 0);
  EXPECT_FALSE(stringSearch(area_, n));  // no message: no dialog
  EXPECT_EQ(openWindowCount(), 0);
  searchCommand(readerState);
  EXPECT_EQ(scriptRemaining(), 0u);

  writeMessages(area_, {1, 2, 3});
  writeMessage(area_, 4, header("S"), {"the needle"});
  enter(area_, 2);
  scriptText("NEEDLE<Enter>");
  searchCommand(readerState);
  EXPECT_EQ(readerState.currentMsg, 4);
  EXPECT_TRUE(readerState.reloadMsg);
  EXPECT_EQ(readerState.direction, Direction::forward);
  EXPECT_TRUE(readerState.redrawCounters);
}

}  // namespace
}  // namespace kavel::testing
