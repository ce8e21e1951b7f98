#include "address/aka_list.h"

#include <gtest/gtest.h>

#include "address/address_test_util.h"
#include "address/point_net.h"
#include "platform/text.h"
#include "startup/config_reader.h"
#include "ui/screen.h"

namespace kavel {
namespace {

class AkaListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::resetAddressTest();
    testing::useNodelist(testing::sampleNodelist());
    configSystemName = "Configured System";
    config.systemName = "Configured System";
    ownAddresses.clear();
    for (NetAddress a : {NetAddress{2, 280, 1234, 0}, NetAddress{2, 280, 5, 0},
                         NetAddress{1, 280, 5, 0}, NetAddress{2, 2400, 10, 0},
                         NetAddress{21, 3, 105, 0}})
      addOwnAddress(a);
  }
  void TearDown() override { resetAddressState(); }
  void run(const char* keys) {
    clearScript();
    scriptText(keys);
    AkaList();
    EXPECT_EQ(scriptRemaining(), 0u) << keys;
    EXPECT_EQ(openWindowCount(), 0) << keys;
  }
};

TEST_F(AkaListTest, ChoosingTheAddressAndTheSystemName) {
  struct Case {
    const char* keys;
    const char* address;
    const char* system;
  } cases[] = {
      {"<Esc>", "2:280/1234", "Configured System"},
      {"<Down><Enter>N", "2:280/5", "Bobs BBS, Utrecht"},
      {"<Down><Down><Enter>C", "1:280/5", "Configured System"},
      {"<PgDn><Enter>N", "21:3/105", ""},  // not listed: ...
      {"<Down><Down><Down><Enter>T<CtrlBackspace>My Own Name<Enter>", "2:2400/10", "My Own Name"},
      {"<Down><Enter>T<Esc>", "2:280/1234", "Configured System"},  // Type In left with Esc
      {"<Down><Enter>A", "2:280/1234", "Configured System"},
      {"<Down><Enter><Esc>", "2:280/1234", "Configured System"},
      {"<PgDn><PgUp><MouseDown><MouseLeftButton>N", "2:280/5", "Bobs BBS, Utrecht"},
      {"<Up><Enter>N", "2:280/1234", "Our Boss, De Bilt"},
      {"<Down>x<MouseRightButton>", "2:280/1234", "Configured System"},
  };
  for (const Case& c : cases) {
    config.mainAddress = ownAddresses[0];
    config.systemName = configSystemName;
    run(c.keys);
    EXPECT_EQ(formatAddress(config.mainAddress), c.address) << c.keys;
    std::string expected = c.system;
    if (std::string(c.address) == "21:3/105" && expected.empty()) expected = "(Unknown System)";
    EXPECT_EQ(config.systemName, expected) << c.keys;
  }
}

TEST_F(AkaListTest, ConfigAfterNodelistRestoresTheNameButKeepsTheAddress) {
  run("<Down><Enter>N");
  EXPECT_EQ(config.systemName, "Bobs BBS, Utrecht");
  run("<Down><Down><Enter>C");
  EXPECT_EQ(config.systemName, "Configured System");
  EXPECT_EQ(formatAddress(config.mainAddress), "1:280/5");
  // The address chosen first was the configured one all along.
  EXPECT_EQ(akaState.configuredMain, (NetAddress{2, 280, 1234, 0}));
}

TEST_F(AkaListTest, TheListShowsEachAddressWithItsNodelistEntry) {
  clearScript();
  scriptText("<Down>");
  EXPECT_THROW(AkaList(), ScriptExhausted);
  // Without the own-system rule: the nodelist's entry for the own node.
  EXPECT_EQ(trimRightChar(textAt(14, 3, 56)), "2:280/1234  Our Boss, De Bilt");
  EXPECT_EQ(trimRightChar(textAt(14, 7, 56)), "21:3/105  (Unknown System)");
  EXPECT_EQ(textAt(13, 4, 9), "\x10" "2:280/5\x11");
  EXPECT_EQ(textAt(13, 3, 12), " 2:280/1234 ");
  EXPECT_EQ(RowText(2).find(" Aka List "), 34u);
  EXPECT_EQ(charAt(11, 8), 0xC0);  // the window ends on row C + 3
}

TEST_F(AkaListTest, TwentyAddressesEndOnRow23AndOneDoesNothing) {
  ownAddresses.clear();
  for (int16_t i = 1; i <= 20; ++i) addOwnAddress({2, 280, i, 0});
  clearScript();
  scriptText("<PgDn><PgDn><PgDn>");
  EXPECT_THROW(AkaList(), ScriptExhausted);
  EXPECT_EQ(charAt(11, 23), 0xC0);
  EXPECT_EQ(textAt(13, 22, 10), "\x10" "2:280/20\x11");

  resetUiState();
  headlessStart();
  ownAddresses.resize(1);
  clearScript();
  AkaList();
  EXPECT_EQ(openWindowCount(), 0);
}

TEST_F(AkaListTest, PgDnOnFiveGoesToTheFifth) {
  clearScript();
  scriptText("<PgDn>");
  EXPECT_THROW(AkaList(), ScriptExhausted);
  EXPECT_EQ(textAt(13, 7, 10), "\x10" "21:3/105\x11");
}

}  // namespace
}  // namespace kavel
