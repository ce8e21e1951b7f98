#include "address/user_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "address/address_test_util.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui/status_box.h"
#include "ui/screen.h"
#include "support/test_support.h"

namespace kavel {
namespace {

// One record: the name blank-padded to 40, the address padded to width, the line end.
std::string record(const std::string& name, const std::string& address, size_t width = 20,
                   const char* end = "\r\n") {
  return padRight(name, 40) + padRight(address, width) + end;
}

std::string sampleList(const char* end = "\r\n") {
  std::string s;
  for (auto [n, a] : std::initializer_list<std::pair<const char*, const char*>>{
           {"Hansen, Rolf", "2:280/1"},
           {"Lopez, Maria", "1:105/6"},
           {"Public, John Q", "2:2400/11"},
           {"Smith, Anna", "2:280/77"},
           {"Smith, John", "2:280/1234.5"},
           {"Smith, Johnny", "2:281/3"},
           {"Sysop", "2:280/9"},
           {"Zander, Zoe", "3:633/1"}})
    s += record(n, a, 20, end);
  return s;
}

class UserListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::resetAddressTest();
    tmp_ = std::make_unique<testing::TempDir>("kavel-ul");
    dir_ = tmp_->dir();
    use(sampleList());
  }
  void TearDown() override {
    tmp_.reset();
  }
  void use(const std::string& bytes) {
    config.userListPath = dir_ + "/FIDOUSER.LST";
    ASSERT_EQ(writeFileAtomic(config.userListPath, bytes), 0);
  }
  std::unique_ptr<testing::TempDir> tmp_;
  std::string dir_;
};

TEST(UserSearchKey, TypedNamesBecomeListKeys) {
  struct Case {
    const char* typed;
    const char* key;
  } cases[] = {
      {"john smith", "Smith, John"},
      {"JOHN SMITH", "Smith, John"},
      {"john q public", "Public, John Q"},
      {"sysop", "Sysop"},
      {"  anna   smith  ", "Smith, Anna  "},  // blanks inside stay where they were
      {"o'brien", "O'brien"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(userSearchKey(c.typed), c.key) << c.typed;
}

const char* const kLongName = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";  // 36

TEST(UserRecord, ReadsNameAndAddress) {
  UserList crlf, lf;
  const std::string a = record("Smith, John", "2:280/1234.5"), b = record("Smith, John", "2:280/1234.5", 20, "\n");
  ASSERT_TRUE(openUserListBytes(a, crlf));
  ASSERT_TRUE(openUserListBytes(b, lf));
  EXPECT_EQ(crlf.recordLength, 62u);
  EXPECT_EQ(crlf.lineEnd, 2u);
  EXPECT_EQ(lf.lineEnd, 1u);
  struct Case {
    std::string rec;
    const UserList* list;
    const char* name;
    const char* address;
  } cases[] = {
      {a, &crlf, "John Smith", "2:280/1234.5"},
      {record("Sysop", "2:280/9"), &crlf, "Sysop", "2:280/9"},
      {record("  The Boss  ", "280/9"), &crlf, "The Boss", "280/9"},  // no comma: as written
      {record("Van Der Berg, Lars", "2:281/1"), &crlf, "Lars Van Der Berg", "2:281/1"},
      // A list made on Linux: the address runs up to the LF and keeps its last character.
      {padRight("Smith, John", 40) + padRight("2:280/1234.56", 20) + "\n", &lf, "John Smith",
       "2:280/1234.56"},
      {std::string(40, 'x') + std::string(20, ' ') + "\r\n", &crlf, kLongName, ""},
      {record("Big, Number", "99999:280/1"), &crlf, "Number Big", "280/1"},  // over 32767: 0
  };
  for (const Case& c : cases) {
    UserEntry e = parseUserRecord(c.rec, *c.list);
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(formatAddress(e.address), c.address) << c.rec;
  }
}

TEST(UserListLayout, UnusableLists) {
  struct Case {
    const char* what;
    std::string bytes;
    bool usable;
    uint32_t count;
  } cases[] = {
      {"one byte", "x", false, 0},
      {"one LF", "\n", false, 0},
      {"first line of 9 bytes", "Smith, J\n", false, 0},
      {"first line of 10 bytes", "Smith, Jo\n", true, 1},
      {"first line of 80 bytes", std::string(79, 'a') + "\n", true, 1},
      {"first line of 81 bytes", std::string(80, 'a') + "\n", false, 0},
      {"one line of 100 000 characters", std::string(100000, 'a') + "\n", false, 0},
      {"no line end at all", std::string(500, 'a'), false, 0},
      {"a cut last record", sampleList() + "Smith", true, 8},
      {"empty", "", false, 0},
  };
  for (const Case& c : cases) {
    UserList list;
    EXPECT_EQ(openUserListBytes(c.bytes, list), c.usable) << c.what;
    if (c.usable) {
      EXPECT_EQ(list.count, c.count) << c.what;
    }
  }
}

TEST_F(UserListTest, BinarySearchOnTheProperCaseKey) {
  struct Case {
    const char* typed;
    bool found;
    const char* name;
    const char* address;
  } cases[] = {
      {"john smith", true, "John Smith", "2:280/1234.5"},
      {"JOHN Q PUBLIC", true, "John Q Public", "2:2400/11"},
      {"maria lopez", true, "Maria Lopez", "1:105/6"},
      {"rolf hansen", true, "Rolf Hansen", "2:280/1"},
      {"zoe zander", true, "Zoe Zander", "3:633/1"},
      {"sysop", true, "Sysop", "2:280/9"},
      {"anna smith", true, "Anna Smith", "2:280/77"},
      {"nobody here", false, "nobody here", ""},
      {"aaron aardvark", false, "aaron aardvark", ""},
      {"zz top", false, "zz top", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string name = c.typed;
    NetAddress a{};
    EXPECT_EQ(FindUserByName(name, a), c.found) << c.typed;
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(formatAddress(a), c.address) << c.typed;
    EXPECT_FALSE(statusBoxOpen());
  }
  // A single word is a prefix: the first record the search meets that starts with it.
  std::string smith = "smith";
  NetAddress a{};
  ASSERT_TRUE(FindUserByName(smith, a));
  EXPECT_EQ(smith.find("Smith"), smith.size() - 5);
}

TEST_F(UserListTest, LinuxListsKeepTheWholeAddress) {
  use(padRight("Smith, John", 40) + "2:280/1234.5\n" + padRight("Tanaka, Ken", 40) +
      "2:280/1.7777\n");
  std::string name = "ken tanaka";
  NetAddress a{};
  ASSERT_TRUE(FindUserByName(name, a));
  EXPECT_EQ(formatAddress(a), "2:280/1.7777");  // not .777
}

TEST_F(UserListTest, BinarySearchReadsAboutLog2OfTheRecords) {
  std::vector<std::string> names;
  for (int i = 0; i < 40000; ++i) names.push_back("Name" + std::to_string(100000 + i) + ", A");
  std::sort(names.begin(), names.end());
  std::string bytes;
  for (const std::string& n : names) bytes += record(n, "2:280/1");
  UserList list;
  ASSERT_TRUE(openUserListBytes(bytes, list));
  const uint64_t bound = static_cast<uint64_t>(std::ceil(std::log2(40000.0))) + 1;
  for (int i : {0, 1, 19999, 39998, 39999}) {
    list.recordsRead = 0;
    UserEntry e;
    ASSERT_TRUE(findUserKey(list, userSearchKey("a name" + std::to_string(100000 + i)), e));
    EXPECT_LE(list.recordsRead, bound);
  }
  list.recordsRead = 0;
  UserEntry e;
  EXPECT_FALSE(findUserKey(list, "Nobody", e));
  EXPECT_LE(list.recordsRead, bound);
}

TEST_F(UserListTest, UnsortedListsDoNotHangAndTheSequentialSearchStillFinds) {
  std::string unsorted = record("Zander, Zoe", "3:633/1") + record("Hansen, Rolf", "2:280/1") +
                         record("Smith, John", "2:280/1234") + record("Adams, Al", "1:1/1");
  use(unsorted);
  for (const char* n : {"al adams", "zoe zander", "rolf hansen", "john smith"}) {
    std::string name = n;
    NetAddress a{};
    FindUserByName(name, a);  // may miss: the list breaks the search's rule
  }
  clearScript();
  scriptText("O");
  std::string name = "al adams*";
  NetAddress a{};
  ASSERT_TRUE(FindUserByName(name, a));
  EXPECT_EQ(name, "Al Adams");
  EXPECT_EQ(formatAddress(a), "1:1/1");
}

TEST_F(UserListTest, SequentialSearchAsksForEachMatch) {
  struct Case {
    const char* typed;
    bool generic;
    const char* keys;
    bool found;
    const char* name;
    const char* address;
  } cases[] = {
      {"smith*", false, "O", true, "Anna Smith", "2:280/77"},
      {"smith*", false, "SO", true, "John Smith", "2:280/1234.5"},
      {"smith*", false, "SSO", true, "Johnny Smith", "2:281/3"},
      {"smith*", false, "SSS", false, "smith*", ""},  // past the last match
      {"smith*", false, "SA", false, "smith*", ""},
      {"smith*", false, "<Esc>", false, "smith*", ""},
      {"john smith", true, "SO", true, "Johnny Smith", "2:281/3"},  // FUGENERIC
      {"*", false, "", false, "*", ""},
      {"nobody*", false, "", false, "nobody*", ""},
  };
  for (const Case& c : cases) {
    config.fuGeneric = c.generic;
    clearScript();
    scriptText(c.keys);
    std::string name = c.typed;
    NetAddress a{};
    EXPECT_EQ(FindUserByName(name, a), c.found) << c.typed << " " << c.keys;
    EXPECT_EQ(name, c.name) << c.keys;
    EXPECT_EQ(formatAddress(a), c.address) << c.keys;
    EXPECT_EQ(scriptRemaining(), 0u) << c.keys;
    EXPECT_FALSE(statusBoxOpen());
    EXPECT_EQ(openWindowCount(), 0);
  }
}

TEST_F(UserListTest, TheQuestionNamesTheMatch) {
  clearScript();
  std::string name = "public";
  NetAddress a{};
  EXPECT_THROW(SearchUserByName(name, a), ScriptExhausted);
  std::string screen = screenDump();
  EXPECT_NE(screen.find("John Q Public"), std::string::npos);
  EXPECT_NE(screen.find("On 2:2400/11"), std::string::npos);
  EXPECT_NE(screen.find("Found a matching name!"), std::string::npos);
}

TEST_F(UserListTest, EscStopsALongSearch) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += record("Name" + std::to_string(1000 + i), "2:280/1");
  bytes += record("Zed, Last", "2:280/2");
  use(bytes);
  clearScript();
  scriptText("<Esc>");
  std::string name = "last zed*";
  NetAddress a{};
  EXPECT_FALSE(FindUserByName(name, a));
  EXPECT_EQ(scriptRemaining(), 0u);
  clearScript();
  scriptText("<Esc>");
  NetAddress at{2, 280, 2, 0};
  EXPECT_FALSE(FindUserByAddress(name, at));
  // Without Esc the search gets there.
  clearScript();
  EXPECT_TRUE(FindUserByAddress(name, at));
  EXPECT_EQ(name, "Last Zed");
}

TEST_F(UserListTest, FindUserByAddressComparesZoneNetAndNode) {
  struct Case {
    NetAddress a;
    bool found;
    const char* name;
    const char* address;
  } cases[] = {
      {{2, 280, 1234, 0}, true, "John Smith", "2:280/1234.5"},  // the list's point comes back
      {{0, 280, 77, 0}, true, "Anna Smith", "2:280/77"},        // zone 0 is the main zone
      {{1, 105, 6, 0}, true, "Maria Lopez", "1:105/6"},
      {{2, 105, 6, 0}, false, "", "2:105/6"},
      {{3, 633, 1, 9}, true, "Zoe Zander", "3:633/1"},
  };
  for (const Case& c : cases) {
    std::string name;
    NetAddress a = c.a;
    EXPECT_EQ(FindUserByAddress(name, a), c.found) << formatAddress(c.a);
    EXPECT_EQ(name, c.name);
    if (c.found) {
      EXPECT_EQ(formatAddress(a), c.address);
    }
  }
}

TEST_F(UserListTest, NoUsableListMeansNotFound) {
  for (const char* bytes : {"", "x", "short\n"}) {
    use(bytes);
    std::string name = "john smith";
    NetAddress a{};
    EXPECT_FALSE(FindUserByName(name, a));
    name = "smith*";
    EXPECT_FALSE(FindUserByName(name, a));
    a = {2, 280, 1, 0};
    EXPECT_FALSE(FindUserByAddress(name, a));
  }
  config.userListPath.clear();
  std::string name = "john smith";
  NetAddress a{};
  EXPECT_FALSE(FindUserByName(name, a));
  EXPECT_FALSE(UserListExists());
}

TEST_F(UserListTest, StartUpCheck) {
  config.userListPath = dir_ + "/MISSING.LST";
  EXPECT_EQ(checkUserListAtStartup(), 3);
  config.userListPath = dir_;  // a directory is no list
  EXPECT_EQ(checkUserListAtStartup(), 3);
  config.userListPath.clear();
  config.nodelistPath = dir_ + "/";
  EXPECT_EQ(checkUserListAtStartup(), 0);
  EXPECT_EQ(config.userListPath, dir_ + "/FIDOUSER.LST");
  EXPECT_TRUE(UserListExists());
  std::filesystem::remove(dir_ + "/FIDOUSER.LST");
  config.userListPath.clear();
  EXPECT_EQ(checkUserListAtStartup(), 0);
  EXPECT_EQ(config.userListPath, "");
}

}  // namespace
}  // namespace kavel
