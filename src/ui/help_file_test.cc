#include "ui/help_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include "support/test_support.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;

struct TempDir : testing::TempDir {
  TempDir() : testing::TempDir("kavel-helpfile") {}
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path + name, std::ios::binary) << bytes;
    return path + name;
  }
};

HelpPage samplePage() {
  HelpPage p;
  p.title = "Reading and moving";
  p.items[0] = {"Left and Right step through the area.", kHelpItemText, 0, 0, 0};
  p.items[1] = {"Areas", kHelpItemLink, 3, 2, 2};
  p.items[2] = {"", kHelpItemPgDn, 4, 0, 0};
  p.items[19] = {"last item", kHelpItemText, 0, 46 - 9, 12};
  return p;
}

TEST(HelpFileFormat, EncodeDecodeRoundTripAndFixedOffsets) {
  HelpPage p = samplePage();
  std::string bytes = encodeHelpPage(p);
  ASSERT_EQ(bytes.size(), kHelpPageBytes);
  EXPECT_EQ(decodeHelpPage(bytes), p);
  // Byte positions as other tools see them: title length first, item i at 41 + 49 (i - 1).
  EXPECT_EQ(bytes[0], 18);
  EXPECT_EQ(bytes.substr(1, 18), "Reading and moving");
  const size_t item2 = 41 + 49;
  EXPECT_EQ(bytes[item2], 5);
  EXPECT_EQ(bytes.substr(item2 + 1, 5), "Areas");
  EXPECT_EQ(bytes[item2 + 45], kHelpItemLink);
  EXPECT_EQ(bytes[item2 + 46], 3);
  EXPECT_EQ(bytes[item2 + 47], 2);
  EXPECT_EQ(bytes[item2 + 48], 2);
  EXPECT_EQ(bytes[41 + 49 * 19 + 48], 12);  // the last byte of item 20 ends the record
}

TEST(HelpFileFormat, EncodingCutsTextsToTheirFields) {
  HelpPage p;
  p.title = std::string(60, 'T');
  p.items[0] = {std::string(60, 'x'), kHelpItemText, 0, 0, 0};
  HelpPage back = decodeHelpPage(encodeHelpPage(p));
  EXPECT_EQ(back.title, std::string(40, 'T'));
  EXPECT_EQ(back.items[0].text, std::string(44, 'x'));
}

// Help files come from anywhere: every record decodes to something the viewer can draw.
TEST(HelpFileFormat, RobustAgainstDamagedBytes) {
  std::string full = encodeHelpPage(samplePage());
  std::string longLengths = full;
  longLengths[0] = static_cast<char>(255);         // title says 255 characters
  longLengths[41] = static_cast<char>(200);        // item 1 says 200
  std::string oddKinds = full;
  oddKinds[41 + 45] = 9;                            // an unknown kind is kept, never shown
  struct Case {
    const char* label;
    std::string bytes;
    size_t pages;
    size_t titleLength;
    size_t item1Length;
    uint8_t item1Kind;
  } cases[] = {
      {"empty file", "", 0, 0, 0, 0},
      {"one byte short of a page", full.substr(0, kHelpPageBytes - 1), 0, 0, 0, 0},
      {"one page", full, 1, 18, 37, kHelpItemText},
      {"a page and a partial one", full + full.substr(0, 500), 1, 18, 37, kHelpItemText},
      {"all zeros", std::string(kHelpPageBytes, '\0'), 1, 0, 0, kHelpItemNone},
      {"all 0xFF", std::string(kHelpPageBytes * 2, '\xff'), 2, 40, 44, 255},
      {"lengths beyond their fields", longLengths, 1, 40, 44, kHelpItemText},
      {"unknown kind", oddKinds, 1, 18, 37, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<HelpPage> pages = parseHelpFile(c.bytes);
    ASSERT_EQ(pages.size(), c.pages);
    if (pages.empty()) continue;
    EXPECT_EQ(pages[0].title.size(), c.titleLength);
    EXPECT_EQ(pages[0].items[0].text.size(), c.item1Length);
    EXPECT_EQ(pages[0].items[0].kind, c.item1Kind);
    for (const HelpItem& it : pages[0].items) EXPECT_LE(it.text.size(), kHelpTextMax);
  }
  // A record cut short reads as if the rest were zeros.
  HelpPage cut = decodeHelpPage(full.substr(0, 80));
  EXPECT_EQ(cut.title, "Reading and moving");
  EXPECT_EQ(cut.items[0].text, "Left and Right step through the area.");
  EXPECT_EQ(cut.items[0].kind, kHelpItemNone);  // its kind byte lay beyond the cut
}

TEST(HelpFileFormat, ItemPlacesAgainstTheWindow) {
  // Items as {text, kind, target, column, row}.
  struct Case {
    HelpItem item;
    bool inside;
  } cases[] = {
      {{std::string(44, 'x'), kHelpItemText, 0, 0, 0}, true},    // columns 18..61, row 9
      {{"x", kHelpItemText, 0, 46, 0}, true},                    // column 64, the last inside
      {{"xy", kHelpItemText, 0, 46, 0}, false},                  // one past the right side
      {{"x", kHelpItemText, 0, 0, 12}, true},                    // row 21, the last inside
      {{"x", kHelpItemText, 0, 0, 13}, false},                   // row 22 is the frame
      {{"x", kHelpItemText, 0, 200, 200}, false},
      {{"ab", kHelpItemLink, 0, 44, 0}, true},                   // blank, a, b, blank: 61..64
      {{"abc", kHelpItemLink, 0, 44, 0}, false},                 // its closing blank on the frame
      {{"x", kHelpItemPgUp, 0, 250, 250}, true},                 // no place of its own
  };
  for (const Case& c : cases) {
    const HelpItem& it = c.item;
    SCOPED_TRACE(it.text + " kind " + std::to_string(it.kind) + " at " + std::to_string(it.column) +
                 "," + std::to_string(it.row));
    EXPECT_EQ(helpItemInsideWindow(it), c.inside);
  }
  HelpItemSpan link = helpItemSpan({"Areas", kHelpItemLink, 0, 2, 3});  // target 0, at 2,3
  EXPECT_EQ(link.firstColumn, 19);
  EXPECT_EQ(link.lastColumn, 25);
  EXPECT_EQ(link.row, 12);
}

TEST(HelpFileRead, PagesByNumberAndEveryWayOfFailing) {
  TempDir dir;
  HelpPage one = samplePage();
  HelpPage two;
  two.title = "Second";
  const std::string twoPages = encodeHelpPage(one) + encodeHelpPage(two);
  const std::string path = dir.write("KAVEL.HLP", twoPages + "partial");

  HelpPage page;
  int count = 0;
  ASSERT_TRUE(readHelpPage(path, 2, page, count));
  EXPECT_EQ(page, two);
  EXPECT_EQ(count, 2);
  ASSERT_TRUE(readHelpPage(path, 1, page, count));
  EXPECT_EQ(page, one);

  struct Case {
    const char* label;
    std::string path;
    int n;
    int count;
  } cases[] = {
      {"page 0", path, 0, 2},
      {"past the end", path, 3, 2},
      {"negative", path, -1, 2},
      {"no such file", dir.path + "NONE.HLP", 1, -1},
      {"a directory", dir.path, 1, -1},
      {"too short for one page", dir.write("short.hlp", twoPages.substr(0, 1000)), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HelpPage untouched = one;
    EXPECT_FALSE(readHelpPage(c.path, c.n, untouched, count));
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(untouched, one);
  }
  // A pipe under the name is refused at once instead of waiting for a writer.
  const std::string fifo = dir.path + "fifo.hlp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_FALSE(readHelpPage(fifo, 1, page, count));
}

}  // namespace
}  // namespace kavel
