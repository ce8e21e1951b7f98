#include "output/string_search.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/header.h"
#include "msgbase/jam/jam_testing.h"
#include "msgbase/message_base.h"
#include "output/output_testing.h"
#include "translate/charsets.h"
#include "translate/translate.h"
#include "translate/utf8.h"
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

// The bytes of a text in a set (every character of the samples is in it).
std::string in(std::u32string_view text, std::string_view set) {
  const Encoded e = encodeText(text, *charsetByName(set));
  EXPECT_TRUE(e.ok()) << set;
  return e.bytes;
}

// A text typed once is found in each message as the reader shows it: the message's set (its
// CHRS line, or UTF-8 found in a body without one), letters of any case in Latin with accents,
// Cyrillic and Greek. Each case is one message in an area of its own.
TEST_F(SearchTest, TheTypedTextIsFoundInEachMessagesOwnSet) {
  const std::string chrs866 = "\x01" "CHRS: CP866 2\r", koi8 = "\x01" "CHRS: KOI8-R 2\r";
  const std::string longLine = std::string(76, '-') + " " + in(U"ПРИВЕТ", "CP866") + "\r";
  struct Case {
    const char* what;
    std::u32string_view typed;
    std::string body;
    bool found;
  } cases[] = {
      {"CP866", U"привет", chrs866 + in(U"Всем ПРИВЕТ!", "CP866"), true},
      {"KOI8-R", U"привет", koi8 + in(U"Всем ПРИВЕТ!", "KOI8-R"), true},
      {"CP1251", U"Привет", "\x01" "CHRS: CP1251 2\r" + in(U"всем привет", "CP1251"), true},
      {"UTF-8 named", U"привет", "\x01" "CHRS: UTF-8 4\r" + encodeUtf8(U"Всем ПрИвЕт"), true},
      {"UTF-8 found in a body naming no set", U"ПРИВЕТ", encodeUtf8(U"всем привет\r"), true},
      {"CHARSET line", U"привет", "\x01" "CHARSET: KOI8-R\r" + in(U"ПРИВЕТ", "KOI8-R"), true},
      {"LATIN-1 accents", U"CRÈME BRÛLÉE", "\x01" "CHRS: LATIN-1 2\r" + in(U"une crème brûlée", "LATIN-1"), true},
      {"CP850 accents", U"ÉCOLE", "\x01" "CHRS: CP850 2\r" + in(U"l'école", "CP850"), true},
      {"Greek, final sigma", U"ΣΑΣ", encodeUtf8(U"Καλημέρα σας\r"), true},
      {"German sharp s as typed", U"GRÜßE", encodeUtf8(U"Viele Grüße\r"), true},
      {"the subject in the message's set", U"привет", chrs866 + "x", true},
      {"an accent is not its plain letter", U"creme", "\x01" "CHRS: LATIN-1 2\r" + in(U"crème", "LATIN-1"), false},
      {"CP866 bytes in a message naming KOI8-R", U"привет", koi8 + in(U"привет", "CP866"), false},
      {"a text LATIN-1 cannot hold", U"привет", "\x01" "CHRS: LATIN-1 2\r" + in(U"crème", "LATIN-1"), false},
      {"Greek a Cyrillic set cannot hold", U"σας", chrs866 + in(U"Всем привет", "CP866"), false},
      {"ASCII with an i: dotted capital I in LATIN-5", U"istanbul", "\x01" "CHRS: LATIN-5 2\r" + in(U"İSTANBUL", "LATIN-5"), true},
      {"ASCII with an i: not in the bytes beyond ASCII", U"istanbul", chrs866 + in(U"Стамбул", "CP866"), false},
      {"ASCII in a Cyrillic message", U"FIDO", chrs866 + in(U"Привет, fido!", "CP866"), true},
      {"across the wrap of a long line", U"- привет", chrs866 + longLine, true},
      {"broken at a line end", U"при вет", chrs866 + in(U"при\rвет", "CP866"), false},
  };
  for (const Case& c : cases) {
    SetUp();
    area_ = addTestArea("Echo", kAreaEcho, -1, "ECHO");
    MsgHeader h = header(std::string(c.what) == "the subject in the message's set"
                             ? in(U"ПРИВЕТ", "CP866")
                             : "Subject");
    putRaw(1, std::string(storedHeaderBytes(storeHeader(h))) + c.body + '\0');
    writeMessage(area_, 2, header("Other"), {"nothing of it"});
    enter(area_, 1);
    const SearchOutcome r = search(encodeUtf8(c.typed));
    EXPECT_EQ(r.found, c.found) << c.what;
    EXPECT_EQ(markedNumbers(), c.found ? std::vector<uint16_t>{1} : std::vector<uint16_t>{})
        << c.what;
  }
}

// With READCHARSET FORCE the reader switches to the loaded translation a message's charset line
// names, and the search looks for the text in that set; otherwise the translation in force
// (CP437 here) is the message's set, as the reader shows it.
TEST_F(SearchTest, ReadCharsetForceSearchesInTheSetSwitchedTo) {
  Translation pc = identityTranslation();
  pc.name = "CP437";
  Translation latin = identityTranslation();
  latin.name = "LATIN-1";
  installTranslations({pc, latin});
  setCurrentTranslation(pc);
  const std::string body = "\x01" "CHRS: LATIN-1 2\r" + in(U"Viele Grüße\r", "LATIN-1");
  putRaw(1, std::string(storedHeaderBytes(storeHeader(header("S")))) + body + '\0');
  struct Case {
    bool readCharset, force, found;
  } cases[] = {{false, false, false}, {true, false, false}, {true, true, true}};
  for (const Case& c : cases) {
    config.readCharset = c.readCharset;
    config.readCharsetForce = c.force;
    enter(area_, 1);
    EXPECT_EQ(search(encodeUtf8(U"GRÜßE")).found, c.found) << c.readCharset << c.force;
  }
  // A set no translation is loaded for is no switch: the translation in force stays.
  config.readCharset = config.readCharsetForce = true;
  putRaw(1, std::string(storedHeaderBytes(storeHeader(header("S")))) + "\x01" "CHRS: LATIN-2 2\r" +
                in(U"Viele Grüße\r", "LATIN-2") + '\0');
  enter(area_, 1);
  EXPECT_FALSE(search(encodeUtf8(U"GRÜßE")).found);
}

// The field gives UTF-8, or (from a terminal that types the screen code page) bytes of it.
TEST(SearchText, TypedBytesBecomeUtf8) {
  EXPECT_EQ(searchTextFromTyped("needle"), "needle");
  EXPECT_EQ(searchTextFromTyped(encodeUtf8(U"Grüße привет")), encodeUtf8(U"Grüße привет"));
  EXPECT_EQ(searchTextFromTyped("Gr\x81\xE1" "e"), encodeUtf8(U"Grüße"));  // CP437 bytes
}

// A JAM area: the names, the subject, the kludge and SEEN-BY lines and the text are searched,
// each message in its own set; a deleted message is not.
TEST_F(SearchTest, AJamArea) {
  const std::string base = (root / "fidotest").string();
  ASSERT_TRUE(jam::createBase(base, 1, 1798775009u).ok());
  area_ = addTestArea("Jam", kAreaEcho, -1, "FIDOTEST", false);
  areaAt(area_)->path = base;
  areaAt(area_)->format = BaseFormat::jam;
  auto add = [&](std::string from, std::string subject, std::string text,
                 std::vector<std::pair<uint16_t, std::string>> more = {}) {
    jam::MessageHeader h = jam::testing::messageFrom(from, "All", subject);
    for (auto& [id, data] : more) h.add(id, data);
    return jam::testing::appendOne(base, h, text);
  };
  add("Oskar Sender", "Hello", "plain text\r");                                         // 1
  add("Anna", "Re: Hello", "\x01" "CHRS: CP866 2\r" + in(U"Всем ПРИВЕТ\r", "CP866"));  // 2
  add("Boris", "Hi", encodeUtf8(U"всем привет\r"), {{jam::kMsgId, "2:280/77 abcdef01"}});  // 3
  add("Carl", in(U"ПРИВЕТ", "KOI8-R"), "\x01" "CHRS: KOI8-R 2\r", {{jam::kSeenBy2D, "280/1 99"}});  // 4
  const uint32_t gone = add("Dora", "Needle", "a needle, oskar and привет\r");             // 5
  {
    jam::Writer w;
    ASSERT_TRUE(w.open(base).ok());
    ASSERT_TRUE(w.setAttributes(gone, jam::kMsgDeleted, 0).ok());
  }
  messageBase(area_).scan(area_, true);
  readerState.currentArea = area_;
  readerState.currentMsg = 1;
  struct Case {
    std::u32string_view typed;
    std::vector<uint16_t> marked;
  } cases[] = {
      {U"OSKAR", {1}},               // a name
      {U"привет", {2, 3, 4}},        // text in CP866 and UTF-8, a subject in KOI8-R
      {U"MSGID: 2:280/77 ABC", {3}},  // a kludge line as the reader shows it
      {U"SEEN-BY: 280/1 99", {4}},
      {U"needle", {}},
  };
  for (const Case& c : cases) {
    for (MsgEntry& e : msgList.entries) e.markedFlag = false;
    areaAt(area_)->marked = 0;
    const SearchOutcome r = search(encodeUtf8(c.typed));
    EXPECT_EQ(markedNumbers(), c.marked) << encodeUtf8(c.typed);
    EXPECT_EQ(r.found, !c.marked.empty());
  }
}

}  // namespace
}  // namespace kavel::testing
