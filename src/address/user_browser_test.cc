#include "address/user_browser.h"

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

#include <filesystem>

#include "address/address_test_util.h"
#include "address/user_list.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui/screen.h"
#include "support/test_support.h"

namespace kavel {
namespace {

class UserBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::resetAddressTest();
    testing::useNodelist(testing::sampleNodelist());
    tmp_ = std::make_unique<testing::TempDir>("kavel-ub");
    dir_ = tmp_->dir();
    std::string list;
    for (auto [n, a] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Boss, Bob", "2:280/5"},
             {"Hansen, Rolf", "2:280/1"},
             {"Hub, Harry", "2:2400/10"},
             {"Smith, John", "2:280/1234.5"},
             {"Sysop", "2:280/1234"}})
      list += padRight(n, 40) + padRight(a, 14) + "\r\n";
    config.userListPath = dir_ + "/FIDOUSER.LST";
    ASSERT_EQ(writeFileAtomic(config.userListPath, list), 0);
  }
  void TearDown() override {
    resetAddressState();
    tmp_.reset();
  }
  std::string shownAfter(const char* keys) {
    clearScript();
    scriptText(keys);
    std::string name = "x";
    NetAddress a;
    uint16_t escaped = 0;
    EXPECT_THROW(ChooseNameAndNode(name, a, escaped), ScriptExhausted);
    return trimRightChar(textAt(4, 18, 74));
  }
  std::unique_ptr<testing::TempDir> tmp_;
  std::string dir_;
};

TEST_F(UserBrowserTest, KeysWalkTheList) {
  struct Case {
    const char* keys;
    const char* shown;
    const char* number;
  } cases[] = {
      {"", "Boss, Bob On: 2:280/5", "1"},
      {"<Up>", "Boss, Bob On: 2:280/5", "1"},
      {"<Down><Down>", "Hub, Harry On: 2:2400/10", "3"},
      {"<End>", "Sysop On: 2:280/1234", "5"},
      {"<End><Down>", "Sysop On: 2:280/1234", "5"},
      {"<End><Home>", "Boss, Bob On: 2:280/5", "1"},
      {"h", "Hansen, Rolf On: 2:280/1", "2"},
      {"hH", "Hub, Harry On: 2:2400/10", "3"},
      {"S<Space>", "Smith, John On: 2:280/1234.5, Our Boss, De Bilt", "4"},
      {"<End><Space>", "Sysop On: 2:280/1234, Test System", "5"},  // the own-name rule
      {"<Space>", "Boss, Bob On: 2:280/5, Bobs BBS, Utrecht", "1"},
      {"<Space><Space>", "Boss, Bob On: 2:280/5", "1"},
      {"<Down><Space>", "Hansen, Rolf On: 2:280/1, Hub Utrecht, Utrecht", "2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shownAfter(c.keys), c.shown) << c.keys;
    EXPECT_EQ(trimBlanks(textAt(11, 17, 7)), c.number) << c.keys;
    EXPECT_EQ(textAt(29, 17, 1), "5");
  }
  EXPECT_EQ(textAt(3, 17, 7), "Name #:");
  EXPECT_EQ(textAt(19, 17, 9), "Of Total:");
}

TEST_F(UserBrowserTest, ASeekWithoutMatchSaysSoAndStays) {
  clearScript();
  scriptText("<Down>b");
  std::string name = "x";
  NetAddress a;
  uint16_t escaped = 0;
  EXPECT_THROW(ChooseNameAndNode(name, a, escaped), ScriptExhausted);
  EXPECT_NE(screenDump().find("No Matching Name Found!"), std::string::npos);
  // Ok there, and the browser stays on its record.
  EXPECT_EQ(shownAfter("<Down>b<Enter>"), "Hansen, Rolf On: 2:280/1");
  EXPECT_EQ(shownAfter("<Down>q<Enter>"), "Hansen, Rolf On: 2:280/1");
}

TEST_F(UserBrowserTest, EnterTakesTheRecordAndEscLeaves) {
  struct Case {
    const char* keys;
    uint16_t escaped;
    const char* name;
    const char* address;
  } cases[] = {
      {"s<Enter>", 0, "John Smith", "2:280/1234.5"},
      {"<End><Enter>", 0, "Sysop", "2:280/1234"},
      {"<Down><Esc>", 1, "start", "9:9/9"},
  };
  for (const Case& c : cases) {
    clearScript();
    scriptText(c.keys);
    std::string name = "start";
    NetAddress a{9, 9, 9, 0};
    uint16_t escaped = 7;
    ChooseNameAndNode(name, a, escaped);
    EXPECT_EQ(escaped, c.escaped) << c.keys;
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(formatAddress(a), c.address);
    EXPECT_EQ(openWindowCount(), 0);
  }
}

TEST_F(UserBrowserTest, NoListOrNoNameEscapesAtOnce) {
  clearScript();
  std::string empty;
  NetAddress a;
  uint16_t escaped = 0;
  ChooseNameAndNode(empty, a, escaped);
  EXPECT_EQ(escaped, 1);
  for (const char* bytes : {"", "x", "no line end here at all"}) {
    ASSERT_EQ(writeFileAtomic(config.userListPath, bytes), 0);
    std::string name = "john";
    escaped = 0;
    ChooseNameAndNode(name, a, escaped);
    EXPECT_EQ(escaped, 1);
    EXPECT_EQ(openWindowCount(), 0);
  }
}

}  // namespace
}  // namespace kavel
