#include "reader/reader_state.h"
#include "compose/carbon_copy_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "address/address_test_util.h"
#include "address/nodelist.h"
#include "compose/carbon_copy.h"
#include "core/config.h"
#include "core/msgtext.h"
#include "platform/text.h"
#include "reader/reader_testing.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::testing {
namespace {

class CarbonCopyEntryTest : public ReaderFixture {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    resetNodelistState();
  }
  void useUserList() {
    std::string bytes;
    for (auto [n, a] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Nowhere, Ned", "garbage"},
             {"Smith, Anna", "2:280/77"},
             {"Zander, Zoe", "3:633/1"}})
      bytes += padRight(n, 40) + padRight(a, 20) + "\r\n";
    config.userListPath = (root / "FIDOUSER.LST").string();
    ASSERT_TRUE(writeBytes(config.userListPath, bytes));
  }
  void run(const std::string& keys) {
    while (openWindowCount() > 0) CloseWindow();
    clearScript();
    scriptText(keys);
  }
  void expectAllKeysUsed(const std::string& keys) {
    EXPECT_EQ(scriptRemaining(), 0u) << keys;
    EXPECT_EQ(openWindowCount(), 0) << keys;
  }
};

TEST_F(CarbonCopyEntryTest, NameAndAddressTyped) {
  struct Case {
    bool userList, nodelist;
    const char* keys;
    bool done;
    const char* name;
    NetAddress address;
  } cases[] = {
      {false, false, "<CtrlBackspace>Bob<Enter>280/5<Enter>", true, "Bob", {2, 280, 5, 0}},
      {false, false, "<Enter>1:105/6.2<Enter>", true, "Nobody", {1, 105, 6, 2}},
      {false, false, "<Esc>", false, "Nobody", {}},
      {false, false, "<Enter><Esc>", false, "Nobody", {}},
      // Without a nodelist an empty address or "?" is asked again.
      {false, false, "<Enter><Enter>?<Enter>280/5<Enter>", true, "Nobody", {2, 280, 5, 0}},
      {false, false, "<Enter><Enter><Esc>", false, "Nobody", {}},
      // The browser: a choice is taken; left without one, the address is asked again.
      {false, true, "<Enter><Enter><Enter>", true, "Nobody", {2, 2, 0, 0}},
      {false, true, "<Enter><Enter><Esc>280/5<Enter>", true, "Nobody", {2, 280, 5, 0}},
      {false, true, "<Enter><Enter><Esc><Esc>", false, "Nobody", {}},
      // An address no tosser routes is said and asked again.
      {false, false, "<Enter>0/0<Enter><Enter>280/5<Enter>", true, "Nobody", {2, 280, 5, 0}},
      {false, false, "<Enter>0/0<Enter><Enter><Esc>", false, "Nobody", {}},
      // With a user list the typed name is looked up first.
      {true, false, "<CtrlBackspace>anna smith<Enter><Enter>", true, "Anna Smith",
       {2, 280, 77, 0}},
      {true, false, "<Enter>U280/5<Enter>", true, "Nobody", {2, 280, 5, 0}},
      {true, false, "<Enter>A", false, "Nobody", {}},
      {true, false, "<Enter><Esc>", false, "Nobody", {}},
  };
  for (const Case& c : cases) {
    config.userListPath.clear();
    if (c.userList) useUserList();
    if (c.nodelist) useNodelist(sampleNodelist());
    else resetNodelistState();
    CarbonCopy cc{"Nobody", {}};
    run(c.keys);
    EXPECT_EQ(EnterCarbonCopyAddress(cc), c.done) << c.keys;
    expectAllKeysUsed(c.keys);
    EXPECT_EQ(cc.name, c.name) << c.keys;
    EXPECT_EQ(cc.address, c.address) << c.keys << " " << formatAddress(cc.address);
  }
}

TEST_F(CarbonCopyEntryTest, WindowAndQuestions) {
  CarbonCopy cc{"Nobody", {}};
  run("");
  runUntilKeysRunOut([&] { lookUpCarbonCopyName("Nobody", cc); });
  std::string screen = screenDump();
  for (const char* text : {"The Fidouser List file isn't used.", "Can't expand \"Nobody\"",
                           "to a name and nodenumber.", "   Skip      Re-Enter "})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  EXPECT_EQ(textAt(3, 6, 30), kCarbonCopySearching);

  run("R");
  runUntilKeysRunOut([&] { lookUpCarbonCopyName("Nobody", cc); });
  EXPECT_EQ(textAt(3, 12, 5), "To  :");
  EXPECT_EQ(textAt(9, 12, 6), "Nobody");

  useUserList();
  run("");
  runUntilKeysRunOut([&] { lookUpCarbonCopyName("Nobody", cc); });
  screen = screenDump();
  for (const char* text : {"Can't find a nodenumber for", "\"Nobody\" !", " Re-Enter      Skip"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
}

// The "CC:" lines of a netmail with the questions answered: what goes into the list.
TEST_F(CarbonCopyEntryTest, CarbonCopyLinesWithTheLookup) {
  AreaPos net = addTestArea("net", kAreaNetmail);
  MsgHeader h = header("Subject");
  h.toName = "First Addressee";
  const char* kLine = "CC: Anna Smith, Nobody, Bob 280/5";
  struct Case {
    bool userList;
    const char* line;
    const char* keys;
    std::vector<std::string> copies;  // "name address"
  } cases[] = {
      // Found and accepted; a name the list lacks skipped; one typed instead.
      {true, kLine, "OS", {"Anna Smith 2:280/77", "Bob 280/5"}},
      {true, kLine, "O<Esc>", {"Anna Smith 2:280/77", "Bob 280/5"}},
      {true, kLine, "OR<Enter>U280/8<Enter>",
       {"Anna Smith 2:280/77", "Nobody 2:280/8", "Bob 280/5"}},
      // The list's search stopped with Abort: the name is asked about as not found.
      {true, kLine, "ASS", {"Bob 280/5"}},
      // A record with a garbage address is no address.
      {true, "CC: Ned Nowhere", "OS", {}},
      {true, "CC: Ned Nowhere", "OR<Enter>U280/8<Enter>", {"Ned Nowhere 2:280/8"}},
      // No list: skip or type.
      {false, kLine, "SS", {"Bob 280/5"}},
      {false, kLine, "R<Enter>280/9<Enter>S", {"Anna Smith 2:280/9", "Bob 280/5"}},
      // Re-Enter, then the address left without a choice and the field left: skipped.
      {false, kLine, "R<Enter><Enter><Esc>S", {"Bob 280/5"}},
  };
  for (const Case& c : cases) {
    config.userListPath.clear();
    if (c.userList) useUserList();
    clearMsgLines(readerState.shown.text);
    readerState.shown.notes.clear();
    readerState.shown.text.lines[1] = c.line;
    run(c.keys);
    readerState.shown.header = h;
    CarbonCopyResult r = ProcessCarbonCopyLines(net, readerState.shown, lookUpCarbonCopyName);
    expectAllKeysUsed(c.keys);
    EXPECT_FALSE(r.refused);
    std::vector<std::string> got;
    for (const CarbonCopy& cc : composeState.carbonCopies.entries)
      got.push_back(cc.name + " " + formatAddress(cc.address));
    EXPECT_EQ(got, c.copies) << c.keys;
    if (c.copies.empty()) {
      EXPECT_TRUE(readerState.shown.notes.empty()) << c.keys;
    } else {
      EXPECT_EQ(readerState.shown.notes, std::vector<std::string>{"* Carbon Copy originally to : First Addressee"})
          << c.keys;
    }
  }
}

}  // namespace
}  // namespace kavel::testing
