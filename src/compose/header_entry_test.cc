#include "reader/reader_state.h"
#include "compose/header_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "address/address_test_util.h"
#include "address/nodelist.h"
#include "compose/attach.h"
#include "compose/routing.h"
#include "core/config.h"
#include "core/msgtext.h"
#include "msgbase/msgfile.h"
#include "platform/overrides.h"
#include "platform/text.h"
#include "reader/reader_testing.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::testing {
namespace {

using namespace std::string_literals;

std::string userRecord(const std::string& name, const std::string& address) {
  return padRight(name, 40) + padRight(address, 20) + "\r\n";
}

class HeaderEntryTest : public ReaderFixture {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    useNodelist(sampleNodelist());
  }

  void useUserList() {
    std::string bytes;
    for (auto [n, a] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Hansen, Rolf", "2:280/7"},
             {"Lopez, Maria", "1:105/6"},
             {"Nowhere, Ned", "garbage"},
             {"Smith, Anna", "2:280/77"},
             {"Smith, John", "2:280/1234.5"},
             {"Zander, Zoe", "3:633/1"}})
      bytes += userRecord(n, a);
    config.userListPath = (root / "FIDOUSER.LST").string();
    ASSERT_TRUE(writeBytes(config.userListPath, bytes));
  }

  static MsgHeader fresh() {
    MsgHeader h;
    h.fromName = "Joe Sysop";
    h.origAddr = config.mainAddress;
    h.attributes = kAttrLocal;
    return h;
  }

  // Looks at the screen while f waits for a key, then closes what f left open.
  template <class F>
  void whileWaiting(const std::string& keys, F f) {
    clearScript();
    scriptText(keys);
    runUntilKeysRunOut(f);
  }
  static void closeAll() {
    while (openWindowCount() > 0) CloseWindow();
  }

  // Runs the entry on h with exactly these keys: a script left over or run out fails.
  bool enter(const std::string& keys, MsgHeader& h, EntryOptions o, AreaKind kind = kAreaNetmail) {
    closeAll();
    clearScript();
    scriptText(keys);
    bool result = false;
    try {
      result = EnterHeader(h, o, kind);
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "the entry wanted more keys than " << keys << "\n" << screenDump();
    }
    EXPECT_EQ(scriptRemaining(), 0u) << keys;
    EXPECT_EQ(openWindowCount(), 0) << keys;
    return result;
  }
};

constexpr EntryOptions kNameAndAddress{true, true, false, false};
constexpr EntryOptions kAddressOnly{false, true, false, false};

TEST_F(HeaderEntryTest, ToNameWithTheUserList) {
  struct Case {
    bool userList;
    const char* keys;
    bool done;
    const char* to;
    NetAddress dest;
    NetAddress route;
  } cases[] = {
      // "!": no lookup, the mark goes, the address is still asked (with and without a list).
      {true, "Bob Smith!<Enter>280/5<Enter>", true, "Bob Smith", {0, 280, 5, 0}, {}},
      {false, "Bob Smith!<Enter>280/5<Enter>", true, "Bob Smith", {0, 280, 5, 0}, {}},
      // Found: the list's spelling and address, no address step.
      {true, "john smith<Enter>", true, "John Smith", {2, 280, 1234, 5}, {}},
      // Found in another zone: the routing question comes all the same.
      {true, "maria lopez<Enter>D", true, "Maria Lopez", {1, 105, 6, 0}, {}},
      {true, "maria lopez<Enter>Z", true, "Maria Lopez", {1, 105, 6, 0}, {2, 2, 1, 0}},
      {true, "maria lopez<Enter>A", false, "Maria Lopez", {1, 105, 6, 0}, {}},
      // A record whose address is garbage gives no destination: it is asked.
      {true, "ned nowhere<Enter>280/8<Enter>", true, "Ned Nowhere", {0, 280, 8, 0}, {}},
      // Not found: Use it, Re-Enter, Abort, Esc.
      {true, "nobody<Enter>U280/5<Enter>", true, "nobody", {0, 280, 5, 0}, {}},
      {true, "nobody<Enter>R<CtrlBackspace>anna smith<Enter>", true, "Anna Smith",
       {2, 280, 77, 0}, {}},
      {true, "nobody<Enter>A", false, "nobody", {}, {}},
      {true, "nobody<Enter><Esc>", false, "nobody", {}, {}},
      {true, "<Esc>", false, "", {}, {}},
      {false, "<Esc>", false, "", {}, {}},
      // An empty name with a list gives up; without a list it is taken.
      {true, "<Enter>", false, "", {}, {}},
      {false, "<Enter>280/5<Enter>", true, "", {0, 280, 5, 0}, {}},
      // "?": the name browser from the first record.
      {true, "sm?<Enter><Enter>", true, "Rolf Hansen", {2, 280, 7, 0}, {}},
      {true, "sm?<Enter><Down><Enter>D", true, "Maria Lopez", {1, 105, 6, 0}, {}},
      {true, "sm?<Enter><Esc>", false, "sm?", {}, {}},
      // SYSOP: the name comes from the node.
      {true, "sysop<Enter>280/77<Enter>", true, "Anna Smith", {2, 280, 77, 0}, {}},
      {true, "SySoP<Enter>280/55<Enter>U", true, "SySoP", {0, 280, 55, 0}, {}},
      {true, "sysop<Enter>280/55<Enter>R<CtrlBackspace>280/77<Enter>", true, "Anna Smith",
       {2, 280, 77, 0}, {}},
      {true, "sysop<Enter>280/55<Enter>A", false, "sysop", {0, 280, 55, 0}, {}},
      // Without a list SYSOP is a name like any other.
      {false, "sysop<Enter>280/55<Enter>", true, "sysop", {0, 280, 55, 0}, {}},
  };
  for (const Case& c : cases) {
    config.userListPath.clear();
    if (c.userList) useUserList();
    MsgHeader h = fresh();
    EXPECT_EQ(enter(c.keys, h, kNameAndAddress), c.done) << c.keys;
    EXPECT_EQ(h.toName, c.to) << c.keys;
    EXPECT_EQ(formatAddress(h.destAddr), formatAddress(c.dest)) << c.keys;
    EXPECT_EQ(h.destAddr.zone, c.dest.zone) << c.keys;
    EXPECT_EQ(formatAddress(h.routeTo), formatAddress(c.route)) << c.keys;
  }
}

TEST_F(HeaderEntryTest, DestinationAddress) {
  struct Case {
    bool nodelist;
    NetAddress start;
    const char* keys;
    bool done;
    NetAddress dest;
    NetAddress route;
  } cases[] = {
      {true, {}, "280/5<Enter>", true, {0, 280, 5, 0}, {}},
      {true, {}, "280/5.3<Enter>", true, {0, 280, 5, 3}, {}},
      {true, {}, "5<Enter>", true, {0, 280, 5, 0}, {}},  // the main net by default
      // Left as shown: the address is kept as it was, zone included.
      {true, {2, 280, 5, 0}, "<Enter>", true, {2, 280, 5, 0}, {}},
      // Empty or "?": the node browser, starting on the net of the address.
      {true, {}, "<Enter><Enter>", true, {2, 2, 0, 0}, {}},
      {true, {0, 280, 0, 0}, "?<Enter><Down><Down><Enter>", true, {2, 280, 5, 0}, {}},
      {true, {0, 280, 0, 0}, "<CtrlBackspace><Enter><Down>p3<Enter>", true, {2, 280, 1, 3}, {}},
      {true, {}, "<Enter><PgDn><Enter>D", true, {1, 1, 0, 0}, {}},
      {true, {}, "<Enter><Esc>", false, {}, {}},
      // Without a nodelist the field is asked again.
      {false, {}, "<Enter>?<Enter>280/5<Enter>", true, {0, 280, 5, 0}, {}},
      {false, {}, "<Enter><Esc>", false, {}, {}},
      // Nothing a tosser could route: said, and asked again.
      {true, {}, "0/0<Enter><Enter><CtrlBackspace>280/5<Enter>", true, {0, 280, 5, 0}, {}},
      {true, {}, "99999:99999/99999.99999<Enter><Enter><Esc>", false, {0, 0, 0, 99}, {}},
      {true, {}, "-1:280/5<Enter><Enter><Esc>", false, {-1, 280, 5, 0}, {}},
      // Another zone: ZoneGate, Direct, Special, Abort, Esc.
      {true, {}, "1:105/6<Enter>Z", true, {1, 105, 6, 0}, {2, 2, 1, 0}},
      {true, {}, "1:105/6.7<Enter>D", true, {1, 105, 6, 7}, {}},
      {true, {}, "1:105/6<Enter>S2:280/2<Enter>", true, {1, 105, 6, 0}, {2, 280, 2, 0}},
      {true, {}, "1:105/6<Enter>S2<Enter>", true, {1, 105, 6, 0}, {0, 280, 2, 0}},
      {true, {}, "1:105/6<Enter>S0/0<Enter><Enter>1:1/100<Enter>", true, {1, 105, 6, 0},
       {1, 1, 100, 0}},
      {true, {}, "1:105/6<Enter>S<Enter>", false, {1, 105, 6, 0}, {}},
      {true, {}, "1:105/6<Enter>S<Esc>", false, {1, 105, 6, 0}, {}},
      {true, {}, "1:105/6<Enter>A", false, {1, 105, 6, 0}, {}},
      {true, {}, "1:105/6<Enter><Esc>", false, {1, 105, 6, 0}, {}},
      {true, {}, "2:280/5<Enter>", true, {2, 280, 5, 0}, {}},  // our zone: no question
      // Longer than the field: shown cut, kept whole when left as shown.
      {true, {32767, 32767, 32767, 32767}, "<Enter>D", true, {32767, 32767, 32767, 32767}, {}},
      {true, {}, "<Esc>", false, {}, {}},
  };
  for (const Case& c : cases) {
    if (c.nodelist) useNodelist(sampleNodelist());
    else resetNodelistState();
    MsgHeader h = fresh();
    h.toName = "Bob";
    h.destAddr = c.start;
    EXPECT_EQ(enter(c.keys, h, kAddressOnly), c.done) << c.keys;
    EXPECT_EQ(h.destAddr, c.dest) << c.keys << " " << formatAddress(h.destAddr);
    EXPECT_EQ(h.routeTo, c.route) << c.keys << " " << formatAddress(h.routeTo);
  }
}

TEST_F(HeaderEntryTest, WindowShowsTheHeaderAndTheQuestionsTheirTexts) {
  MsgHeader h = fresh();
  h.toName = "Bob";
  h.destAddr = {2, 280, 5, 0};
  h.routeTo = {0, 2, 1, 0};
  h.subject = std::string(70, 's') + "XY";
  h.attributes = kAttrLocal | kAttrPrivate;
  whileWaiting("", [&] { EnterHeader(h, kAddressOnly, kAreaNetmail); });
  EXPECT_EQ(trimRightChar(textAt(3, 11, 77)),
            "From: Joe Sysop" + std::string(30, ' ') + "280/1");
  EXPECT_EQ(trimRightChar(textAt(3, 12, 45)), "To  : Bob");
  EXPECT_EQ(textAt(48, 12, 5), "280/5");  // in the field, which covers the routing column
  EXPECT_EQ(trimRightChar(textAt(9, 13, 71)), std::string(70, 's'));
  EXPECT_EQ(trimRightChar(textAt(3, 14, 30)), "Stat: Pvt Local");
  closeAll();
  whileWaiting("", [&] { EnterHeader(h, {false, false, true, false}, kAreaNetmail); });
  EXPECT_EQ(trimRightChar(textAt(3, 12, 77)),
            "To  : Bob" + std::string(36, ' ') + "280/5" + std::string(12, ' ') + "(2/1)");
  closeAll();

  h.destAddr = {1, 105, 6, 0};
  whileWaiting("<Enter>", [&] { EnterHeader(h, kAddressOnly, kAreaNetmail); });
  const std::string screen = screenDump();
  EXPECT_NE(screen.find(std::string(kZoneRouting1)), std::string::npos) << screen;
  EXPECT_NE(screen.find(std::string(kZoneRouting2)), std::string::npos) << screen;
  EXPECT_NE(screen.find(" ZoneGate     Direct      Special     Abort"), std::string::npos)
      << screen;
  closeAll();

  whileWaiting("S", [&] { AskZoneRouting(h); });
  EXPECT_EQ(textAt(3, 17, 15), kRouteThrough);
}

TEST_F(HeaderEntryTest, SubjectAndStatusFlags) {
  struct Case {
    EntryOptions o;
    AreaKind kind;
    const char* keys;
    bool done;
    const char* subject;
    uint16_t attributes;
  } cases[] = {
      {{false, false, true, false}, kAreaEcho, "Hello<Enter>", true, "Hello", kAttrLocal},
      {{false, false, true, false}, kAreaEcho, "<Esc>", false, "Old", kAttrLocal},
      {{false, false, true, true}, kAreaNetmail, "Hello<Enter><F1><F2><Enter>", true, "Hello",
       kAttrLocal | kAttrPrivate | kAttrCrash},
      {{false, false, true, true}, kAreaNetmail, "Hello<Enter><F1><Esc>", false, "Hello",
       kAttrLocal},
      // A file name outside netmail, or without the status step, is a subject.
      {{false, false, true, true}, kAreaLocal, "<CtrlBackspace>/no/file<Enter><Enter>", true,
       "/no/file", kAttrLocal},
      {{false, false, true, false}, kAreaNetmail, "<CtrlBackspace>/no/file<Enter>", true,
       "/no/file", kAttrLocal},
  };
  for (const Case& c : cases) {
    MsgHeader h = fresh();
    h.subject = c.keys[0] == 'H' ? "" : "Old";
    EXPECT_EQ(enter(c.keys, h, c.o, c.kind), c.done) << c.keys;
    EXPECT_EQ(h.subject, c.subject) << c.keys;
    EXPECT_EQ(h.attributes, c.attributes) << c.keys;
  }

  // A subject of 72 characters left as the field shows it keeps its last two.
  MsgHeader h = fresh();
  h.subject = std::string(70, 'a') + "yz";
  EXPECT_TRUE(enter("<Enter>", h, {false, false, true, false}));
  EXPECT_EQ(h.subject, std::string(70, 'a') + "yz");
  EXPECT_TRUE(enter("<Backspace><Enter>", h, {false, false, true, false}));
  EXPECT_EQ(h.subject, std::string(69, 'a'));
}

class AttachEntryTest : public HeaderEntryTest {
 protected:
  void SetUp() override {
    HeaderEntryTest::SetUp();
    files = (root / "files").string();
    makeDir(files);
    writeBytes(files + "/report.zip", "PK data");
    writeBytes(files + "/other.zip", "PK other");
    writeBytes(files + "/empty.zip", "");
  }
  std::string files;
};

constexpr EntryOptions kSubjectAndStatus{false, false, true, true};

TEST_F(AttachEntryTest, TypedFileNameBecomesAnAttach) {
  struct Case {
    const char* typed;  // after the files directory
    const char* answer;
    const char* prefix;
  } cases[] = {
      {"/report.zip", "K", ""},
      {"/report.zip", "T", "#"},
      {"/report.zip", "D", "^"},
      {"/report.zip", "<Esc>", ""},      // Esc keeps the file
      {"/./REPORT.ZIP", "K", ""},        // found without regard to case; "." resolved
  };
  for (const Case& c : cases) {
    MsgHeader h = fresh();
    const std::string keys = files + c.typed + "<Enter><Enter>" + c.answer;
    EXPECT_TRUE(enter(keys, h, kSubjectAndStatus)) << keys;
    EXPECT_EQ(h.subject, c.prefix + files + "/report.zip") << keys;
    EXPECT_EQ(h.attributes, kAttrLocal | kAttrFileAttached) << keys;
  }
}

TEST_F(AttachEntryTest, RelativeNameFromTheStatusWindowBecomesItsAbsolutePath) {
  ScopedCwd cwd(files);
  MsgHeader h = fresh();
  // F5 is File Attach in the status window.
  EXPECT_TRUE(enter("report.zip<Enter><F5><Enter>T", h, kSubjectAndStatus));
  EXPECT_EQ(h.subject, "#" + files + "/report.zip");
}

TEST_F(AttachEntryTest, PickerForWildcardsAndMissingFiles) {
  // A mask: the picker lists the directory (".." first, then the files by name).
  MsgHeader h = fresh();
  EXPECT_TRUE(enter(files + "/*.zip<Enter><Enter><Down><Down><Enter>K", h, kSubjectAndStatus));
  EXPECT_EQ(h.subject, files + "/other.zip");

  // The notice stands under the list while the picker runs.
  h = fresh();
  clearScript();
  scriptText(files + "/nothere.zip<Enter><Enter>");
  runUntilKeysRunOut([&] { EnterHeader(h, kSubjectAndStatus, kAreaNetmail); });
  EXPECT_NE(screenDump().find(std::string(kAttachPickerNotice)), std::string::npos)
      << screenDump();

  // Esc in the picker gives up without a message.
  h = fresh();
  EXPECT_FALSE(enter(files + "/nothere*.zip<Enter><Enter><Esc>", h, kSubjectAndStatus));
}

TEST_F(AttachEntryTest, RefusedAttaches) {
  // A directory whose path fills the 71 characters a subject holds after its "#": no file in it
  // fits, whether typed or picked, and none is ever cut into the name of another.
  const std::string longDir = files + "/" + std::string(kAttachPathMax - files.size() - 1, 'd');
  ASSERT_EQ(longDir.size(), kAttachPathMax);
  makeDir(longDir);
  writeBytes(longDir + "/x.zip", "data");
  ScopedCwd cwd(longDir);
  for (const std::string& keys : {"x.zip<Enter><F5><Enter>"s, "*.zip<Enter><F5><Enter><Down><Enter>"s}) {
    MsgHeader h = fresh();
    clearScript();
    scriptText(keys);
    runUntilKeysRunOut([&] { EnterHeader(h, kSubjectAndStatus, kAreaNetmail); });
    EXPECT_NE(screenDump().find("Illegal filename"), std::string::npos) << keys << screenDump();
    h = fresh();
    EXPECT_FALSE(enter(keys + "<Enter>", h, kSubjectAndStatus)) << keys;
    EXPECT_EQ(h.subject, keys.substr(0, 5)) << keys;
  }
  // An empty file is no attach: the picker is offered instead.
  MsgHeader h = fresh();
  clearScript();
  scriptText(files + "/empty.zip<Enter><Enter>");
  runUntilKeysRunOut([&] { EnterHeader(h, kSubjectAndStatus, kAreaNetmail); });
  EXPECT_NE(screenDump().find(std::string(kAttachPickerNotice)), std::string::npos);
}

// What the routing answers and the points become in the saved message: the stored destination
// is the routing node, the kludges carry the real destination and origin.
TEST_F(HeaderEntryTest, RoutingAnswersInTheSavedMessage) {
  const LocalTime clock{2024, 5, 6, 7, 8, 9, 1};
  platformOverrides.clock = clock;
  AreaPos net = addTestArea("net", kAreaNetmail);
  struct Case {
    NetAddress main;
    uint16_t attributes;
    const char* keys;
    uint16_t origNet, origNode, destNet, destNode;
    std::string kludges;
  } cases[] = {
      {{2, 280, 1, 0}, 0, "280/5<Enter>", 280, 1, 280, 5, ""},
      {{2, 280, 1, 0}, 0, "280/5.3<Enter>", 280, 1, 280, 5, "\x01TOPT 3\r\n"},
      {{2, 280, 1, 0}, 0, "1:105/6<Enter>D", 280, 1, 105, 6, "\x01INTL 1:105/6 2:280/1\r\n"},
      {{2, 280, 1, 0}, 0, "1:105/6<Enter>Z", 280, 1, 2, 1, "\x01INTL 1:105/6 2:280/1\r\n"},
      {{2, 280, 1, 0}, 0, "1:105/6.7<Enter>S2:280/2<Enter>", 280, 1, 280, 2,
       "\x01TOPT 7\r\n\x01INTL 1:105/6 2:280/1\r\n"},
      // Our point: from its private net, or (crash) from the boss with FMPT.
      {{2, 280, 1, 7}, 0, "280/5<Enter>", 999, 7, 280, 5, ""},
      {{2, 280, 1, 7}, kAttrCrash, "280/5<Enter>", 280, 1, 280, 5, "\x01" "FMPT 7\r\n"},
      {{2, 280, 1, 7}, kAttrCrash, "3:633/1<Enter>Z", 280, 1, 2, 3,
       "\x01" "FMPT 7\r\n\x01INTL 3:633/1 2:280/1\r\n"},
  };
  for (const Case& c : cases) {
    config.mainAddress = c.main;
    config.pointNetAddress = {0, 999, 0, 0};
    ownAddresses.clear();
    addOwnAddress(c.main);
    MsgHeader h = fresh();
    h.toName = "Bob";
    h.subject = "Hi";
    h.attributes |= c.attributes;
    ASSERT_TRUE(enter(c.keys, h, kAddressOnly)) << c.keys;
    fixUpAddresses(h, kAreaNetmail);
    h.dateText = dateTextNow();
    clearMsgLines(readerState.shown.text);
    readerState.shown.text.lines[1] = "Hello";
    uint16_t n = 0;
    ASSERT_EQ(saveNewMessage(h, readerState.shown.text, {}, net, kLogNew, {}, false, &n), 0) << c.keys;
    const std::string bytes = readBytes(messageFileName(net, n));
    const StoredMsgHeader s = storedHeaderFromBytes(bytes);
    EXPECT_EQ(storedWord(s, kOffOrigNet), c.origNet) << c.keys;
    EXPECT_EQ(storedWord(s, kOffOrigNode), c.origNode) << c.keys;
    EXPECT_EQ(storedWord(s, kOffDestNet), c.destNet) << c.keys;
    EXPECT_EQ(storedWord(s, kOffDestNode), c.destNode) << c.keys;
    EXPECT_EQ(storedText(s, kOffToUserName, 36), "Bob");
    EXPECT_EQ(storedText(s, kOffDateTime, 20), "06 May 24 07:08:09");
    EXPECT_EQ(bytes.substr(kStoredHeaderSize), c.kludges + "Hello\r\n"s + '\0') << c.keys;
  }
  platformOverrides.clock.reset();
}

}  // namespace
}  // namespace kavel::testing
