// The demo system's nodelist: compiled at build time, read at start-up, naming its senders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "address/address_state.h"
#include "address/nodelist.h"
#include "address/user_list.h"
#include "core/config.h"
#include "platform/overrides.h"
#include "startup/config_reader.h"
#include "support/test_support.h"
#include "tools/demo_system.h"
#include "ui/headless.h"

namespace kavel {
namespace {

TEST(DemoNodelist, StartUpFindsItAndNamesTheDemoSenders) {
  testing::resetProgram();
  resetAddressState();
  headlessStart();
  std::string console;
  platformOverrides.consoleCapture = &console;
  char tmpl[] = "/tmp/kavel-demo-nl-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string root = tmpl;
  DemoSystem demo;
  std::string error;
  ASSERT_TRUE(buildDemoSystem(root + "/demo", &demo, &error)) << error;
  configFileName = demo.configPath;
  ASSERT_EQ(readConfiguration(), 0) << console;
  ASSERT_EQ(checkConfiguration(), 0);
  EXPECT_EQ(config.nodelistPath, demo.root + "nodelist/");

  ASSERT_EQ(openNodelist(), 0);
  ASSERT_EQ(checkUserListAtStartup(), 0);
  ASSERT_EQ(loadNodelistIndex(), 0);
  EXPECT_NE(console.find("Reading \"" + demo.root + "nodelist/Nodelist.idx\""), std::string::npos);

  struct Case {
    const char* address;
    const char* text;
  } cases[] = {
      {"2:280/1", "Hub of net 280, Utrecht NL"},
      {"2:280/1.7", "Hub of net 280, Utrecht NL"},  // another node's point: its boss
      {"1:105/6", "Lone Star Echo Station, Austin TX"},
      {"2:280/77", "Koelner Mailbox, Koeln DE"},
      {"2:2/0", "Fidonet Europe Gate, Amsterdam NL"},
      {"2:280/5555", "Kavel Demo BBS"},  // our own system name
      {"2:280/5555.3", "Sams Point, Utrecht NL"},
      {"21:1/100", "(Unknown System)"},
  };
  for (const Case& c : cases) EXPECT_EQ(nodeText(parseAddress(c.address, false), true), c.text);

  // Every message of the netmail area has a text for both of its addresses.
  for (const DemoMessage& m : demo.messages) {
    if (m.areaKey != "netmail") continue;
    EXPECT_FALSE(nodeText(m.origAddr, true).empty()) << m.path;
    EXPECT_FALSE(nodeText(m.destAddr, true).empty()) << m.path;
  }

  std::string name = "rolf hansen";
  NetAddress a;
  ASSERT_TRUE(FindUserByName(name, a));
  EXPECT_EQ(formatAddress(a), "2:280/1");

  resetAddressState();
  platformOverrides.consoleCapture = nullptr;
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

}  // namespace
}  // namespace kavel
