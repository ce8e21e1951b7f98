#include "reader/reader_state.h"
#include "compose/reply_flows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compose/compose_commands.h"
#include "compose/save_series.h"
#include "compose/trailer.h"
#include "core/config.h"
#include "core/msgtext.h"
#include "editor/editor_state.h"
#include "editor/recovery.h"
#include "msgbase/activity_log.h"
#include "msgbase/msg_list.h"
#include "msgbase/msgfile.h"
#include "platform/overrides.h"
#include "reader/reader_testing.h"
#include "translate/translate.h"
#include "ui/keys.h"

namespace kavel::testing {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

constexpr std::string_view kAliceId = "2:280/5 1234abcd";

class ReplyFlowTest : public ReaderFixture {
 public:
  // Public: the tables of cases name them as members.
  AreaPos net, echo, linux, local;

 protected:
  LocalTime when;
  std::string logPath;
  fs::path recoveryDir;

  void SetUp() override {
    ReaderFixture::SetUp();
    resetEditorState();
    when.year = 2024;
    when.month = 3;
    when.day = 5;
    when.hour = 9;
    when.minute = 7;
    when.second = 3;
    platformOverrides.clock = when;
    config.useMsgId = true;
    net = addTestArea("net", kAreaNetmail);
    echo = addTestArea("echo", kAreaEcho, -1, "FIDO.TEST");
    linux = addTestArea("linux", kAreaEcho, -1, "LINUX.GENERAL");
    local = addTestArea("local", kAreaLocal);
    config.netmailArea = net;
    logPath = (root / "kavel.log").string();
    config.logFile = logPath;
    ASSERT_TRUE(OpenLog());
    // A text that cannot be saved goes to a recovery file here, not beside the test program.
    recoveryDir = root / "prog";
    fs::create_directories(recoveryDir);
    platformOverrides.recoveryDir = recoveryDir.string();
  }
  void TearDown() override {
    resetRecoveryState();
    closeLog();
    platformOverrides.clock.reset();
    ReaderFixture::TearDown();
  }

  // Alice's netmail to us, private, with a MSGID.
  MsgHeader aliceNetmail(const std::string& subject = "Subject 2") {
    MsgHeader h = headerTo("Joe Sysop", 280, 1);
    h.subject = subject;
    h.attributes = kAttrPrivate;
    return h;
  }
  std::vector<std::string> aliceText(std::string_view id = kAliceId) {
    std::vector<std::string> lines;
    if (!id.empty()) lines.push_back("\x01MSGID: "s + std::string(id));
    for (const char* l : {"Hello Joe,", "", "How are you?"}) lines.emplace_back(l);
    return lines;
  }
  std::vector<std::string> echoText(const std::string& origin) {
    std::vector<std::string> lines = aliceText();
    lines.push_back("--- Alice's editor");
    if (!origin.empty()) lines.push_back(origin);
    lines.push_back("SEEN-BY: 280/1 5");
    return lines;
  }

  // The message shown as the read loop leaves it.
  void show(AreaPos area, uint16_t n) {
    enter(area, n);
    ASSERT_EQ(readMessage(area, n, readerState.shown), ReadResult::ok);
    readerState.lastShown = n;
  }

  std::string fileOf(AreaPos area, uint16_t n) { return readBytes(messageFileName(area, n)); }
  MsgHeader headerOf(AreaPos area, uint16_t n) {
    return loadHeader(storedHeaderFromBytes(fileOf(area, n)));
  }
  std::string bodyOf(AreaPos area, uint16_t n) { return fileOf(area, n).substr(kStoredHeaderSize); }
  bool exists(AreaPos area, uint16_t n) {
    return fs::exists(areaDir(area) / (std::to_string(n) + ".msg"));
  }
  std::vector<uint16_t> listNumbers() {
    std::vector<uint16_t> v;
    for (size_t i = 1; i < msgList.entries.size(); ++i) v.push_back(msgList.entries[i].number);
    return v;
  }

  // The MSGID line of the k-th message saved in this test (the serial counts up from the clock).
  std::string msgId(int k = 0) {
    return "\x01MSGID: 2:280/1 " + hex8(secondsAt(when) + static_cast<uint32_t>(k)) + "\r\n";
  }
  std::string date() { return dateText(2024, 3, 5, 9, 7, 3); }
  // The header a save of ours stores: routed to the destination's net and node, from us.
  MsgHeader stored(const std::string& to, NetAddress dest, const std::string& subject,
                   uint16_t attributes, uint16_t replyTo = 0) {
    MsgHeader h;
    h.fromName = "Joe Sysop";
    h.toName = to;
    h.subject = subject;
    h.dateText = date();
    h.origAddr = NetAddress{0, 280, 1, 0};
    h.destAddr = NetAddress{0, dest.net, dest.node, 0};
    h.routeTo = h.destAddr;
    h.routeFrom = h.origAddr;
    h.attributes = attributes;
    h.replyTo = replyTo;
    return h;
  }
  void expectHeader(AreaPos area, uint16_t n, const MsgHeader& expected) {
    EXPECT_EQ(fileOf(area, n).substr(0, kStoredHeaderSize),
              std::string(storedHeaderBytes(storeHeader(expected))))
        << "header of " << n << " in " << area;
  }
  std::string logText() { return readBytes(logPath); }
  static std::string trailer() {
    return "\r\n--- KAVEL 3.00\r\n * Origin: Test System (2:280/1)\r\nSEEN-BY: 280/1\r\n"s;
  }
};

// Keys of the header entry of a netmail reply without a nodelist (every address is unlisted,
// so the name and address are asked): To, address, subject kept; Ok in the status flags.
constexpr std::string_view kNetmailHeaderKeys = "<Enter><Enter><Enter><Enter>";

TEST_F(ReplyFlowTest, NetmailReplyIsQuotedSavedLinkedLoggedAndOffersTheKill) {
  MsgHeader original = aliceNetmail();
  original.nextReply = 3;
  writeMessage(net, 2, original, aliceText());
  MsgHeader earlier = header("Re: Subject 2");
  earlier.replyTo = 2;
  writeMessage(net, 3, earlier, {"An earlier answer"});
  show(net, 2);

  withKeys(std::string(kNetmailHeaderKeys) + "NThanks!<Enter><Esc>S", [] {
    replyCommand(readerState);
    return 0;
  });

  expectHeader(net, 4, stored("Alice Sender", {2, 280, 5, 0}, "Re: Subject 2",
                              kAttrPrivate | kAttrLocal, 2));
  EXPECT_EQ(bodyOf(net, 4), msgId() + "\x01REPLY: 2:280/5 1234abcd\r\n" +
                                "Thanks!\r\n > Hello Joe,\r\n > \r\n > How are you?\r\n\0"s);
  // The answer hangs at the end of the chain: after the earlier reply, not over it.
  EXPECT_EQ(headerOf(net, 2).nextReply, 3);
  EXPECT_EQ(headerOf(net, 3).nextReply, 4);
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{2, 3, 4}));
  EXPECT_NE(logText().find("  5 Mar 9:07:03 KAVEL Reply #4 M net\r\n"
                           "  * To: Alice Sender, 2:280/5, P \r\n"
                           "  * Subj: Re: Subject 2\r\n"),
            std::string::npos)
      << logText();
  // The loop reads the answered message again, then asks whether to kill it.
  EXPECT_TRUE(readerState.reloadMsg);
  EXPECT_EQ(readerState.lastShown, 0);
  EXPECT_EQ(readerState.pendingKey, kF2);
}

// A message longer than the reader holds (297 of its 403 lines) is quoted from its file: the
// quote keeps its first 249 lines in order and counts the rest, with either way of quoting (the
// technical quote keeps the MSGID line too).
TEST_F(ReplyFlowTest, AMessageLongerThanTheReaderHoldsIsQuotedWholeUpToTheNotice) {
  std::vector<std::string> text = aliceText();
  for (int i = 1; i <= 400; ++i) text.push_back("Line " + std::to_string(i));
  writeMessage(net, 2, aliceNetmail(), text);
  const struct {
    const char* key;
    int last;
    int leftOut;
  } cases[] = {{"N", 246, 154}, {"T", 245, 155}};
  for (const auto& c : cases) {
    show(net, 2);
    withKeys(std::string(kNetmailHeaderKeys) + c.key + "<Esc>S", [] {
      replyCommand(readerState);
      return 0;
    });
    const std::string line = " > Line " + std::to_string(c.last) + "\r\n";
    const std::string notice = "[" + std::to_string(c.leftOut) + " more quoted lines left out]\r\n";
    EXPECT_NE(bodyOf(net, 3).find(line + notice), std::string::npos) << c.key;
    ASSERT_TRUE(fs::remove(areaDir(net) / "3.msg"));
    ScanArea(net, true);
  }
}

TEST_F(ReplyFlowTest, AReplyLinkThatCannotBeWrittenIsReported) {
  writeMessage(echo, 2, aliceNetmail(), echoText(" * Origin: Alice's BBS (2:280/5)"));
  std::filesystem::permissions(areaDir(echo) / "2.msg", std::filesystem::perms::owner_read);
  const std::string original = readBytes(areaDir(echo) / "2.msg");
  show(echo, 2);
  scriptText("P<Enter>DHi Alice<Esc>S");
  EXPECT_THROW(ReplyMessage(readerState, kComposeReply, echo, 2), ScriptExhausted);
  EXPECT_TRUE(screenDump().find("DOS ERROR") != std::string::npos) << screenDump();
  EXPECT_TRUE(screenDump().find("File access denied") != std::string::npos);
  EXPECT_EQ(headerOf(echo, 3).replyTo, 2);  // the reply is saved
  EXPECT_EQ(readBytes(areaDir(echo) / "2.msg"), original);
}

TEST_F(ReplyFlowTest, TheKillQuestionFollowsOnlyASavedReplyOutsideEchoAreas) {
  struct Case {
    const char* what;
    bool echoArea;
    std::string keys;
    bool removeArea;  // the save fails: the directory is gone
    bool saved;
    uint8_t pendingKey;
  } cases[] = {
      {"saved", false, std::string(kNetmailHeaderKeys) + "Dx<Esc>S", false, true, kF2},
      {"left without saving", false, std::string(kNetmailHeaderKeys) + "Dx<Esc>D", false, false,
       0},
      {"save failed", false, std::string(kNetmailHeaderKeys) + "Dx<Esc>S<Enter><Enter>", true,
       false, 0},
      {"echo area", true, "P<Enter>Dx<Esc>S", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    AreaPos area = c.echoArea ? echo : net;
    writeMessage(area, 2, aliceNetmail(), c.echoArea ? echoText(" * Origin: A (2:280/5)")
                                                     : aliceText());
    show(area, 2);
    if (c.removeArea) fs::remove_all(areaDir(area));
    withKeys(c.keys, [] {
      replyCommand(readerState);
      return 0;
    });
    EXPECT_EQ(exists(area, 3), c.saved);
    EXPECT_EQ(readerState.pendingKey, c.pendingKey);
    // The flow went past the quoting question: the message is read again either way.
    EXPECT_TRUE(readerState.reloadMsg);
    EXPECT_EQ(readerState.lastShown, 0);
    if (c.removeArea) {
      EXPECT_EQ(logText().find("KAVEL Reply"), std::string::npos);
    }
  }
}

TEST_F(ReplyFlowTest, PublicEchoReplyIsOnlyLocalToTheSenderWithTheTrailer) {
  MsgHeader original = aliceNetmail();
  original.attributes = kAttrPrivate | kAttrCrash | kAttrKillSent;  // none of them carries over
  writeMessage(echo, 2, original, echoText(" * Origin: Alice's BBS (2:280/5)"));
  show(echo, 2);
  ComposeOutcome outcome;
  ASSERT_TRUE(withKeys("P<Enter>DHi Alice<Esc>S",
                       [&] { return ReplyMessage(readerState, kComposeReply, echo, 2, &outcome); }));
  ASSERT_TRUE(outcome.saved);
  // Outside netmail the destination is our own address.
  expectHeader(echo, 3, stored("Alice Sender", {2, 280, 1, 0}, "Re: Subject 2", kAttrLocal, 2));
  EXPECT_EQ(bodyOf(echo, 3), msgId() + "\x01REPLY: 2:280/5 1234abcd\r\nHi Alice\r\n" +
                                 trailer() + '\0');
  EXPECT_EQ(headerOf(echo, 2).nextReply, 3);
  EXPECT_TRUE(areaAt(echo)->written);
  EXPECT_FALSE(areaAt(net)->written);
}

TEST_F(ReplyFlowTest, PrivateEchoReplyGoesByNetmailToTheOriginLineAddress) {
  writeMessage(echo, 2, aliceNetmail(), echoText(" * Origin: Alice's BBS (2:280/5)"));
  show(echo, 2);
  // Private is the second button (both start with P).
  ComposeOutcome outcome;
  ASSERT_TRUE(withKeys("<Right><Enter>" + std::string(kNetmailHeaderKeys) + "DPrivately<Esc>S",
                       [&] { return ReplyMessage(readerState, kComposeReply, echo, 2, &outcome); }));
  expectHeader(net, 2, stored("Alice Sender", {2, 280, 5, 0}, "Re: Subject 2",
                              kAttrPrivate | kAttrLocal));
  EXPECT_EQ(bodyOf(net, 2), msgId() + "\x01REPLY: 2:280/5 1234abcd\r\n" +
                                " * Message is a private reply from echo area FIDO.TEST\r\n" +
                                "Privately\r\n\0"s);
  EXPECT_EQ(headerOf(echo, 2).nextReply, 0);  // no link across areas
  EXPECT_FALSE(exists(echo, 3));
  EXPECT_NE(logText().find("KAVEL Reply #2 M net"), std::string::npos);
}

TEST_F(ReplyFlowTest, PrivateReplyToAnEchoMessageWithoutUsableOriginAsksTheAddress) {
  // No origin line, or garbage where its address should be: nothing goes to 0:0/0.
  for (const std::string& origin : {""s, " * Origin: (99999:99999/99999.99999)"s}) {
    SCOPED_TRACE(origin);
    TearDown();
    SetUp();
    writeMessage(echo, 2, aliceNetmail(), echoText(origin));
    show(echo, 2);
    ComposeOutcome outcome;
    ASSERT_TRUE(withKeys("<Right><Enter><Enter><Ctrl-Backspace>280/5<Enter><Enter><Enter>D"
                         "x<Esc>S",
                         [&] { return ReplyMessage(readerState, kComposeReply, echo, 2, &outcome); }));
    EXPECT_EQ(headerOf(net, 2).destAddr, (NetAddress{0, 280, 5, 0}));
  }
}

TEST_F(ReplyFlowTest, ReplyHeaderPrefill) {
  const std::string s72 = std::string(72, 's');
  struct Case {
    const char* what;
    AreaPos ReplyFlowTest::*area;
    std::string subject;
    uint16_t attributes;
    std::string keys;  // up to and with Abort at "How to quote?"
    std::string expectedSubject;
    uint16_t expectedAttributes;
  } cases[] = {
      {"netmail", &ReplyFlowTest::net, "Hello", kAttrPrivate | kAttrCrash | kAttrKillSent | kAttrHold,
       std::string(kNetmailHeaderKeys) + "A", "Re: Hello",
       kAttrPrivate | kAttrCrash | kAttrKillSent | kAttrLocal},
      {"re in any case", &ReplyFlowTest::net, "rE: hello", 0, std::string(kNetmailHeaderKeys) + "A",
       "rE: hello", kAttrLocal},
      {"72 characters", &ReplyFlowTest::net, s72, 0, std::string(kNetmailHeaderKeys) + "A",
       "Re: " + s72.substr(0, 68), kAttrLocal},
      {"RE: and 72 characters", &ReplyFlowTest::net, "RE: " + s72.substr(4), 0,
       std::string(kNetmailHeaderKeys) + "A", "RE: " + s72.substr(4), kAttrLocal},
      {"echo", &ReplyFlowTest::echo, "Hello", kAttrPrivate | kAttrCrash, "P<Enter>A", "Re: Hello",
       kAttrLocal},
      {"local", &ReplyFlowTest::local, "Hello", kAttrPrivate, "<Enter><Enter>A", "Re: Hello",
       kAttrPrivate | kAttrLocal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const AreaPos area = this->*c.area;
    MsgHeader h = aliceNetmail(c.subject);
    h.fromName = std::string(36, 'N');  // a name that fills its field
    h.attributes = c.attributes;
    writeMessage(area, 2, h, area == echo ? echoText(" * Origin: A (2:280/5)") : aliceText());
    show(area, 2);
    ComposeOutcome outcome;
    EXPECT_FALSE(withKeys(c.keys, [&] { return ReplyMessage(readerState, kComposeReply, area, 2, &outcome); }));
    const MsgHeader& composed = outcome.draft.header;
    EXPECT_EQ(composed.subject, c.expectedSubject);
    EXPECT_EQ(composed.attributes, c.expectedAttributes);
    EXPECT_EQ(composed.toName, std::string(36, 'N'));
    EXPECT_EQ(composed.fromName, "Joe Sysop");
    EXPECT_EQ(composed.replyTo, 2);
    EXPECT_EQ(composed.dateText, date());
    EXPECT_FALSE(exists(area, 3));
  }
}

TEST_F(ReplyFlowTest, TheReplyLineNamesOnlyAnIdHeldWhole) {
  const std::string id200 = "2:280/5 " + std::string(192, 'f');
  struct Case {
    std::string id;
    std::string replyLine;
  } cases[] = {
      {std::string(kAliceId), "\x01REPLY: 2:280/5 1234abcd\r\n"},
      {id200, ""},  // the reader wrapped it: only its start is known
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TearDown();
    SetUp();
    writeMessage(net, 2, aliceNetmail(), aliceText(c.id));
    show(net, 2);
    withKeys(std::string(kNetmailHeaderKeys) + "Tx<Enter><Esc>S",
             [&] { return ReplyMessage(readerState, kComposeReply, net, 2); });
    const std::string body = bodyOf(net, 3);
    EXPECT_EQ(body.substr(0, body.find("x\r\n")), msgId() + c.replyLine);
    // Technical quoting shows the id as text: the part the reader held, whole.
    if (!c.id.empty()) {
      EXPECT_NE(body.find(" > ^aMSGID: 2:280/5"), std::string::npos);
    }
  }
}

TEST_F(ReplyFlowTest, CrossReply) {
  writeMessage(echo, 2, aliceNetmail(), echoText(" * Origin: Alice's BBS (2:280/5)"));
  writeMessage(net, 2, aliceNetmail(), aliceText());

  // Into another echo area: a note names where it came from; no link, logged as Cross-Reply.
  show(echo, 2);
  ComposeOutcome outcome;
  ASSERT_TRUE(withKeys("<Down><Enter><Enter>DAcross<Esc>S",
                       [&] { return ReplyMessage(readerState, kComposeCrossReply, echo, 2, &outcome); }));
  expectHeader(linux, 2, stored("Alice Sender", {2, 280, 1, 0}, "Re: Subject 2", kAttrLocal));
  EXPECT_EQ(bodyOf(linux, 2), msgId() + "\x01REPLY: 2:280/5 1234abcd\r\n" +
                                  " * Cross-reply from area : (ECHO) FIDO.TEST\r\nAcross\r\n" +
                                  trailer() + '\0');
  EXPECT_EQ(headerOf(echo, 2).nextReply, 0);
  EXPECT_NE(logText().find("KAVEL Cross-Reply #2 E LINUX.GENERAL\r\n"
                           "  * To: Alice Sender, 2:280/1, \r\n"
                           "  * Original Area : E FIDO.TEST\r\n"),
            std::string::npos)
      << logText();

  // Into the area being read: a plain reply (asked Public or Private, linked, logged Reply).
  show(echo, 2);
  ASSERT_TRUE(withKeys("<Enter>P<Enter>DSame<Esc>S",
                       [&] { return ReplyMessage(readerState, kComposeCrossReply, echo, 2, &outcome); }));
  EXPECT_EQ(headerOf(echo, 3).replyTo, 2);
  EXPECT_EQ(headerOf(echo, 2).nextReply, 3);
  EXPECT_NE(logText().find("KAVEL Reply #3 E FIDO.TEST"), std::string::npos);

  // From an echo area into netmail: to the origin line's address.
  show(echo, 2);
  ASSERT_TRUE(withKeys("<Up><Enter>" + std::string(kNetmailHeaderKeys) + "Dnet<Esc>S",
                       [&] { return ReplyMessage(readerState, kComposeCrossReply, echo, 2, &outcome); }));
  EXPECT_EQ(headerOf(net, 3).destAddr, (NetAddress{0, 280, 5, 0}));
  EXPECT_EQ(headerOf(net, 3).replyTo, 0);
  EXPECT_NE(bodyOf(net, 3).find(" * Cross-reply from area : (ECHO) FIDO.TEST\r\n"),
            std::string::npos);

  // Given up in the area list: nothing.
  EXPECT_FALSE(withKeys("<Esc>", [&] { return ReplyMessage(readerState, kComposeCrossReply, echo, 2); }));
}

TEST_F(ReplyFlowTest, CrossPostLinesMakeCopiesInReverseOrderWithNotes) {
  AreaPos tech = addTestArea("tech", kAreaEcho, -1, "TECH.TALK");
  writeMessage(echo, 2, aliceNetmail(), echoText(" * Origin: A (2:280/5)"));
  show(echo, 2);
  ComposeOutcome outcome;
  // An unknown tag is named; the area written in and a tag named twice make no copy.
  ASSERT_TRUE(withKeys("P<Enter>DPosted<Enter>CP: linux.general, NOSUCH, FIDO.TEST, TECH.TALK, "
                       "LINUX.GENERAL<Esc>S<Enter>",
                       [&] { return ReplyMessage(readerState, kComposeReply, echo, 2, &outcome); }));
  ASSERT_EQ(outcome.series.written.size(), 3u);
  EXPECT_EQ(outcome.series.written[0].area, echo);
  EXPECT_EQ(outcome.series.written[1].area, tech);  // the last listed first
  EXPECT_EQ(outcome.series.written[2].area, linux);
  const std::string notes = "* A Crosspost from area FIDO.TEST\r\n"
                            "* Crosspost in area LINUX.GENERAL\r\n"
                            "* Crosspost in area TECH.TALK\r\n";
  EXPECT_EQ(bodyOf(echo, 3), msgId() + "\x01REPLY: 2:280/5 1234abcd\r\n" + notes + "Posted\r\n" +
                                 trailer() + '\0');
  EXPECT_EQ(bodyOf(tech, 2), msgId(1) + "\x01REPLY: 2:280/5 1234abcd\r\n" + notes +
                                 "Posted\r\n" + trailer() + '\0');
  // The number answered belongs to the area being read.
  EXPECT_EQ(headerOf(echo, 3).replyTo, 2);
  EXPECT_EQ(headerOf(tech, 2).replyTo, 0);
  EXPECT_EQ(headerOf(linux, 2).replyTo, 0);
  const std::string log = logText();
  const size_t reply = log.find("KAVEL Reply #3 E FIDO.TEST");
  const size_t first = log.find("KAVEL Cross-Post #2 E TECH.TALK");
  const size_t second = log.find("KAVEL Cross-Post #2 E LINUX.GENERAL");
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_LT(reply, first);
  EXPECT_LT(first, second);
}

// A reply in CP866 cross-posted: a copy into an area of no set of its own is the message's bytes
// with its CHRS line; one into an area whose CHARSET file names KOI8-R is encoded into KOI8-R
// and named so. Carbon copies are the message's bytes and lines too.
TEST_F(ReplyFlowTest, CopiesOfAMessageKeepItsSetOrTakeTheirAreas) {
  AreaPos tech = addTestArea("tech", kAreaEcho, -1, "TECH.TALK");
  writeBytes(areaDir(linux) / "CHARSET", "KOI8-R\r\n");
  const std::string cp866 = "\x8f\xe0\xa8\xa2\xa5\xe2";  // the same word in each set
  const std::string koi8 = "\xf0\xd2\xc9\xd7\xc5\xd4";
  writeMessage(echo, 2, aliceNetmail(), {"\x01" "CHRS: CP866 2", cp866, " * Origin: A (2:280/5)"});
  show(echo, 2);
  ComposeOutcome outcome;
  ASSERT_TRUE(withKeys("P<Enter>NCP: LINUX.GENERAL, TECH.TALK<Enter><Esc>S",
                       [&] { return ReplyMessage(readerState, kComposeReply, echo, 2, &outcome); }));
  ASSERT_EQ(outcome.series.written.size(), 3u);
  const std::string mine = bodyOf(echo, 3);
  const size_t notes = mine.find("* A Crosspost");
  ASSERT_NE(notes, std::string::npos) << mine;
  EXPECT_NE(mine.find("\x01" "CHRS: CP866 2\r\n"), std::string::npos) << mine;
  EXPECT_NE(mine.find(cp866 + "\r\n"), std::string::npos) << mine;
  EXPECT_EQ(bodyOf(tech, 2).substr(bodyOf(tech, 2).find("* A Crosspost")), mine.substr(notes));
  EXPECT_NE(bodyOf(tech, 2).find("\x01" "CHRS: CP866 2\r\n"), std::string::npos);
  const std::string other = bodyOf(linux, 2);
  EXPECT_NE(other.find("\x01" "CHRS: KOI8-R 2\r\n"), std::string::npos) << other;
  EXPECT_EQ(other.find("CP866"), std::string::npos) << other;
  EXPECT_NE(other.find(koi8 + "\r\n"), std::string::npos) << other;
  EXPECT_EQ(other.find(cp866), std::string::npos) << other;

  writeMessage(net, 2, aliceNetmail(), {"\x01" "CHRS: CP866 2", cp866});
  show(net, 2);
  ASSERT_TRUE(withKeys(std::string(kNetmailHeaderKeys) + "NCC: Bob Two 2:280/2<Enter><Esc>S",
                       [&] { return ReplyMessage(readerState, kComposeReply, net, 2, &outcome); }));
  ASSERT_EQ(outcome.series.written.size(), 2u);
  const std::string reply = bodyOf(net, 3), copy = bodyOf(net, 4);
  EXPECT_NE(reply.find("\x01" "CHRS: CP866 2\r\n"), std::string::npos) << reply;
  EXPECT_NE(reply.find(cp866), std::string::npos) << reply;
  EXPECT_EQ(copy.substr(copy.find("\x01" "CHRS")), reply.substr(reply.find("\x01" "CHRS")));
}

TEST_F(ReplyFlowTest, CrossPostIntoTheAreaBeingReadIsListedAtOnce) {
  writeMessage(echo, 2, aliceNetmail(), echoText(" * Origin: A (2:280/5)"));
  show(echo, 2);
  ComposeOutcome outcome;
  ASSERT_TRUE(withKeys("<Down><Enter><Enter>Dx<Enter>CP: FIDO.TEST<Esc>S",
                       [&] { return ReplyMessage(readerState, kComposeCrossReply, echo, 2, &outcome); }));
  ASSERT_TRUE(exists(linux, 2));
  ASSERT_TRUE(exists(echo, 3));
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{2, 3}));
  EXPECT_EQ(areaAt(echo)->total, 2);
}

TEST_F(ReplyFlowTest, CrossPostsAndCarbonCopiesAreRefusedInTheWrongKindOfArea) {
  struct Case {
    const char* what;
    AreaPos ReplyFlowTest::*area;
    std::string headerKeys;
    std::string line;
    const char* refusal1;
    const char* refusal2;
  } cases[] = {
      {"CP: in netmail", &ReplyFlowTest::net, std::string(kNetmailHeaderKeys), "CP: LINUX.GENERAL",
       "Can't Crosspost from", "a Matrix or Local area!"},
      {"CC: in echomail", &ReplyFlowTest::echo, "P<Enter>", "CC: Bob 2:280/2",
       "Can't send Carbon copies", "in an Echomail area!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string keys = c.headerKeys + "Dx<Enter>" + c.line + "<Esc>S";
    for (bool answered : {false, true}) {
      TearDown();
      SetUp();
      const AreaPos area = this->*c.area;
      writeMessage(area, 2, aliceNetmail(), area == echo ? echoText(" * Origin: A (2:280/5)")
                                                         : aliceText());
      show(area, 2);
      if (!answered) {
        scriptText(keys);
        runUntilKeysRunOut([&] { ReplyMessage(readerState, kComposeReply, area, 2); });
        EXPECT_NE(screenDump().find(c.refusal1), std::string::npos) << screenDump();
        EXPECT_NE(screenDump().find(c.refusal2), std::string::npos);
        continue;
      }
      ComposeOutcome outcome;
      ASSERT_TRUE(withKeys(keys + "<Enter>",
                           [&] { return ReplyMessage(readerState, kComposeReply, area, 2, &outcome); }));
      // The message is saved with the line in its text, and no copy is made.
      EXPECT_EQ(outcome.series.written.size(), 1u);
      EXPECT_NE(bodyOf(area, 3).find("x\r\n" + c.line + "\r\n"), std::string::npos);
      EXPECT_FALSE(exists(linux, 2));
      EXPECT_FALSE(exists(area == echo ? net : echo, 2));
    }
  }
}

TEST_F(ReplyFlowTest, CarbonCopiesOfAReplyGoInTheOrderListedWithKillSent) {
  writeMessage(net, 2, aliceNetmail(), aliceText());
  show(net, 2);
  ComposeOutcome outcome;
  // Bob by name and address, an address alone (to "Sysop"), zone 1 (asked how to route:
  // Direct), zone 3 (asked: Abort, so skipped), and an address no netmail can go to.
  ASSERT_TRUE(withKeys(std::string(kNetmailHeaderKeys) +
                           "Dx<Enter>CC: Bob Two 2:280/2, 280/3, Ann 1:105/6, Cy 3:1/1, "
                           "Nobody 0:0/0<Esc>S<Enter>DA",
                       [&] { return ReplyMessage(readerState, kComposeReply, net, 2, &outcome); }));
  ASSERT_EQ(outcome.series.written.size(), 4u);
  const std::string ccLine = "x\r\nCC: Bob Two 2:280/2, 280/3, Ann 1:105/6, Cy 3:1/1, Nobody 0:0/0\r\n";
  const std::string note = "* Carbon Copy originally to : Alice Sender\r\n";
  EXPECT_EQ(bodyOf(net, 3), msgId() + "\x01REPLY: 2:280/5 1234abcd\r\n" + note + ccLine + '\0');
  expectHeader(net, 4, stored("Bob Two", {2, 280, 2, 0}, "Re: Subject 2",
                              kAttrPrivate | kAttrLocal | kAttrKillSent, 2));
  EXPECT_EQ(bodyOf(net, 4), msgId(1) + "\x01REPLY: 2:280/5 1234abcd\r\n" + note + ccLine + '\0');
  EXPECT_EQ(headerOf(net, 5).toName, "Sysop");
  EXPECT_EQ(headerOf(net, 5).destAddr, (NetAddress{0, 280, 3, 0}));
  // Direct: stored to the node itself, with INTL naming both zones.
  MsgHeader ann = stored("Ann", {1, 105, 6, 0}, "Re: Subject 2",
                         kAttrPrivate | kAttrLocal | kAttrKillSent, 2);
  expectHeader(net, 6, ann);
  EXPECT_EQ(bodyOf(net, 6).find("\x01INTL 1:105/6 2:280/1\r\n"), 0u);
  EXPECT_FALSE(exists(net, 7));
  EXPECT_EQ(outcome.series.skipped, (std::vector<std::string>{"Cy 3:1/1"}));
  EXPECT_EQ(headerOf(net, 2).nextReply, 3);  // only the reply itself is linked
  const std::string log = logText();
  EXPECT_NE(log.find("KAVEL Carbon-Copy #4 M net\r\n  * To: Bob Two, 2:280/2, P K \r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("KAVEL Carbon-Copy #6 M net\r\n  * To: Ann, 1:105/6,"), std::string::npos);
}

TEST_F(ReplyFlowTest, CarbonCopyNamesAreLookedUpOrTyped) {
  // No user list: Re-Enter asks for the name and address, Skip drops the copy.
  writeMessage(net, 2, aliceNetmail(), aliceText());
  show(net, 2);
  ComposeOutcome outcome;
  ASSERT_TRUE(withKeys(std::string(kNetmailHeaderKeys) +
                           "Dx<Enter>CC: Carl, Dora<Esc>S"
                           "R<Enter><Ctrl-Backspace>280/7<Enter>"  // Carl: Re-Enter, name kept, address typed
                           "S",                    // Dora: Skip
                       [&] { return ReplyMessage(readerState, kComposeReply, net, 2, &outcome); }));
  ASSERT_EQ(outcome.series.written.size(), 2u);
  EXPECT_EQ(headerOf(net, 4).toName, "Carl");
  EXPECT_EQ(headerOf(net, 4).destAddr, (NetAddress{0, 280, 7, 0}));
  EXPECT_FALSE(exists(net, 5));

  // In a local area a name alone is our own system.
  TearDown();
  SetUp();
  writeMessage(local, 1, aliceNetmail(), {"Hello"});
  show(local, 1);
  ASSERT_TRUE(withKeys("<Enter><Enter>Dx<Enter>CC: Carl<Esc>S",
                       [&] { return ReplyMessage(readerState, kComposeReply, local, 1, &outcome); }));
  EXPECT_EQ(headerOf(local, 3).toName, "Carl");
}

TEST_F(ReplyFlowTest, TwoHundredCarbonCopiesMakeAHundredAndSayHowManyWereLeft) {
  enter(net, 0);
  // Twenty CC: lines of ten addresses each; the editor wraps each into two lines.
  std::string text;
  for (int line = 0; line < 20; ++line) {
    text += "CC: ";
    for (int k = 1; k <= 10; ++k) text += "281/" + std::to_string(line * 10 + k) + (k < 10 ? ", " : "");
    text += "<Enter>";
  }
  scriptText("Bob<Enter>280/2<Enter>Many<Enter><Enter>" + text + "<Esc>S");
  runUntilKeysRunOut([&] { NewMessage(readerState, net, false); });
  EXPECT_NE(screenDump().find("No carbon copy for 100 more"), std::string::npos) << screenDump();

  TearDown();
  SetUp();
  enter(net, 0);
  ComposeOutcome outcome;
  ASSERT_TRUE(withKeys("Bob<Enter>280/2<Enter>Many<Enter><Enter>" + text + "<Esc>S<Enter>",
                       [&] { return NewMessage(readerState, net, false, &outcome); }));
  ASSERT_EQ(outcome.series.written.size(), 101u);
  EXPECT_EQ(outcome.series.written.back().number, 102);
  EXPECT_EQ(headerOf(net, 102).destAddr, (NetAddress{0, 281, 100, 0}));
  EXPECT_FALSE(exists(net, 103));
}

TEST_F(ReplyFlowTest, NewMessages) {
  // In an echo area: typed To, our own address as destination, the trailer.
  enter(echo, 0);
  ComposeOutcome outcome;
  ASSERT_TRUE(withKeys("All<Enter>Hello echo<Enter>First post<Esc>S",
                       [&] { return NewMessage(readerState, echo, false, &outcome); }));
  expectHeader(echo, 2, stored("All", {2, 280, 1, 0}, "Hello echo", kAttrLocal));
  EXPECT_EQ(bodyOf(echo, 2), msgId() + "First post\r\n" + trailer() + '\0');
  EXPECT_NE(logText().find("KAVEL New #2 E FIDO.TEST\r\n  * To: All, 2:280/1, \r\n"
                           "  * Subj: Hello echo\r\n"),
            std::string::npos)
      << logText();
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{2}));

  // Netmail: the preset flags, the address asked, no REPLY line.
  config.netFlags = kAttrPrivate | kAttrCrash;
  enter(net, 0);
  ASSERT_TRUE(withKeys("Bob<Enter><Ctrl-Backspace>280/2<Enter>Hi Bob<Enter><Enter>"
                       "Text<Enter>CC: Carl 280/3<Esc>S",
                       [&] { return NewMessage(readerState, net, false, &outcome); }));
  expectHeader(net, 2, stored("Bob", {2, 280, 2, 0}, "Hi Bob",
                              kAttrPrivate | kAttrCrash | kAttrLocal));
  const std::string text = "* Carbon Copy originally to : Bob\r\nText\r\nCC: Carl 280/3\r\n\0"s;
  EXPECT_EQ(bodyOf(net, 2), msgId(1) + text);
  // The carbon copy of a new message keeps the flags as they were (no Kill Sent).
  expectHeader(net, 3, stored("Carl", {2, 280, 3, 0}, "Hi Bob",
                              kAttrPrivate | kAttrCrash | kAttrLocal));
  EXPECT_EQ(bodyOf(net, 3), msgId(2) + text);
  EXPECT_NE(logText().find("KAVEL Carbon-Copy #3 M net"), std::string::npos);

  // Another Message: to the addressee of the message shown, in its area.
  show(net, 2);
  ASSERT_TRUE(withKeys("Again<Enter><Enter>More<Esc>S",
                       [&] { return NewMessage(readerState, net, true, &outcome); }));
  MsgHeader again = headerOf(net, 4);
  EXPECT_EQ(again.toName, "Bob");
  EXPECT_EQ(again.destAddr, (NetAddress{0, 280, 2, 0}));
  EXPECT_EQ(again.subject, "Again");
  EXPECT_EQ(again.replyTo, 0);

  // Another Message in an empty area is not offered; New Message in one given up at the To
  // name saves nothing.
  enter(local, 0);
  EXPECT_FALSE(NewMessage(readerState, local, true));
  EXPECT_FALSE(withKeys("<Esc>", [&] { return NewMessage(readerState, local, false); }));
  EXPECT_TRUE(dirNames(areaDir(local)).empty());
}

// A file the mailer truncates or deletes once sent would reach one addressee only: with carbon
// copies every message names it plain, and the user is told the file is kept.
TEST_F(ReplyFlowTest, AttachWithCarbonCopiesReachesEveryAddressee) {
  const std::string file = (root / "report.zip").string();
  writeBytes(file, "PK data");
  // Numbers start at 2 in an empty area.
  auto nextNumber = [this] {
    int highest = 1;
    for (const std::string& name : dirNames(areaDir(net)))
      if (name.size() > 4 && name.substr(name.size() - 4) == ".msg")
        highest = std::max(highest, std::stoi(name));
    return static_cast<uint16_t>(highest + 1);
  };
  for (const char* treat : {"T", "D", "K"}) {
    enter(net, 0);
    clearScript();
    const uint16_t first = nextNumber();
    const bool keep = std::string(treat) == "K";
    ASSERT_TRUE(withKeys("Bob<Enter><Ctrl-Backspace>280/2<Enter>" + file + "<Enter><Enter>" +
                             treat + "Text<Enter>CC: Carl 280/3, Dora 280/4<Esc>S" +
                             (keep ? "" : "<Enter>"),
                         [&] { return NewMessage(readerState, net, false); }))
        << treat;
    for (uint16_t n = first; n < first + 3; ++n) {
      const MsgHeader h = headerOf(net, n);
      EXPECT_EQ(h.subject, file) << treat << " #" << n;
      EXPECT_NE(h.attributes & kAttrFileAttached, 0) << treat << " #" << n;
    }
  }
  // Without carbon copies the treatment stands.
  enter(net, 0);
  clearScript();
  const uint16_t n = nextNumber();
  ASSERT_TRUE(withKeys("Bob<Enter><Ctrl-Backspace>280/2<Enter>" + file + "<Enter><Enter>T" +
                           "Text<Esc>S",
                       [&] { return NewMessage(readerState, net, false); }));
  EXPECT_EQ(headerOf(net, n).subject, "#" + file);
}

TEST_F(ReplyFlowTest, NewMessageOfAPointInAnEchoAreaComesFromItsPointNet) {
  config.mainAddress = NetAddress{2, 280, 1, 7};
  config.pointNetAddress = NetAddress{0, 20555, 0, 0};
  enter(echo, 0);
  ASSERT_TRUE(withKeys("All<Enter>Hi<Enter>x<Esc>S", [&] { return NewMessage(readerState, echo, false); }));
  MsgHeader h = headerOf(echo, 2);
  EXPECT_EQ(h.origAddr, (NetAddress{0, 20555, 7, 0}));
  EXPECT_EQ(h.destAddr, (NetAddress{0, 20555, 7, 0}));
  EXPECT_EQ(h.attributes & kAttrInTransit, 0) << "our own message";
}

TEST_F(ReplyFlowTest, AFailedSaveInASeriesSaysWhatWasWrittenAndWhatNot) {
  AreaPos tech = addTestArea("tech", kAreaEcho, -1, "TECH.TALK");
  writeMessage(echo, 2, aliceNetmail(), echoText(" * Origin: A (2:280/5)"));
  show(echo, 2);
  ScanArea(linux, false);
  fs::remove_all(areaDir(linux));
  // TECH.TALK is saved first (last listed), then LINUX.GENERAL fails; nothing more is tried.
  const std::string keys = "P<Enter>Dx<Enter>CP: LINUX.GENERAL, TECH.TALK<Esc>S";
  scriptText(keys);
  runUntilKeysRunOut([&] { ReplyMessage(readerState, kComposeReply, echo, 2); });
  const std::string screen = screenDump();
  EXPECT_NE(screen.find("DOS ERROR"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Written: FIDO.TEST #3, TECH.TALK #2"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Not written: LINUX.GENERAL"), std::string::npos) << screen;
  EXPECT_TRUE(exists(echo, 3));
  EXPECT_TRUE(exists(tech, 2));
}

// A message that cannot be written keeps its text: it goes to the recovery file, and a box
// names the file.
TEST_F(ReplyFlowTest, AMessageThatCannotBeWrittenLeavesItsTextInTheRecoveryFile) {
  const fs::path rec = recoveryDir / "KAVEL.REC";
  writeMessage(net, 2, aliceNetmail(), aliceText());
  show(net, 2);
  fs::remove_all(areaDir(net));
  scriptText(std::string(kNetmailHeaderKeys) + "DPrecious words<Esc>S<Enter>");
  runUntilKeysRunOut([&] { ReplyMessage(readerState, kComposeReply, net, 2); });
  const std::string screen = screenDump();
  EXPECT_NE(readBytes(rec).find("\nPrecious words\n"), std::string::npos);
  for (const std::string& l : pathDialogLines(rec.string()))  // the path, as the box breaks it
    EXPECT_NE(screen.find(l), std::string::npos) << screen;
}

TEST_F(ReplyFlowTest, SeriesErrorLinesKeepToTheDialogWidth) {
  SaveSeries s;
  s.error = kDosDiskWriteError;
  for (int i = 0; i < 12; ++i) s.notWritten.push_back("AREA.NUMBER." + std::to_string(i));
  s.written.push_back(SavedMessage{echo, 12, kLogReply, "All", {}});
  s.written.push_back(SavedMessage{net, 7, kLogCarbonCopy, "Bob Two", {}});
  std::vector<std::string> lines = seriesErrorLines(s);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Written: FIDO.TEST #12, Bob Two #7");
  EXPECT_EQ(lines[1], "Not written: AREA.NUMBER.0");
  EXPECT_EQ(lines[2], "  AREA.NUMBER.1, AREA.NUMBER.2, +9 more");
  for (const std::string& l : lines) EXPECT_LE(l.size(), 40u) << l;
}

// The path in the box naming the recovery file is broken after a "/", never cut off.
TEST_F(ReplyFlowTest, PathDialogLinesBreakAfterASlashAndKeepTheFileName) {
  const std::string dir39 = "/" + std::string(37, 'd') + "/";
  const std::string seg = std::string(38, 's') + "/";
  const struct {
    std::string path;
    std::vector<std::string> lines;
  } cases[] = {
      {"/tmp/KAVEL.REC", {"/tmp/KAVEL.REC"}},
      {dir39 + "prog/KAVEL.REC", {dir39, "prog/KAVEL.REC"}},
      {"/" + std::string(45, 'x'), {"/" + std::string(39, 'x'), std::string(6, 'x')}},
      {seg + seg + seg + seg + seg + "KAVEL.REC", {seg, seg, seg, seg, "KAVEL.REC"}},
  };
  for (const auto& c : cases) EXPECT_EQ(pathDialogLines(c.path), c.lines) << c.path;
}

TEST_F(ReplyFlowTest, TheTextFollowsTheTranslationChosen) {
  Translation pc = identityTranslation();
  pc.name = "IBMPC";
  Translation latin = identityTranslation();
  latin.name = "LATIN-1";
  latin.showing[0xE4] = 0x84;  // message a-umlaut in Latin-1 to the screen's CP437 one
  latin.typing[0x84] = 0xE4;
  installTranslations({pc, latin});
  translateState.activeIndex = 0;
  translateState.areaIndex = 1;
  writeMessage(echo, 2, aliceNetmail(), {"K\x84se", " * Origin: A (2:280/5)"});
  show(echo, 2);
  // The question names both; the second button is the area's.
  scriptText("");
  runUntilKeysRunOut([&] { ReplyMessage(readerState, kComposeReply, echo, 2); });
  EXPECT_NE(screenDump().find("Current translation is : IBMPC"), std::string::npos);
  EXPECT_NE(screenDump().find("And the area is specified for : LATIN-1"), std::string::npos);

  // The CP437 message is quoted by its characters and the answer written in the area's set.
  show(echo, 2);
  ComposeOutcome outcome;
  ASSERT_TRUE(withKeys("LP<Enter>N<Esc>S",
                       [&] { return ReplyMessage(readerState, kComposeReply, echo, 2, &outcome); }));
  ASSERT_TRUE(outcome.saved);
  EXPECT_EQ(outcome.draft.text.lines[1], " > K\xe4se");
  EXPECT_NE(bodyOf(echo, 3).find("\x01" "CHRS: LATIN-1 2\r"), std::string::npos);
  EXPECT_NE(bodyOf(echo, 3).find(" > K\xe4se\r"), std::string::npos);
  EXPECT_EQ(translateState.activeIndex, 1);
  EXPECT_EQ(translateState.currentTranslation.name, "LATIN-1");
}

}  // namespace
}  // namespace kavel::testing
