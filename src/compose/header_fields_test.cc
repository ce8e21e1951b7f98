#include "compose/header_fields.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "address/address_test_util.h"
#include "core/config.h"
#include "platform/text.h"
#include "support/test_support.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::testing {
namespace {

class HeaderFieldsTest : public ::testing::Test {
 protected:
  std::unique_ptr<TempDir> tmp;
  MsgHeader h;

  void SetUp() override {
    resetEverything();
    tmp = std::make_unique<TempDir>("kavel-fields");
    h = MsgHeader{};
    h.fromName = "Alice Sender";
    h.toName = "Bob Receiver";
    h.subject = "Subject";
    h.origAddr = NetAddress{2, 280, 5, 0};
    h.destAddr = NetAddress{2, 280, 6, 0};
    h.routeTo = NetAddress{0, 280, 2, 0};
  }
  void TearDown() override { tmp.reset(); }

  // FIDOUSER.LST: 40 columns of name, 20 of address, CR LF; sorted by name.
  void useUserList() {
    std::string list;
    for (auto [name, address] : {std::pair{"Hansen, Rolf", "2:280/1"},
                                 std::pair{"Lopez, Maria", "1:105/6"},
                                 std::pair{"Smith, Anna", "2:280/77"}}) {
      list += padRight(name, 40) + padRight(address, 20) + "\r\n";
    }
    config.userListPath = *tmp / "FIDOUSER.LST";
    ASSERT_TRUE(writeBytes(config.userListPath, list));
  }
  template <class F>
  void runUntilKeysRunOut(F f) {
    EXPECT_THROW(f(), ScriptExhausted);
  }
};

TEST_F(HeaderFieldsTest, SubjectField) {
  const std::string full(72, 'P');  // a file attach's path may fill all 72
  struct Case {
    std::string before;
    const char* keys;
    std::string after;
  } cases[] = {
      {"Subject", "<CtrlBackspace>New one<Enter>", "New one"},
      {"Subject", "<Backspace><Backspace>ed<Enter>", "Subjeed"},
      {"Subject", "<CtrlBackspace>New one<Esc>", "Subject"},
      {full, "<Enter>", full},  // confirmed unchanged: the two the field cannot show stay
      {full, "<Backspace><Enter>", std::string(69, 'P')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    h.subject = c.before;
    scriptText(c.keys);
    EditSubject(h);
    EXPECT_EQ(h.subject, c.after);
    EXPECT_EQ(scriptRemaining(), 0u);
    EXPECT_EQ(openWindowCount(), 0);
  }
  SetUp();
  runUntilKeysRunOut([&] { EditSubject(h); });
  EXPECT_EQ(textAt(3, 12, 5), "Subj:");
  EXPECT_EQ(textAt(9, 12, 7), "Subject");
  EXPECT_EQ(charAt(1, 11), 0xDA);
  EXPECT_EQ(charAt(80, 13), 0xD9);
}

TEST_F(HeaderFieldsTest, NameWithoutLookupIsTakenAsTyped) {
  // Outside netmail areas, or without a user list, the name is all there is.
  for (bool list : {false, true}) {
    for (AreaKind kind : {kAreaNetmail, kAreaEcho, kAreaLocal}) {
      if (list && kind == kAreaNetmail) continue;
      SCOPED_TRACE(std::to_string(list) + " " + std::to_string(kind));
      SetUp();
      if (list) useUserList();
      scriptText("<CtrlBackspace>rolf hansen<Enter>");
      EditName(h, HeaderSide::addressee, kind);
      EXPECT_EQ(h.toName, "rolf hansen");
      EXPECT_EQ(h.destAddr, (NetAddress{2, 280, 6, 0}));
      EXPECT_EQ(scriptRemaining(), 0u);  // no address fields
      EXPECT_EQ(openWindowCount(), 0);
    }
  }
}

TEST_F(HeaderFieldsTest, NameLookedUpInNetmail) {
  struct Case {
    const char* what;
    HeaderSide side;
    const char* keys;
    std::string name;
    NetAddress address, route;
  } cases[] = {
      {"found: the list's name and address, then the address fields", HeaderSide::addressee,
       "<CtrlBackspace>rolf hansen<Enter><Enter><Enter>", "Rolf Hansen", {2, 280, 1, 0},
       {0, 280, 1, 0}},
      {"found in another zone", HeaderSide::addressee,
       "<CtrlBackspace>maria lopez<Enter><Enter><Enter>", "Maria Lopez", {1, 105, 6, 0},
       {0, 105, 6, 0}},
      {"found, the address fields left with Esc", HeaderSide::addressee,
       "<CtrlBackspace>rolf hansen<Enter><Esc>", "Rolf Hansen", {2, 280, 1, 0}, {0, 280, 2, 0}},
      {"found for the sender", HeaderSide::sender,
       "<CtrlBackspace>anna smith<Enter><Enter><Enter>", "Anna Smith", {2, 280, 77, 0},
       {0, 280, 77, 0}},
      {"not found: reported, nothing changes", HeaderSide::addressee,
       "<CtrlBackspace>Nobody Here<Enter><Enter>", "Bob Receiver", {2, 280, 6, 0},
       {0, 280, 2, 0}},
      {"a trailing ! takes the name as typed", HeaderSide::addressee,
       "<CtrlBackspace>Nobody Here!<Enter>", "Nobody Here", {2, 280, 6, 0}, {0, 280, 2, 0}},
      {"? chooses in the name browser", HeaderSide::addressee,
       "<CtrlBackspace>?<Enter><Down><Enter><Enter><Enter>", "Maria Lopez", {1, 105, 6, 0},
       {0, 105, 6, 0}},
      {"the browser left with Esc", HeaderSide::addressee, "<CtrlBackspace>?<Enter><Esc>",
       "Bob Receiver", {2, 280, 6, 0}, {0, 280, 2, 0}},
      {"an empty name changes nothing", HeaderSide::addressee, "<CtrlBackspace><Enter>",
       "Bob Receiver", {2, 280, 6, 0}, {0, 280, 2, 0}},
      {"Esc", HeaderSide::addressee, "<CtrlBackspace>rolf hansen<Esc>", "Bob Receiver",
       {2, 280, 6, 0}, {0, 280, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    useUserList();
    h.routeFrom = h.routeTo;
    scriptText(c.keys);
    EditName(h, c.side, kAreaNetmail);
    const bool sender = c.side == HeaderSide::sender;
    EXPECT_EQ(sender ? h.fromName : h.toName, c.name);
    EXPECT_EQ(sender ? h.origAddr : h.destAddr, c.address);
    EXPECT_EQ(sender ? h.routeFrom : h.routeTo, c.route);
    EXPECT_EQ(sender ? h.toName : h.fromName, sender ? "Bob Receiver" : "Alice Sender");
    EXPECT_EQ(scriptRemaining(), 0u);
    EXPECT_EQ(openWindowCount(), 0);
  }
}

TEST_F(HeaderFieldsTest, NameScreens) {
  useUserList();
  runUntilKeysRunOut([&] { EditName(h, HeaderSide::addressee, kAreaNetmail); });
  EXPECT_EQ(textAt(3, 10, 5), "Name:");
  EXPECT_EQ(textAt(9, 10, 12), "Bob Receiver");
  EXPECT_EQ(charAt(1, 9), 0xDA);
  EXPECT_EQ(charAt(47, 11), 0xD9);

  SetUp();
  useUserList();
  scriptText("<CtrlBackspace>Nobody<Enter>");
  runUntilKeysRunOut([&] { EditName(h, HeaderSide::addressee, kAreaNetmail); });
  EXPECT_NE(screenDump().find("Name not found!"), std::string::npos);

  // A name found is shown as the list holds it while its address is asked.
  SetUp();
  useUserList();
  scriptText("<CtrlBackspace>rolf hansen<Enter>");
  runUntilKeysRunOut([&] { EditName(h, HeaderSide::addressee, kAreaNetmail); });
  EXPECT_EQ(textAt(9, 10, 36), padRight("Rolf Hansen", 36));
  EXPECT_EQ(textAt(3, 12, 11), "   To Node:");
  EXPECT_EQ(textAt(15, 12, 5), "280/1");
}

TEST_F(HeaderFieldsTest, AddressAndRoute) {
  struct Case {
    const char* what;
    HeaderSide side;
    const char* keys;
    NetAddress address, route;
  } cases[] = {
      {"address, route straight to it", HeaderSide::addressee,
       "<CtrlBackspace>2:280/7<Enter><Enter>", {2, 280, 7, 0}, {0, 280, 7, 0}},
      {"a point in another zone, routed", HeaderSide::addressee,
       "<CtrlBackspace>1:105/6.7<Enter><CtrlBackspace>2:2/1<Enter>", {1, 105, 6, 7},
       {2, 2, 1, 0}},
      {"a node alone takes our net", HeaderSide::addressee, "<CtrlBackspace>44<Enter><Enter>",
       {2, 280, 44, 0}, {0, 280, 44, 0}},
      {"Esc in the address", HeaderSide::addressee, "<CtrlBackspace>2:280/7<Esc>",
       {2, 280, 6, 0}, {0, 280, 2, 0}},
      {"Esc in the route", HeaderSide::addressee, "<CtrlBackspace>2:280/7<Enter><Esc>",
       {2, 280, 6, 0}, {0, 280, 2, 0}},
      {"the sender's side", HeaderSide::sender, "<CtrlBackspace>2:280/9.1<Enter><Enter>",
       {2, 280, 9, 1}, {0, 280, 9, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    h.routeFrom = h.routeTo;
    scriptText(c.keys);
    EditNode(h, c.side);
    const bool sender = c.side == HeaderSide::sender;
    EXPECT_EQ(sender ? h.origAddr : h.destAddr, c.address);
    EXPECT_EQ(sender ? h.routeFrom : h.routeTo, c.route);
    EXPECT_EQ(sender ? h.destAddr : h.origAddr,
              sender ? NetAddress(2, 280, 6, 0) : NetAddress(2, 280, 5, 0));
    EXPECT_EQ(scriptRemaining(), 0u);
    EXPECT_EQ(openWindowCount(), 0);
  }
}

TEST_F(HeaderFieldsTest, AddressFromTheNodeBrowser) {
  useNodelist(sampleNodelist());
  // "?" opens the browser on the net of the address; two down from net 280's host is 2:280/5.
  scriptText("<CtrlBackspace>?<Enter><Down><Down><Enter><Enter>");
  EditNode(h, HeaderSide::addressee);
  EXPECT_EQ(h.destAddr, (NetAddress{2, 280, 5, 0}));
  EXPECT_EQ(h.routeTo, (NetAddress{0, 280, 5, 0}));
  EXPECT_EQ(scriptRemaining(), 0u);

  // Esc in the browser counts as Esc in the field.
  SetUp();
  useNodelist(sampleNodelist());
  scriptText("<CtrlBackspace><Enter><Esc>");
  EditNode(h, HeaderSide::addressee);
  EXPECT_EQ(h.destAddr, (NetAddress{2, 280, 6, 0}));
  EXPECT_EQ(h.routeTo, (NetAddress{0, 280, 2, 0}));
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(openWindowCount(), 0);

  SetUp();
  runUntilKeysRunOut([&] { EditNode(h, HeaderSide::sender); });
  EXPECT_EQ(textAt(3, 12, 11), " From Node:");
  EXPECT_EQ(textAt(3, 13, 11), "Route From:");
  EXPECT_EQ(textAt(15, 12, 5), "280/5");
  EXPECT_EQ(charAt(1, 11), 0xDA);
  EXPECT_EQ(charAt(37, 14), 0xD9);
}

}  // namespace
}  // namespace kavel::testing
