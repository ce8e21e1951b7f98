#include "reader/area_list.h"

#include <string>

#include "platform/text.h"
#include "reader/reader_testing.h"
#include "ui/keys.h"
#include "ui/colors.h"
#include "ui/headless.h"
#include "core/header.h"
#include "translate/translate.h"
#include "ui/screen.h"

namespace kavel::testing {
namespace {

class AreaListTest : public ReaderFixture {
 protected:
  // Areas named "Area 1" ... "Area n" (netmail, not scanned).
  void addAreas(int n) {
    for (int i = 1; i <= n; ++i) addTestArea("Area " + std::to_string(i));
  }
  // The configured number shown on a list row (screen row 4 is the first).
  std::string numberOnRow(int row) { return trimBlanks(textAt(4, row, 5)); }
  bool rowSelected(int row) { return charAt(3, row) == 0x10 && charAt(78, row) == 0x11; }
  uint16_t run(uint16_t start, const char* keys, AreaListMode mode = kAreaListChange) {
    AreaPos area(start);
    scriptText(keys);
    AreaList(area, mode);
    EXPECT_EQ(openWindowCount(), 0);
    EXPECT_EQ(scriptRemaining(), 0u) << keys;
    return area.value;
  }
};

TEST_F(AreaListTest, FirstVisibleRowKeepsThePageFull) {
  struct Case {
    uint16_t area, visible, count, first;
  } cases[] = {{29, 18, 30, 13}, {1, 18, 30, 1},  {15, 18, 30, 6}, {30, 18, 30, 13},
               {2, 3, 3, 1},     {9, 18, 30, 1},  {10, 18, 30, 1}, {11, 18, 30, 2},
               {4000, 18, 5000, 3991}};
  for (const Case& c : cases) {
    EXPECT_EQ(areaListFirstVisible(c.area, c.visible, c.count), c.first)
        << c.area << " of " << c.count;
  }
}

TEST_F(AreaListTest, ThirtyAreasWithTheBarOn29) {
  addAreas(30);
  AreaPos area(29);
  runUntilKeysRunOut([&] { AreaList(area, kAreaListChange); });
  EXPECT_EQ(numberOnRow(4), "13");   // not 20: 20 + 17 would pass 30
  EXPECT_EQ(numberOnRow(21), "30");  // V = 18 rows: 4..21
  EXPECT_TRUE(rowSelected(20));
  EXPECT_EQ(attrAt(10, 20), makeAttr(colorSlot(8), colorSlot(9)));
  EXPECT_EQ(attrAt(10, 19), makeAttr(colorSlot(7), colorSlot(5)));
  EXPECT_FALSE(rowSelected(19));
}

TEST_F(AreaListTest, FrameHeadingsTitleAndRowLayout) {
  AreaPos net = addTestArea("Netmail", kAreaNetmail, 1);
  addTestArea("A very long echo area name that is cut", kAreaEcho, 12345, "FIDO.CHAT.VERY.LONG");
  addTestArea("Local", kAreaLocal, 3);
  writeMessages(net, {1, 2, 7});
  setLastRead(net, 2);
  ScanArea(net, false);
  AreaPos area(2);
  runUntilKeysRunOut([&] { AreaList(area, kAreaListChange); });

  EXPECT_NE(RowText(2).find(" Change Area "), std::string::npos);
  EXPECT_EQ(textAt(4, 3, 16), "Nr   Type   Name");
  EXPECT_EQ(textAt(45, 3, 33), "EchoName       High  Total UnRead");
  EXPECT_NE(RowText(23).find(" Move highlighted bar and press ENTER to choose area "),
            std::string::npos);
  EXPECT_EQ(charAt(2, 22), 0xC3);
  EXPECT_EQ(textAt(3, 22, 76), std::string(76, '\xC4'));
  EXPECT_EQ(charAt(79, 22), 0xB4);

  // marker, number 5, type 7, name 28, blank, tag 14, blank, counters 6 + 6 + 6, marker
  const std::string blank(1, ' ');
  EXPECT_EQ(textAt(3, 4, 76), blank + "1    " + "MATRIX " + "Netmail" + std::string(21, ' ') +
                                  blank + std::string(14, ' ') + blank + "7     " + "3     " +
                                  "1     " + blank);
  EXPECT_EQ(textAt(3, 5, 76), "\x10" "12345" "ECHO   " "A very long echo area name t" + blank +
                                  "FIDO.CHAT.VERY" + blank + "(Area " + "not sc" + "anned)" +
                                  "\x11");
  EXPECT_EQ(textAt(3, 6, 76), blank + "3    " + "LOCAL  " + "Local" + std::string(23, ' ') +
                                  blank + std::string(14, ' ') + blank +
                                  "(Area not scanned)" + blank);
}

// Names and echo tags were typed in some set too: UTF-8 shows as UTF-8 (a CJK character in
// two columns), others in the set the translation in force is named after; each is cut to its
// columns, so the columns after it stay where they are.
TEST_F(AreaListTest, NamesShowDecodedAndCutByColumns) {
  std::string wide;
  for (int i = 0; i < 20; ++i) wide += "日";
  struct Case {
    const char* inForce;
    std::string name, tag;
    std::string shownName;  // the 28 columns of the name
  };
  const Case cases[] = {
      {"none", "Русская эхо", "RU.ЭХО", "Русская эхо" + std::string(17, ' ')},
      {"CP866", "\x90\xe3\xe1\xe1\xaa\xa0\xef", "RU.SYSOP", "Русская" + std::string(21, ' ')},
      {"none", wide, "JP", wide.substr(0, 14 * 3)},
      {"none", "Esc \x1b[2J", "X", "Esc ←[2J" + std::string(20, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shownName);
    resetEverything();
    Translation t = identityTranslation();
    t.name = c.inForce;
    setCurrentTranslation(t);
    AreaPos a = addTestArea(c.name, kAreaEcho, 7, c.tag);
    writeMessages(a, {1});
    ScanArea(a, false);
    AreaPos area(1);
    runUntilKeysRunOut([&] { AreaList(area, kAreaListChange); });
    EXPECT_EQ(utf8At(16, 4, 28), c.shownName);
    EXPECT_EQ(trimRightChar(utf8At(45, 4, 14)), c.tag.substr(0, c.tag.size() <= 14 ? c.tag.size() : 14));
    EXPECT_EQ(textAt(60, 4, 6), "1     ") << "the counters stay in their columns";
    EXPECT_EQ(charAt(78, 4), 0x11);
    EXPECT_EQ(charAt(79, 4), 0xB3);
  }
}

TEST_F(AreaListTest, TitlesOfTheModes) {
  struct Case {
    AreaListMode mode;
    const char* title;
  } cases[] = {{1, " Change Area "},
               {2, " Forward message in area "},
               {3, " Re-Send message in area "},
               {4, " Copy message into area "},
               {6, " Cross-Reply in area "},
               {5, ""},
               {0, ""}};
  addAreas(2);
  for (const Case& c : cases) {
    EXPECT_STREQ(areaListTitle(c.mode), c.title);
    resetUiState();
    AreaPos area(1);
    runUntilKeysRunOut([&] { AreaList(area, c.mode); });
    std::string title(c.title);
    if (title.empty()) {
      EXPECT_EQ(textAt(3, 2, 76), std::string(76, '\xC4')) << int(c.mode);
    } else {
      EXPECT_EQ(textAt(40 - static_cast<int>(title.size()) / 2, 2, static_cast<int>(title.size())),
                title);
    }
  }
}

TEST_F(AreaListTest, FewerAreasThanRows) {
  addAreas(3);
  AreaPos area(2);
  runUntilKeysRunOut([&] { AreaList(area, kAreaListChange); });
  EXPECT_EQ(numberOnRow(4), "1");
  EXPECT_EQ(numberOnRow(6), "3");
  EXPECT_TRUE(rowSelected(5));
  EXPECT_EQ(trimBlanks(textAt(3, 7, 76)), "");
}

TEST_F(AreaListTest, MovementKeys) {
  addAreas(30);
  struct Case {
    uint16_t start;
    const char* keys;
    uint16_t want;
  } cases[] = {
      {5, "<Up><Enter>", 4},          {1, "<Up><Enter>", 1},
      {5, "<Down><Down><Enter>", 7},  {30, "<Down><Enter>", 30},
      {5, "<MouseUp><MouseLeftButton>", 4}, {5, "<MouseDown><Enter>", 6},
      {17, "<Home><Enter>", 1},       {3, "<End><Enter>", 30},
      {15, "<PgUp><Enter>", 5},       {10, "<PgUp><Enter>", 1},
      {11, "<PgUp><Enter>", 1},       {15, "<PgDn><Enter>", 25},
      {25, "<PgDn><Enter>", 30},      {0, "<Enter>", 1},
      {99, "<Enter>", 30},            {5, "<Left><Right><F5><Enter>", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.start, c.keys), c.want) << c.start << c.keys;
}

TEST_F(AreaListTest, TheVisibleRowsFollowTheBar) {
  addAreas(30);
  AreaPos area(1);
  scriptText("<End><Home><PgDn><PgDn>");  // 1 -> 30 -> 1 -> 11 -> 21
  runUntilKeysRunOut([&] { AreaList(area, kAreaListChange); });
  EXPECT_EQ(numberOnRow(4), "4");  // the bar went below the page: it is on the last row
  EXPECT_TRUE(rowSelected(21));
  EXPECT_EQ(numberOnRow(21), "21");

  resetUiState();
  area = AreaPos(30);
  scriptText("<PgUp><PgUp><Up>");  // 30 -> 20 -> 10 -> 9
  runUntilKeysRunOut([&] { AreaList(area, kAreaListChange); });
  EXPECT_EQ(numberOnRow(4), "9");  // above the page: it is on the first row
  EXPECT_TRUE(rowSelected(4));
}

TEST_F(AreaListTest, EscAndTheRightButtonGiveZero) {
  addAreas(3);
  EXPECT_EQ(run(2, "<Down><Esc>"), 0);
  EXPECT_EQ(run(2, "<MouseRightButton>"), 0);
}

TEST_F(AreaListTest, NoAreasGiveZeroWithoutWaiting) {
  AreaPos area(1);
  AreaList(area, kAreaListChange);
  EXPECT_EQ(area, 0);
  EXPECT_EQ(openWindowCount(), 0);
}

TEST_F(AreaListTest, LetterJumps) {
  addTestArea("ECHO1", kAreaEcho);
  addTestArea("ECHO2", kAreaEcho);
  addTestArea("NETMAIL");
  addTestArea("echo3", kAreaEcho);
  addTestArea("");  // no hot letter
  struct Case {
    uint16_t start;
    const char* keys;
    uint16_t want;
  } cases[] = {
      {1, "E<Enter>", 2},       // own letter: the search starts after it
      {1, "EE<Enter>", 4},      // lower-case names count
      {1, "EEE<Enter>", 4},     // no wrap: stays on the last one
      {3, "e<Enter>", 1},       // another letter: from the first area
      {3, "N<Enter>", 3},       // itself is not found again: stays
      {2, "X<Enter>", 2},       // nothing found
      {5, "n<Enter>", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.start, c.keys), c.want) << c.start << c.keys;
}

TEST_F(AreaListTest, PressingERepeatedlyStaysOnTheLastEcho) {
  addTestArea("ECHO1", kAreaEcho);
  addTestArea("ECHO2", kAreaEcho);
  addTestArea("NETMAIL");
  EXPECT_EQ(run(1, "E<Enter>"), 2);
  EXPECT_EQ(run(1, "EE<Enter>"), 2);
}

TEST_F(AreaListTest, TypedAreaNumbers) {
  addTestArea("Five", kAreaNetmail, 5);
  addTestArea("One", kAreaEcho, 1);
  addTestArea("Big", kAreaEcho, 12345);
  addTestArea("Max", kAreaEcho, 65535);
  EXPECT_EQ(run(1, "1<Enter>"), 2);  // configured number 1 is the second row
  EXPECT_EQ(run(2, "5<Enter>"), 1);
  EXPECT_EQ(run(1, "12345<Enter>"), 3);  // five digits
  EXPECT_EQ(run(1, "65535<Enter>"), 4);
  // A number no area has, a number beyond 16 bits, Esc: the list stays open on its bar.
  EXPECT_EQ(run(3, "7<Enter><Enter>"), 3);
  EXPECT_EQ(run(3, "77777<Enter><Enter>"), 3);
  EXPECT_EQ(run(3, "1<Esc><Esc>"), 0);
  EXPECT_EQ(run(3, "1<Backspace><Enter><Enter>"), 3);  // empty is not a number
}

TEST_F(AreaListTest, GotoAreaPromptWindow) {
  addAreas(2);
  AreaPos area(1);
  runUntilKeysRunOut([&] { GotoAreaPrompt('4', area); });
  EXPECT_EQ(textAt(32, 20, 12), "Goto Area : ");
  EXPECT_EQ(textAt(44, 20, 1), "4");
  EXPECT_EQ(charAt(48, 20), 176);  // the field has five places
  EXPECT_EQ(charAt(49, 20), ' ');
  EXPECT_TRUE(CursorVisible());
}

TEST_F(AreaListTest, ThousandsOfAreas) {
  for (int i = 1; i <= 5000; ++i) addTestArea(i % 2 ? "Odd" : "Even", kAreaEcho, i, "", false);
  EXPECT_EQ(run(2500, "<PgDn><Down><Enter>"), 2511);
  EXPECT_EQ(run(1, "4999<Enter>"), 4999);
  EXPECT_EQ(run(4998, "E<Enter>"), 5000);
  EXPECT_EQ(run(4999, "E<Enter>"), 2);  // another letter: from the first area
  AreaPos area(5000);
  runUntilKeysRunOut([&] { AreaList(area, kAreaListChange); });
  EXPECT_EQ(numberOnRow(4), "4983");
  EXPECT_TRUE(rowSelected(21));
}

TEST_F(AreaListTest, FiftyRowsShowMoreAreas) {
  headlessStart(50, 50);
  addAreas(60);
  AreaPos area(1);
  runUntilKeysRunOut([&] { AreaList(area, kAreaListChange); });
  EXPECT_EQ(numberOnRow(46), "43");  // V = 43 rows: 4..46
  EXPECT_EQ(charAt(2, 47), 0xC3);
  EXPECT_NE(RowText(48).find("press ENTER"), std::string::npos);
}

}  // namespace
}  // namespace kavel::testing
