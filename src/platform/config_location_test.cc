// The default configuration: beside the program first, then the user's configuration
// directory, and what --help reports of the search.
#include "platform/config_location.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include "support/test_support.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;

// Sets or unsets an environment variable for the life of the object.
struct EnvVar {
  std::string name;
  std::optional<std::string> old;
  EnvVar(const char* n, const char* value) : name(n) {
    if (const char* v = std::getenv(n)) old = v;
    if (value) {
      ::setenv(n, value, 1);
    } else {
      ::unsetenv(n);
    }
  }
  ~EnvVar() {
    if (old) {
      ::setenv(name.c_str(), old->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
};

class ConfigLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_ = std::make_unique<testing::TempDir>("kavel-cfgloc");
    root_ = tmp_->dir();
    fs::create_directories(root_ + "/bin");
    fs::create_directories(root_ + "/home/.config/kavel");
    fs::create_directories(root_ + "/xdg/kavel");
  }
  void TearDown() override { tmp_.reset(); }
  void touch(const std::string& rel) {
    ::close(::open((root_ + "/" + rel).c_str(), O_CREAT | O_WRONLY, 0644));
  }
  std::unique_ptr<testing::TempDir> tmp_;
  std::string root_;
};

TEST_F(ConfigLocationTest, BesideTheProgramFirstThenTheUsersDirectory) {
  const std::string bin = root_ + "/bin/";
  struct Case {
    const char* note;
    const char* besideName;  // the file beside the program, nullptr for none
    bool inHome, inXdg;
    const char* xdgVar;      // "@" stands for root_/xdg
    const char* homeVar;     // "@" stands for root_/home
    const char* path;        // expected; "@" is root_
    bool found;
    int looked;
  };
  const Case cases[] = {
      {"beside wins", "KAVEL.CFG", true, true, "@", "@", "@/bin/KAVEL.CFG", true, 2},
      {"any case beside", "kavel.cfg", true, false, nullptr, "@", "@/bin/kavel.cfg", true, 2},
      {"then XDG_CONFIG_HOME", nullptr, true, true, "@", "@", "@/xdg/kavel/KAVEL.CFG", true, 2},
      {"then ~/.config", nullptr, true, false, nullptr, "@", "@/home/.config/kavel/KAVEL.CFG", true, 2},
      {"relative XDG ignored", nullptr, true, true, "xdg", "@", "@/home/.config/kavel/KAVEL.CFG", true, 2},
      {"none: the user's place", nullptr, false, false, nullptr, "@", "@/home/.config/kavel/KAVEL.CFG", false, 2},
      {"no home at all", nullptr, false, false, nullptr, nullptr, "@/bin/KAVEL.CFG", false, 1},
  };
  auto expand = [&](const char* s) -> std::string {
    std::string out;
    for (const char* p = s; *p; ++p) out += *p == '@' ? root_ : std::string(1, *p);
    return out;
  };
  for (const Case& c : cases) {
    fs::remove(root_ + "/bin/KAVEL.CFG");
    fs::remove(root_ + "/bin/kavel.cfg");
    fs::remove(root_ + "/home/.config/kavel/KAVEL.CFG");
    fs::remove(root_ + "/xdg/kavel/KAVEL.CFG");
    if (c.besideName) touch(std::string("bin/") + c.besideName);
    if (c.inHome) touch("home/.config/kavel/KAVEL.CFG");
    if (c.inXdg) touch("xdg/kavel/KAVEL.CFG");
    std::string xdg = c.xdgVar ? (c.xdgVar[0] == '@' ? root_ + "/xdg" : c.xdgVar) : "";
    std::string home = c.homeVar ? root_ + "/home" : "";
    EnvVar x("XDG_CONFIG_HOME", c.xdgVar ? xdg.c_str() : nullptr);
    EnvVar h("HOME", c.homeVar ? home.c_str() : nullptr);
    ConfigLookup r = findDefaultConfig(bin);
    EXPECT_EQ(r.path, expand(c.path)) << c.note;
    EXPECT_EQ(r.found, c.found) << c.note;
    EXPECT_EQ(static_cast<int>(r.looked.size()), c.looked) << c.note;
  }
}

TEST_F(ConfigLocationTest, HelpNamesEveryPlaceAndTheOneFound) {
  touch("xdg/kavel/KAVEL.CFG");
  EnvVar x("XDG_CONFIG_HOME", (root_ + "/xdg/").c_str());
  ConfigLookup r = findDefaultConfig(root_ + "/bin/");
  EXPECT_EQ(describeConfigLookup(r), "  " + root_ + "/bin/KAVEL.CFG\n  " + root_ +
                                         "/xdg/kavel/KAVEL.CFG (found)\n");
  fs::remove(root_ + "/xdg/kavel/KAVEL.CFG");
  r = findDefaultConfig(root_ + "/bin/");
  EXPECT_EQ(describeConfigLookup(r, "      "), "      " + root_ + "/bin/KAVEL.CFG\n      " +
                                                  root_ + "/xdg/kavel/KAVEL.CFG\n");
}

}  // namespace
}  // namespace kavel
