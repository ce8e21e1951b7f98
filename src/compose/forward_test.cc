#include "reader/reader_state.h"
#include "compose/forward.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "compose/forward_commands.h"
#include "compose/trailer.h"
#include "core/config.h"
#include "core/msgtext.h"
#include "msgbase/activity_log.h"
#include "msgbase/msg_list.h"
#include "msgbase/msgfile.h"
#include "platform/overrides.h"
#include "reader/reader_testing.h"
#include "translate/charsets.h"
#include "translate/utf8.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const LocalTime kClock{2024, 5, 6, 7, 8, 9, 1};
constexpr const char* kDate = "06 May 24 07:08:09";

class ForwardTest : public ReaderFixture {
 protected:
  AreaPos net, echo, local;

  void SetUp() override {
    ReaderFixture::SetUp();
    platformOverrides.clock = kClock;
    net = addTestArea("Net", kAreaNetmail);
    echo = addTestArea("Echo", kAreaEcho, -1, "FIDO.TEST");
    local = addTestArea("Local", kAreaLocal);
    config.netmailArea = net;
    config.logFile = (root / "kavel.log").string();
    ASSERT_TRUE(OpenLog());
    MsgHeader h = header("Subject");
    h.attributes = kAttrPrivate | kAttrReceived | kAttrSent;
    h.replyTo = 1;
    h.nextReply = 3;
    h.writtenStamp = 0x12345678;
    h.arrivedStamp = 0x12345679;
    writeMessage(net, 2, h, original());
  }
  void TearDown() override {
    closeLog();
    platformOverrides.clock.reset();
    ReaderFixture::TearDown();
  }

  static std::vector<std::string> original() {
    return {"\x01MSGID: 2:280/5 12345678", "Hello Bob,", "", "the text.", "--- Tosser",
            " * Origin: Somewhere (2:280/5)", "SEEN-BY: 280/1 5"};
  }
  // The text of original() as a saved copy carries it.
  static std::string text() { return "Hello Bob,\r\n\r\nthe text.\r\n"; }
  static std::string trailer() {
    return "\r\n--- KAVEL 3.00\r\n * Origin: Test System (2:280/1)\r\nSEEN-BY: 280/1\r\n";
  }

  // Message n of area on screen, as the read loop shows it.
  void show(AreaPos area, uint16_t n) {
    enter(area, n);
    ASSERT_EQ(readMessage(area, n, readerState.shown), ReadResult::ok);
  }
  // Runs f with exactly these keys.
  template <class F>
  void withKeys(const std::string& keys, F f) {
    clearScript();
    scriptText(keys);
    try {
      f();
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "more keys wanted than " << keys << "\n" << screenDump();
    }
    EXPECT_EQ(scriptRemaining(), 0u) << keys;
    EXPECT_EQ(openWindowCount(), 0) << keys;
  }
  bool forward(ComposeKind kind, const std::string& keys, bool* saved = nullptr) {
    bool done = false;
    withKeys(keys, [&] { done = ForwardMessage(readerState, net, kind, saved); });
    return done;
  }
  std::string file(AreaPos area, uint16_t n) {
    return readBytes(areaDir(area) / (std::to_string(n) + ".msg"));
  }
  bool exists(AreaPos area, uint16_t n) {
    return fs::exists(areaDir(area) / (std::to_string(n) + ".msg"));
  }
  std::string log() {
    closeLog();
    return readBytes(root / "kavel.log");
  }
  // A message header as the save writes it: stored origin and routing destination.
  static std::string stored(const std::string& from, const std::string& to, NetAddress orig,
                            NetAddress route, uint16_t attributes) {
    MsgHeader e;
    e.fromName = from;
    e.toName = to;
    e.subject = "Subject";
    e.dateText = kDate;
    e.origAddr = orig;
    e.routeTo = route;
    e.attributes = attributes;
    return std::string(storedHeaderBytes(storeHeader(e)));
  }
};

TEST_F(ForwardTest, ForwardIntoAnEchoArea) {
  show(net, 2);
  // The echo area is the next in the list; the To name is typed.
  ASSERT_TRUE(forward(kComposeForward, "<Down><Enter><CtrlBackspace>All<Enter>"));
  EXPECT_EQ(file(echo, 2),
            stored("Alice Sender", "All", {2, 280, 5, 0}, {0, 280, 1, 0}, kAttrLocal) +
                "* Message is Forwarded by Joe Sysop On 2:280/1\r\n"
                "* Originally to Bob Receiver On 2:280/6\r\n"
                "* Original message from area \"Net\"\r\n"
                "* Message originally created at 2:280/5\r\n"
                "\r\n" + text() + trailer() + '\0');
  EXPECT_TRUE(areaAt(echo)->written);
  const std::string l = log();
  EXPECT_NE(l.find("   6 May 7:08:09 KAVEL Forward #2 E FIDO.TEST\r\n"
                   "  * To: All, 2:280/1, \r\n"
                   "  * Original Area : M Net\r\n"),
            std::string::npos)
      << l;
}

// An echo message names no destination: its note ends with the name.
TEST_F(ForwardTest, ForwardOfAMessageWithoutADestinationNamesNoAddress) {
  MsgHeader h = header("Subject");
  h.toName = "All";
  h.destAddr = NetAddress{};
  h.routeTo = NetAddress{};
  writeMessage(echo, 4, h, {"To everybody"});
  show(echo, 4);
  bool done = false;
  withKeys("<Up><Enter><Enter><CtrlBackspace>280/6<Enter><Enter>",
           [&] { done = ForwardMessage(readerState, echo, kComposeForward); });
  ASSERT_TRUE(done);
  const std::string f = file(net, 3);
  EXPECT_NE(f.find("* Originally to All\r\n"s), std::string::npos) << f.substr(kStoredHeaderSize);
  EXPECT_EQ(f.find("* Originally to All On"s), std::string::npos);
}

TEST_F(ForwardTest, ReSendInTheSameArea) {
  show(net, 2);
  // The area as it is; To name, address, subject and status confirmed as they stand.
  ASSERT_TRUE(forward(kComposeReSend, "<Enter><Enter><Enter><Enter><Enter>"));
  EXPECT_EQ(file(net, 3),
            stored("Joe Sysop", "Bob Receiver", {2, 280, 1, 0}, {0, 280, 6, 0},
                   kAttrPrivate | kAttrKillSent | kAttrLocal) +
                "* Message is Re-Sent\r\n"
                "* Originally from Alice Sender On 2:280/5\r\n"
                "* Originally to Bob Receiver On 2:280/6\r\n"
                "* Message originally created at 2:280/1\r\n"
                "\r\n" + text() + '\0');
  // Saved into the area being read: its list has the new message at once.
  EXPECT_EQ(msgList.entries.back().number, 3);
  const std::string l = log();
  EXPECT_NE(l.find("KAVEL Re-Send #3 M Net\r\n"
                   "  * To: Bob Receiver, 2:280/6, P K \r\n"
                   "  * Original Area : M Net\r\n"),
            std::string::npos)
      << l;
}

// A received attach names a file of the sender's system: a copy of it is no attach of ours.
TEST_F(ForwardTest, ReceivedAttachGoesOnAsNoAttach) {
  MsgHeader h = header("../../../../etc/passwd");
  h.attributes = kAttrPrivate | kAttrFileAttached;
  writeMessage(net, 4, h, {"Take this"});
  const uint16_t noAttach = kAttrPrivate | kAttrKillSent | kAttrLocal;
  struct Case {
    ComposeKind kind;
    const char* keys;  // area, To, address, (subject,) status
  } cases[] = {
      {kComposeReSend, "<Enter><Enter><Enter><Enter><Enter>"},
      {kComposeForward, "<Enter><Enter><Enter><Enter>"},
  };
  uint16_t n = 5;
  for (const Case& c : cases) {
    show(net, 4);
    bool saved = false;
    ASSERT_TRUE(forward(c.kind, c.keys, &saved)) << c.keys;
    ASSERT_TRUE(saved) << c.keys;
    const StoredMsgHeader s = storedHeaderFromBytes(file(net, n++));
    EXPECT_EQ(storedWord(s, kOffAttribute) & ~kAttrInTransit, noAttach) << c.keys;
    EXPECT_EQ(storedText(s, kOffSubject, 72), "../../../../etc/passwd") << c.keys;
  }
  // File Attach set again in the status window: the received name is not taken, the picker
  // is offered instead (Esc there gives the copy up).
  show(net, 4);
  EXPECT_FALSE(forward(kComposeReSend, "<Enter><Enter><Enter><Enter><F5><Enter><Esc>"));
  EXPECT_FALSE(exists(net, n));
}

TEST_F(ForwardTest, ForwardIntoNetmailAsksNameAndAddress) {
  show(net, 2);
  ASSERT_TRUE(forward(kComposeForward,
                      "<Enter><CtrlBackspace>Carl<Enter><CtrlBackspace>1:105/6<Enter>Z<F2><Enter>"));
  const std::string f = file(net, 3);
  const StoredMsgHeader s = storedHeaderFromBytes(f);
  EXPECT_EQ(storedText(s, kOffToUserName, 36), "Carl");
  EXPECT_EQ(storedWord(s, kOffDestNet), 2);  // our zone gate for zone 1
  EXPECT_EQ(storedWord(s, kOffDestNode), 1);
  // Neither from nor to us (the author's origin is kept): in transit.
  EXPECT_EQ(storedWord(s, kOffAttribute),
            kAttrPrivate | kAttrCrash | kAttrInTransit | kAttrKillSent | kAttrLocal);
  // Nothing of the old file's bookkeeping: no links, no arrival or written stamps.
  for (size_t off : {kOffReplyTo, kOffNextReply, kOffWrittenDate, kOffWrittenTime,
                     kOffArrivedDate, kOffArrivedTime})
    EXPECT_EQ(storedWord(s, off), 0) << off;
  EXPECT_EQ(f.substr(kStoredHeaderSize),
            "\x01INTL 1:105/6 2:280/5\r\n"
            "* Message is Forwarded by Joe Sysop On 2:280/1\r\n"
            "* Originally to Bob Receiver On 2:280/6\r\n"
            "* Message originally created at 2:280/5\r\n"
            "\r\n" + text() + '\0');
}

TEST_F(ForwardTest, EchoMessageWithoutOriginForwardedIntoNetmailGoesOutFromUs) {
  writeMessage(echo, 4, header("Subject"), {"No origin line here"});
  show(echo, 4);
  bool done = false;
  withKeys("<Up><Enter><Enter><CtrlBackspace>280/6<Enter><Enter>",
           [&] { done = ForwardMessage(readerState, echo, kComposeForward); });
  ASSERT_TRUE(done);
  const std::string f = file(net, 3);
  const StoredMsgHeader s = storedHeaderFromBytes(f);
  EXPECT_EQ(storedWord(s, kOffOrigNet), 280);
  EXPECT_EQ(storedWord(s, kOffOrigNode), 1);
  EXPECT_EQ(storedWord(s, kOffDestNode), 6);
  // The note says what the original said about its origin: nothing.
  EXPECT_NE(f.find("* Original message from area FIDO.TEST\r\n"
                   "* Message originally created at \r\n\r\nNo origin line here\r\n"s),
            std::string::npos)
      << f.substr(kStoredHeaderSize);
}

TEST_F(ForwardTest, CopyIntoALocalAreaThenTheKillOffer) {
  show(net, 2);
  withKeys("<Down><Down><Enter><Enter>Y", [] { copyCommand(readerState); });
  EXPECT_EQ(file(local, 1),
            stored("Alice Sender", "Bob Receiver", {2, 280, 5, 0}, {0, 280, 1, 0},
                   kAttrPrivate | kAttrLocal) +
                "* Message is Copied by Joe Sysop On 2:280/1\r\n"
                "* Original message from area \"Net\"\r\n"
                "* Message originally created at 2:280/5\r\n"
                "\r\n" + text() + '\0');
  EXPECT_FALSE(exists(net, 2));  // killed after the question
  EXPECT_TRUE(readerState.reloadMsg);
  EXPECT_NE(log().find("KAVEL Copy #1 L Local\r\n"), std::string::npos);
}

TEST_F(ForwardTest, CopyInTheSameAreaKeptWhenTheKillIsDeclined) {
  show(net, 2);
  withKeys("<Enter><Enter><Enter>N", [] { copyCommand(readerState); });
  // No area note: the copy stays in the area it came from.
  EXPECT_EQ(file(net, 3).substr(kStoredHeaderSize),
            "* Message is Copied by Joe Sysop On 2:280/1\r\n"
            "* Message originally created at 2:280/5\r\n"
            "\r\n" + text() + '\0');
  EXPECT_TRUE(exists(net, 2));
  EXPECT_EQ(readerState.lastShown, 0);  // read again: its text lost its control lines
}

TEST_F(ForwardTest, FailedCopyGetsNoKillOffer) {
  show(net, 2);
  // The target directory went away after the scan: the save fails.
  ScanArea(local, false);
  fs::remove_all(areaDir(local));
  clearScript();
  scriptText("<Down><Down><Enter><Enter>");
  runUntilKeysRunOut([] { copyCommand(readerState); });
  EXPECT_NE(screenDump().find("DOS ERROR"), std::string::npos) << screenDump();
  while (openWindowCount() > 0) CloseWindow();
  withKeys("<Down><Down><Enter><Enter><Enter>", [] { copyCommand(readerState); });  // Ok, and no question
  EXPECT_TRUE(exists(net, 2));
  EXPECT_EQ(readerState.lastShown, 0);
}

TEST_F(ForwardTest, LongMessageIsCopiedWhole) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 400; ++i) lines.push_back("Line " + std::to_string(i));
  lines.push_back("--- Tosser");
  lines.push_back(" * Origin: Somewhere (2:280/5)");
  writeMessage(net, 5, header("Subject"), lines);
  show(net, 5);
  ASSERT_EQ(lastLine(readerState.shown.text), kLoadLineLimit);
  bool saved = false;
  ASSERT_TRUE(forward(kComposeCopy, "<Down><Down><Enter><Enter>", &saved));
  EXPECT_TRUE(saved);
  std::string expected;
  for (int i = 1; i <= 400; ++i) expected += "Line " + std::to_string(i) + "\r\n";
  const std::string f = file(local, 1);
  const std::string notes =
      "* Message is Copied by Joe Sysop On 2:280/1\r\n"
      "* Original message from area \"Net\"\r\n"
      "* Message originally created at 2:280/5\r\n\r\n";
  EXPECT_EQ(f.substr(kStoredHeaderSize), notes + expected + '\0');
}

TEST_F(ForwardTest, LongMessageWhoseRestCannotBeReadIsNotSaved) {
  // Read with 400 lines; another program rewrites the file before the copy is saved.
  auto showThenRewrite = [&] {
    writeMessage(net, 5, header("Subject"), numberedLines(400));
    show(net, 5);
    writeMessage(net, 5, header("Subject"), numberedLines(350));
  };
  showThenRewrite();
  clearScript();
  scriptText("<Down><Down><Enter><Enter>");
  runUntilKeysRunOut([] { copyCommand(readerState); });
  EXPECT_NE(screenDump().find("DOS ERROR"), std::string::npos);
  while (openWindowCount() > 0) CloseWindow();

  showThenRewrite();
  withKeys("<Down><Down><Enter><Enter><Enter>", [] { copyCommand(readerState); });  // Ok; no kill question
  EXPECT_FALSE(exists(local, 1));
  EXPECT_TRUE(exists(net, 5));
}

TEST_F(ForwardTest, PointForwardsIntoEchoFromItsPrivateNet) {
  config.mainAddress = {2, 280, 1, 7};
  config.pointNetAddress = {0, 999, 0, 0};
  show(net, 2);
  ASSERT_TRUE(forward(kComposeForward, "<Down><Enter><Enter>"));
  const StoredMsgHeader s = storedHeaderFromBytes(file(echo, 2));
  EXPECT_EQ(storedWord(s, kOffAttribute) & ~kAttrInTransit, kAttrLocal);
  EXPECT_EQ(storedWord(s, kOffOrigNet), 999);
  EXPECT_EQ(storedWord(s, kOffOrigNode), 7);
  EXPECT_EQ(storedWord(s, kOffDestNet), 999);
  EXPECT_EQ(storedWord(s, kOffDestNode), 7);
}

// A copy into an area of the same set carries the original's bytes and the lines that name its
// set, as they are; into an area whose CHARSET file names another set it is encoded into that
// set (names too) and named by it, with the question for a character the set cannot hold.
TEST_F(ForwardTest, CopyCarriesTheSetOrEncodesIntoTheAreas) {
  config.setCharset = true;
  const std::string notes =
      "* Message is Copied by Joe Sysop On 2:280/1\r\n"
      "* Original message from area \"Net\"\r\n"
      "* Message originally created at 2:280/1\r\n\r\n";
  struct Case {
    const char* what;
    std::string areaSet;                 // the local area's CHARSET file, "" for none
    std::vector<std::string> lines;      // the original's text
    std::string from;                    // its From name
    const char* answer;                  // keys for the question, "" when none comes
    std::string body;                    // the copy's body after its notes ("" nothing saved)
    std::string savedFrom;
  } cases[] = {
      {"same set: its CHRS line in small letters and its CHARSET line kept as written", "",
       {"\x01" "CHRS: cp866 2", "\x01" "CHARSET: CP866", "\x8f\xe0\xa8\xa2\xa5\xe2 \x8d\xa5"},
       "\x81\xae\xe0\xa8\xe1", "",
       "\x01" "CHRS: cp866 2\r\n\x01" "CHARSET: CP866\r\n" + notes +
           "\x8f\xe0\xa8\xa2\xa5\xe2 \x8d\xa5\r\n",
       "\x81\xae\xe0\xa8\xe1"},
      {"the area's CHARSET file names the same set", "CP866",
       {"\x01" "CHRS: CP866 2", "\x8f\xe0\xa8\xa2\xa5\xe2"}, "Bob", "",
       "\x01" "CHRS: CP866 2\r\n" + notes + "\x8f\xe0\xa8\xa2\xa5\xe2\r\n", "Bob"},
      {"KOI8-R into a CP866 area", "CP866",
       {"\x01" "CHARSET: KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4"}, "\xe2\xcf\xd2\xc9\xd3", "",
       "\x01" "CHRS: CP866 2\r\n\x01" "CHARSET: CP866\r\n" + notes + "\x8f\xe0\xa8\xa2\xa5\xe2\r\n",
       "\x81\xae\xe0\xa8\xe1"},
      {"UTF-8 with a euro into CP866: written in UTF-8", "CP866",
       {"\x01" "CHRS: UTF-8 4", "5 \u20ac \u041f\u0440\u0438\u0432\u0435\u0442"}, "Bob", "<Enter>",
       "\x01" "CHRS: UTF-8 4\r\n\x01" "CHARSET: UTF-8\r\n" + notes +
           "5 \u20ac \u041f\u0440\u0438\u0432\u0435\u0442\r\n",
       "Bob"},
      {"UTF-8 with a euro into CP866: the nearest characters", "CP866",
       {"\x01" "CHRS: UTF-8 4", "5 \u20ac \u041f\u0440\u0438\u0432\u0435\u0442"}, "Bob",
       "<Right><Enter><Enter>",
       "\x01" "CHRS: CP866 2\r\n\x01" "CHARSET: CP866\r\n" + notes + "5 EUR \x8f\xe0\xa8\xa2\xa5\xe2\r\n",
       "Bob"},
      {"UTF-8 with a euro into CP866: given up", "CP866",
       {"\x01" "CHRS: UTF-8 4", "5 \u20ac"}, "Bob", "<Right><Right><Enter>", "", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    config.setCharset = true;
    if (!c.areaSet.empty()) writeBytes(areaDir(local) / "CHARSET", c.areaSet + "\r\n");
    MsgHeader h = header("Subject");
    h.fromName = c.from;
    h.origAddr = config.mainAddress;
    writeMessage(net, 4, h, c.lines);
    show(net, 4);
    bool saved = false;
    ASSERT_TRUE(forward(kComposeCopy, "<Down><Down><Enter><Enter>"s + c.answer, &saved)) << c.what;
    EXPECT_EQ(saved, !c.body.empty()) << c.what;
    if (c.body.empty()) {
      EXPECT_FALSE(exists(local, 1)) << c.what;
      continue;
    }
    const std::string f = file(local, 1);
    EXPECT_EQ(f.substr(kStoredHeaderSize), c.body + '\0') << c.what;
    EXPECT_EQ(storedText(storedHeaderFromBytes(f), kOffFromUserName, 36), c.savedFrom) << c.what;
  }
}

// A UTF-8 message longer than the reader holds, copied into a CP866 area: its rest, read from
// the file, is encoded too, and a character there that CP866 cannot hold brings the question;
// the nearest characters replace it, and the box says so.
TEST_F(ForwardTest, TheRestOfALongMessageIsEncodedWithTheQuestion) {
  writeBytes(areaDir(local) / "CHARSET", "CP866\r\n");
  const Charset cp866 = *charsetByName("CP866");
  std::vector<std::string> lines{"\x01" "CHRS: UTF-8 4"};
  std::string expected;
  for (int i = 1; i <= 400; ++i) {
    const std::string line = "\u0421\u0442\u0440\u043e\u043a\u0430 " + std::to_string(i) +
                             (i == 350 ? " \u20ac" : "");
    lines.push_back(line);
    expected += encodeText(decodeUtf8(line), cp866).bytes;
    if (i == 350) expected.replace(expected.size() - 1, 1, "EUR");
    expected += "\r\n";
  }
  MsgHeader h = header("Subject");
  h.origAddr = config.mainAddress;
  writeMessage(net, 5, h, lines);
  show(net, 5);
  ASSERT_EQ(lastLine(readerState.shown.text), kLoadLineLimit);
  clearScript();
  scriptText("<Down><Down><Enter><Enter><Right><Enter>");
  runUntilKeysRunOut([] { ForwardMessage(readerState, readerState.currentArea, kComposeCopy); });
  // Left at the box that lists the replacement, as the save's own box does: nothing saved yet.
  EXPECT_NE(screenDump().find("\"EUR\""), std::string::npos) << screenDump();
  while (openWindowCount() > 0) CloseWindow();
  EXPECT_FALSE(exists(local, 1));
  show(net, 5);
  ASSERT_TRUE(forward(kComposeCopy, "<Down><Down><Enter><Enter><Right><Enter><Enter>"));
  const std::string f = file(local, 1);
  EXPECT_EQ(f.find("\x01" "CHRS: CP866 2\r\n"), kStoredHeaderSize) << f.substr(kStoredHeaderSize, 200);
  EXPECT_NE(f.find("\r\n\r\n" + expected + '\0'), std::string::npos);
}

// Under a translation of the user's own that names no set, a copy is the original's bytes as
// it always was, its names too, even a byte the translation shows as a blank; SETCHARSET names
// the translation, and no CHRS line is written.
TEST_F(ForwardTest, CopyUnderATranslationOfOnesOwnKeepsTheBytes) {
  config.setCharset = true;
  Translation mine = identityTranslation();
  mine.name = "MINE";
  mine.showing[0x84] = 0;
  installTranslations({mine});
  ASSERT_EQ(switchTranslation(0), 0);
  MsgHeader h = header("Subject");
  h.fromName = "K\x84rl";
  h.origAddr = config.mainAddress;
  writeMessage(net, 4, h, {"K\x84se und Br\x94t"});
  show(net, 4);
  ASSERT_TRUE(forward(kComposeCopy, "<Down><Down><Enter><Enter>"));
  const std::string f = file(local, 1);
  EXPECT_EQ(storedText(storedHeaderFromBytes(f), kOffFromUserName, 36), "K\x84rl");
  EXPECT_EQ(f.substr(kStoredHeaderSize),
            "\x01" "CHARSET: MINE\r\n* Message is Copied by Joe Sysop On 2:280/1\r\n"
            "* Original message from area \"Net\"\r\n"
            "* Message originally created at 2:280/1\r\n\r\n"
            "K\x84se und Br\x94t\r\n\0"s);
}

// Under a translation of one's own, a note the typing table cannot type (a Cyrillic sysop name)
// asks the question; UTF-8 writes the whole copy in UTF-8, named by its CHRS line, not in the
// translation's bytes.
TEST_F(ForwardTest, CopyUnderATranslationOfOnesOwnAnsweredUtf8IsWrittenInUtf8) {
  config.sysopName = "\u0411\u043e\u0440\u0438\u0441";
  Translation mine = identityTranslation();
  mine.name = "MINE";
  installTranslations({mine});
  ASSERT_EQ(switchTranslation(0), 0);
  writeMessage(net, 4, header("Subject"), {"K\x84se"});
  show(net, 4);
  ASSERT_TRUE(forward(kComposeCopy, "<Down><Down><Enter><Enter><Enter>"));
  const std::string f = file(local, 1);
  EXPECT_EQ(f.find("\x01" "CHRS: UTF-8 4\r\n"), kStoredHeaderSize) << f.substr(kStoredHeaderSize);
  EXPECT_NE(f.find("Copied by " + config.sysopName + " On"), std::string::npos);
  EXPECT_NE(f.find("\r\nK\u00e4se\r\n"), std::string::npos) << f.substr(kStoredHeaderSize);
}

// A re-send names the sysop (KAVEL.CFG holds UTF-8) in the original's set when it can: a CP866
// message stays CP866, its text the original's bytes. Latin-1 cannot hold a Cyrillic name: the
// question comes, and UTF-8 writes the whole copy in UTF-8. A name typed in the header entry
// gets the question as well.
TEST_F(ForwardTest, NamesTheSetMayNotHold) {
  config.sysopName = "\u0411\u043e\u0440\u0438\u0441";
  const std::string boris866 = "\x81\xae\xe0\xa8\xe1";
  writeMessage(net, 4, header("Subject"), {"\x01" "CHRS: CP866 2", "\x8f\xe0\xa8\xa2\xa5\xe2"});
  show(net, 4);
  ASSERT_TRUE(forward(kComposeReSend, "<Enter><Enter><Enter><Enter><Enter>"));
  std::string f = file(net, 5);
  EXPECT_EQ(storedText(storedHeaderFromBytes(f), kOffFromUserName, 36), boris866);
  EXPECT_EQ(f.substr(kStoredHeaderSize),
            "\x01" "CHRS: CP866 2\r\n* Message is Re-Sent\r\n"
            "* Originally from Alice Sender On 2:280/5\r\n"
            "* Originally to Bob Receiver On 2:280/6\r\n"
            "* Message originally created at 2:280/1\r\n\r\n"
            "\x8f\xe0\xa8\xa2\xa5\xe2\r\n\0"s);

  writeMessage(net, 6, header("Subject"), {"\x01" "CHRS: LATIN-1 2", "Gr\xfc\xdf" "e"});
  show(net, 6);
  ASSERT_TRUE(forward(kComposeReSend, "<Enter><Enter><Enter><Enter><Enter><Enter>"));
  f = file(net, 7);
  EXPECT_EQ(storedText(storedHeaderFromBytes(f), kOffFromUserName, 36), config.sysopName);
  EXPECT_NE(f.find("\x01" "CHRS: UTF-8 4\r\n"), std::string::npos) << f.substr(kStoredHeaderSize);
  EXPECT_EQ(f.find("LATIN-1"), std::string::npos);
  EXPECT_NE(f.find("\r\nGr\u00fc\u00df" "e\r\n"), std::string::npos);

  // A To name typed in the header entry that CP866 cannot hold: the nearest characters.
  show(net, 4);
  ASSERT_TRUE(forward(kComposeForward,
                      "<Enter><CtrlBackspace>Zo\u00eb<Enter><Enter><Enter><Right><Enter><Enter>"));
  f = file(net, 8);
  EXPECT_EQ(storedText(storedHeaderFromBytes(f), kOffToUserName, 36), "Zoe");
  EXPECT_EQ(f.find("\x01" "CHRS: CP866 2\r\n"), kStoredHeaderSize) << f.substr(kStoredHeaderSize);
  EXPECT_NE(f.find("\r\n\x8f\xe0\xa8\xa2\xa5\xe2\r\n"), std::string::npos);

  // A note naming a long Cyrillic name is cut by characters, not by the bytes of its UTF-8.
  MsgHeader longName = header("Subject");
  longName.toName.clear();
  for (int i = 0; i < 35; ++i) longName.toName += "\xa6";  // CP866 zhe
  writeMessage(net, 9, longName, {"\x01" "CHRS: CP866 2", "text"});
  show(net, 9);
  ASSERT_TRUE(forward(kComposeForward, "<Enter><Enter><Enter><Enter>"));
  EXPECT_NE(file(net, 10).find("\r\n* Originally to " + longName.toName + " On 2:280/6\r\n"),
            std::string::npos)
      << file(net, 10).substr(kStoredHeaderSize);
}

TEST_F(ForwardTest, GivenUpOrRefused) {
  show(net, 2);
  const std::set<std::string> before = dirNames(areaDir(net));
  EXPECT_FALSE(forward(kComposeReply, ""));
  EXPECT_FALSE(forward(kComposeForward, "<Esc>"));                // the area list
  EXPECT_FALSE(forward(kComposeForward, "<Down><Enter><Esc>"));   // the header entry
  EXPECT_FALSE(forward(kComposeReSend, "<Enter><Enter><Enter><Enter><Esc>"));  // status flags
  bool saved = true;
  EXPECT_FALSE(forward(kComposeCopy, "<Esc>", &saved));
  EXPECT_FALSE(saved);
  EXPECT_EQ(dirNames(areaDir(net)), before);
  EXPECT_EQ(dirNames(areaDir(echo)).size(), 0u);
  // The text on screen is untouched by a flow given up.
  EXPECT_EQ(readerState.shown.text.lines[1], original()[0]);
  // An empty area has nothing to forward.
  enter(local, 0);
  bool done = true;
  withKeys("", [&] { done = ForwardMessage(readerState, local, kComposeForward); });
  EXPECT_FALSE(done);
}

}  // namespace
}  // namespace kavel::testing
