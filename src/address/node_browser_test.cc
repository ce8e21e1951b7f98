#include "address/node_browser.h"

#include <gtest/gtest.h>

#include "address/address_test_util.h"
#include "platform/text.h"
#include "ui/colors.h"
#include "ui/screen.h"

namespace kavel {
namespace {

class NodeBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::resetAddressTest();
    testing::useNodelist(testing::sampleNodelist());
  }
  void TearDown() override { resetAddressState(); }

  // What row 18 shows once the keys are used up (the browser is left open there).
  std::string shownAfter(const char* keys, NetAddress start = {}) {
    clearScript();
    scriptText(keys);
    uint16_t escaped = 7;
    EXPECT_THROW(chooseNode(start, escaped), ScriptExhausted);
    return trimRightChar(textAt(4, 18, 74));
  }
};

TEST_F(NodeBrowserTest, KeysMoveByNodeNetZoneAndRegion) {
  struct Case {
    const char* keys;
    NetAddress start;
    const char* shown;
  } cases[] = {
      {"", {}, "2:2/0 Europe ZC, Amsterdam"},
      {"", {0, 280, 0, 0}, "2:280/0 Net 280, Utrecht"},    // starts on the net of the address
      {"", {0, 281, 0, 0}, "2:2/0 Europe ZC, Amsterdam"},  // an unknown net: the first entry
      {"<Up>", {}, "2:2/0 Europe ZC, Amsterdam"},          // not above entry 1
      {"<Down><Down><Down>", {}, "2:2400/10 Hub North, Kiel"},
      {"<MouseDown><MouseUp><Down>", {}, "2:24/0 Region 24, Berlin"},
      {"<End><Down>", {0, 280, 5, 0}, "2:280/1 Hub Utrecht, Utrecht"},  // other keys: nothing
      {"<Right>", {}, "2:2400/0 Net 2400, Hamburg"},     // the next host entry
      {"<Right><Right>", {}, "2:280/0 Net 280, Utrecht"},
      {"<Right><Right><Right><Right><Right>", {}, "1:280/0 Zone One 280, Boston"},
      {"<Right><Right><Right><Right><Right><Right>", {}, "1:280/0 Zone One 280, Boston"},
      {"<Right><Right><Left>", {}, "2:2400/0 Net 2400, Hamburg"},
      {"<Left>", {0, 2400, 0, 0}, "2:2400/0 Net 2400, Hamburg"},  // nothing before: stays
      {"<PgDn>", {}, "1:1/0 North America ZC, St Louis"},
      {"<PgDn><PgDn>", {}, "1:1/0 North America ZC, St Louis"},   // past the last zone: stays
      {"<PgDn><Down><PgUp>", {}, "1:1/0 North America ZC, St Louis"},
      {"<PgDn><Down><PgUp><PgUp>", {}, "2:2/0 Europe ZC, Amsterdam"},
      {"<Ctrl-Right>", {}, "2:24/0 Region 24, Berlin"},
      {"<Ctrl-Right><Ctrl-Right><Ctrl-Right>", {}, "2:28/0 Region 28, Utrecht"},
      {"<Ctrl-Left>", {0, 280, 0, 0}, "2:28/0 Region 28, Utrecht"},
      {"<MouseRight><MouseLeft>", {0, 280, 5, 0}, "2:280/0 Net 280, Utrecht"},
  };
  for (const Case& c : cases) EXPECT_EQ(shownAfter(c.keys, c.start), c.shown) << c.keys;
}

TEST_F(NodeBrowserTest, TheLastEntryIsTheEnd) {
  std::string last = shownAfter("<PgDn><Down><Down><Down>");
  EXPECT_EQ(last, "1:280/5 Zone One Five, Cambridge");
  EXPECT_EQ(shownAfter("<PgDn><Down><Down><Down><Down><MouseDown>"), last);
  // The line in the highlight colours over 76 columns from column 3.
  EXPECT_EQ(attrAt(3, 18), makeAttr(colorSlot(8), colorSlot(9)));
  EXPECT_EQ(attrAt(78, 18), makeAttr(colorSlot(8), colorSlot(9)));
  EXPECT_EQ(RowText(16).find(" Choose Node "), 33u);
  EXPECT_NE(RowText(22).find("[P] - Choose node, add point"), std::string::npos);
}

TEST_F(NodeBrowserTest, ChoosingAndLeaving) {
  struct Case {
    const char* keys;
    NetAddress start;
    uint16_t escaped;
    NetAddress result;
  } cases[] = {
      {"<Down><Enter>", {}, 0, {2, 24, 0, 0}},
      {"<Enter>", {0, 280, 0, 0}, 0, {2, 280, 0, 0}},
      {"<Down><Down><MouseLeftButton>", {0, 280, 9, 3}, 0, {2, 280, 5, 0}},
      {"<Esc>", {0, 280, 9, 3}, 1, {0, 280, 9, 3}},
      {"<MouseRightButton>", {0, 280, 9, 3}, 1, {0, 280, 9, 3}},
      {"<Down><Down>P12<Enter>", {0, 280, 0, 0}, 0, {2, 280, 5, 12}},
      {"p<Esc><Down><Enter>", {0, 280, 0, 0}, 0, {2, 280, 1, 0}},  // P, Esc: back to the list
      {"<PgDn>Pxy<Enter>", {}, 0, {1, 1, 0, 0}},                  // not a number: point 0
  };
  for (const Case& c : cases) {
    clearScript();
    scriptText(c.keys);
    NetAddress a = c.start;
    uint16_t escaped = 9;
    chooseNode(a, escaped);
    EXPECT_EQ(escaped, c.escaped) << c.keys;
    EXPECT_EQ(formatAddress(a), formatAddress(c.result)) << c.keys;
    EXPECT_EQ(scriptRemaining(), 0u) << c.keys;
    EXPECT_EQ(openWindowCount(), 0) << c.keys;
  }
}

TEST_F(NodeBrowserTest, PointQuestionShowsTheAddress) {
  clearScript();
  scriptText("<Down><Down><Down><Down><Down><Down><Down>P1");
  NetAddress a{};
  uint16_t escaped = 0;
  EXPECT_THROW(chooseNode(a, escaped), ScriptExhausted);
  // The field starts one column after the prompt.
  EXPECT_EQ(textAt(32, 21, 14), "2:280/5. 1\260\260\260\260");
  EXPECT_EQ(openWindowCount(), 2);
}

TEST_F(NodeBrowserTest, WithoutANodelistNothingIsShown) {
  resetNodelistState();
  clearScript();
  NetAddress a{2, 280, 5, 0};
  uint16_t escaped = 0;
  chooseNode(a, escaped);
  EXPECT_EQ(escaped, 1);
  EXPECT_EQ(a, (NetAddress{2, 280, 5, 0}));
  EXPECT_EQ(openWindowCount(), 0);
}

TEST_F(NodeBrowserTest, AnIndexWithoutItsDataShowsUnknownEntries) {
  std::string index, data;
  testing::buildNodelist(testing::sampleNodelist(), index, data);
  useNodelistBytes(index, data.substr(0, 128 * 2));
  // Net and node 0 in the main zone: the address part is empty.
  EXPECT_EQ(shownAfter("<Down>"), " (Unknown System)");
  // An index of just the placeholder: one unknown entry, and no key moves past it.
  useNodelistBytes(index.substr(0, 4), data.substr(0, 128));
  EXPECT_EQ(shownAfter("<Down><PgDn><Right><Ctrl-Right><Up>"), " (Unknown System)");
}

}  // namespace
}  // namespace kavel
