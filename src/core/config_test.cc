#include "core/config.h"

#include <gtest/gtest.h>

#include "core/msgtext.h"
#include "platform/platform.h"
#include "core/header.h"
#include "platform/overrides.h"

namespace kavel {
namespace {

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { resetCoreState(); }
  void TearDown() override {
    platformOverrides.freeMemory = -1;
    resetCoreState();
  }
};

TEST_F(ConfigTest, StartValues) {
  EXPECT_EQ(configFileName, programDirectory() + "KAVEL.CFG");
  EXPECT_EQ(lastreadFileName, "LASTREAD");
  EXPECT_EQ(areasBbsPath, "");
  EXPECT_EQ(binkleyCfgPath, "");
  EXPECT_TRUE(ownAddresses.empty());
  EXPECT_EQ(config.mainAddress, NetAddress{});
  EXPECT_EQ(config.screenLines, kScreenLinesUnchanged);
}

TEST_F(ConfigTest, ResetConfigLeavesTheSettingsBesideIt) {
  config.sysopName = "Joe";
  config.useMsgId = true;
  config.nodelistPath = "/a/very/long/path/" + std::string(200, 'p') + "/";
  lastreadFileName = "LR";
  addOwnAddress({2, 280, 1, 0});
  resetConfig();
  EXPECT_EQ(config.sysopName, "");
  EXPECT_FALSE(config.useMsgId);
  EXPECT_EQ(config.nodelistPath, "");
  EXPECT_EQ(lastreadFileName, "LR");
  EXPECT_EQ(ownAddresses.size(), 1u);
  resetConfigSettings();
  EXPECT_EQ(lastreadFileName, "LASTREAD");
  EXPECT_TRUE(ownAddresses.empty());
}

TEST_F(ConfigTest, OwnAddressListIsBounded) {
  for (int16_t i = 1; i <= 25; ++i) {
    bool added = addOwnAddress({2, 280, i, 0});
    EXPECT_EQ(added, i <= 20) << i;
  }
  ASSERT_EQ(ownAddresses.size(), kOwnAddressMax);
  EXPECT_EQ(ownAddresses.back(), (NetAddress{2, 280, 20, 0}));
  ownAddresses.clear();
  platformOverrides.freeMemory = 200;
  EXPECT_FALSE(addOwnAddress({2, 280, 1, 0}));
  platformOverrides.freeMemory = 201;
  EXPECT_TRUE(addOwnAddress({2, 280, 1, 0}));
}

}  // namespace
}  // namespace kavel
