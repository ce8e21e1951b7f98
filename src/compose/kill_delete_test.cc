#include "reader/reader_state.h"
#include "compose/kill_delete.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "compose/maintenance_commands.h"
#include "core/msgtext.h"
#include "msgbase/activity_log.h"
#include "msgbase/area_scan.h"
#include "msgbase/msg_list.h"
#include "msgbase/msgfile.h"
#include "reader/read_loop.h"
#include "reader/reader_commands.h"
#include "reader/reader_screen.h"
#include "reader/reader_testing.h"
#include "ui/headless.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace kavel::testing {
namespace {

namespace fs = std::filesystem;

struct Links {
  uint16_t replyTo = 0, nextReply = 0;
  bool operator==(const Links&) const = default;
};

class KillDeleteTest : public ReaderFixture {
 protected:
  AreaPos area_;

  void useArea(AreaKind kind) { area_ = addTestArea(kind == kAreaEcho ? "Echo" : "Net", kind); }
  void SetUp() override { ReaderFixture::SetUp(); }

  static MsgHeader linked(uint16_t n, Links l) {
    MsgHeader h = header("Subject " + std::to_string(n));
    h.replyTo = l.replyTo;
    h.nextReply = l.nextReply;
    return h;
  }
  static std::vector<std::string> body(uint16_t n) { return {"Text of " + std::to_string(n)}; }
  void writeLinked(uint16_t n, Links l) { writeMessage(area_, n, linked(n, l), body(n)); }
  std::string bytesOf(uint16_t n) {
    return readBytes(areaDir(area_) / (std::to_string(n) + ".msg"));
  }
  bool present(uint16_t n) { return fs::exists(areaDir(area_) / (std::to_string(n) + ".msg")); }
  std::vector<uint16_t> listNumbers() {
    std::vector<uint16_t> v;
    for (size_t i = 1; i < msgList.entries.size(); ++i) v.push_back(msgList.entries[i].number);
    return v;
  }
  // The message numbers of the files in the area directory, ascending.
  std::vector<uint16_t> filesLeft() {
    std::vector<uint16_t> v;
    for (const std::string& name : dirNames(areaDir(area_))) {
      size_t dot = name.find('.');
      if (dot == std::string::npos || !equalsNoCase(name.substr(dot), ".msg")) continue;
      v.push_back(static_cast<uint16_t>(std::stoi(name.substr(0, dot))));
    }
    std::sort(v.begin(), v.end());
    return v;
  }
  std::vector<uint16_t> range(int first, int last) {
    std::vector<uint16_t> v;
    for (int n = first; n <= last; ++n) v.push_back(static_cast<uint16_t>(n));
    return v;
  }
  void markAll(const std::vector<uint16_t>& numbers) {
    for (uint16_t n : numbers) {
      int i = msgListIndexOf(n);
      ASSERT_GT(i, 0) << n;
      msgList.entries[static_cast<size_t>(i)].markedFlag = true;
      ++areaAt(area_)->marked;
    }
  }
  bool screenShows(std::string_view text) { return screenDump().find(text) != std::string::npos; }
  static std::string oneLine(const std::string& subject) {
    return messageFileBytes(header(subject), std::vector<std::string>{"x"});
  }
};

// ---- Kill ----

TEST_F(KillDeleteTest, KillSplicesTheChainAndClearsEveryLinkToTheKilledMessage) {
  struct Case {
    const char* what;
    std::map<uint16_t, Links> messages;
    uint16_t kill;
    std::map<uint16_t, Links> after;  // the messages that remain, with their links
  } cases[] = {
      {"middle of a chain",
       {{1, {0, 2}}, {2, {1, 3}}, {3, {2, 0}}},
       2,
       {{1, {0, 3}}, {3, {0, 0}}}},
      // Two replies to 1: the second hangs behind the first.
      {"first of two replies",
       {{1, {0, 2}}, {2, {1, 3}}, {3, {1, 0}}},
       2,
       {{1, {0, 3}}, {3, {1, 0}}}},
      {"second of two replies",
       {{1, {0, 2}}, {2, {1, 3}}, {3, {1, 0}}},
       3,
       {{1, {0, 2}}, {2, {1, 0}}}},
      {"the message both replies answer",
       {{1, {0, 2}}, {2, {1, 3}}, {3, {1, 0}}},
       1,
       {{2, {0, 3}}, {3, {0, 0}}}},
      {"middle of three replies, the last answering the first of them",
       {{1, {0, 2}}, {2, {1, 3}}, {3, {1, 4}}, {4, {2, 0}}},
       3,
       {{1, {0, 2}}, {2, {1, 4}}, {4, {2, 0}}}},
      {"a chain that loops",
       {{1, {3, 2}}, {2, {1, 3}}, {3, {2, 1}}},
       2,
       {{1, {3, 3}}, {3, {0, 1}}}},
      {"the predecessor would lead to itself",
       {{1, {0, 2}}, {2, {1, 1}}},
       2,
       {{1, {0, 0}}}},
      {"an empty file in the chain (3) is left alone",
       {{1, {0, 2}}, {2, {1, 3}}},
       2,
       {{1, {0, 3}}}},
      {"neighbours that name other messages keep their links",
       {{1, {0, 7}}, {2, {1, 3}}, {3, {9, 0}}, {7, {1, 0}}, {9, {0, 3}}},
       2,
       {{1, {0, 7}}, {3, {9, 0}}, {7, {1, 0}}, {9, {0, 3}}}},
      {"first message of the area",
       {{1, {0, 2}}, {2, {1, 3}}, {3, {2, 0}}},
       1,
       {{2, {0, 3}}, {3, {2, 0}}}},
      {"last message of the area",
       {{1, {0, 2}}, {2, {1, 3}}, {3, {2, 0}}},
       3,
       {{1, {0, 2}}, {2, {1, 0}}}},
      {"links to numbers that are missing create nothing",
       {{1, {0, 0}}, {2, {50, 60}}, {3, {0, 0}}},
       2,
       {{1, {0, 0}}, {3, {0, 0}}}},
      {"a message that names itself",
       {{1, {0, 0}}, {2, {2, 2}}},
       2,
       {{1, {0, 0}}}},
      {"the only message",
       {{5, {0, 0}}},
       5,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    useArea(kAreaNetmail);
    for (const auto& [n, l] : c.messages) writeLinked(n, l);
    const bool withEmpty = std::string_view(c.what).find("empty") != std::string_view::npos;
    if (withEmpty) writeRaw(area_, "3.msg", "");
    enter(area_, c.kill);
    scriptText("Y");
    EXPECT_TRUE(KillMessage(readerState, area_, c.kill));
    EXPECT_EQ(scriptRemaining(), 0u);
    EXPECT_FALSE(present(c.kill));
    std::vector<uint16_t> expected;
    for (const auto& [n, l] : c.after) {
      expected.push_back(n);
      EXPECT_EQ(bytesOf(n), messageFileBytes(linked(n, l), body(n))) << "message " << n;
    }
    if (withEmpty) {
      EXPECT_EQ(bytesOf(3), "");
      expected.insert(std::lower_bound(expected.begin(), expected.end(), 3), 3);
    }
    EXPECT_EQ(filesLeft(), expected);
    EXPECT_EQ(listNumbers(), expected);
    EXPECT_EQ(areaAt(area_)->total, expected.size());
    TearDown();
  }
}

TEST_F(KillDeleteTest, KillOfAReadOnlyMessageIsRefusedAndAReadOnlyNeighbourIsReported) {
  useArea(kAreaLocal);
  writeLinked(1, {0, 2});
  writeLinked(2, {1, 3});
  writeLinked(3, {2, 0});
  const fs::path two = areaDir(area_) / "2.msg";
  fs::permissions(two, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  enter(area_, 2);
  const std::string before = bytesOf(1) + bytesOf(2) + bytesOf(3);
  scriptText("Y");
  EXPECT_THROW(KillMessage(readerState, area_, 2), ScriptExhausted);
  EXPECT_TRUE(screenShows("DOS ERROR"));
  EXPECT_TRUE(screenShows("File access denied"));
  resetUiState();
  scriptText("Y<Enter>");
  EXPECT_FALSE(KillMessage(readerState, area_, 2));
  EXPECT_EQ(bytesOf(1) + bytesOf(2) + bytesOf(3), before);
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{1, 2, 3}));

  // 3 goes, but 2 may not be written: its link to 3 stays, and the user is told.
  resetUiState();
  scriptText("Y");
  EXPECT_THROW(KillMessage(readerState, area_, 3), ScriptExhausted);
  EXPECT_FALSE(present(3));
  EXPECT_TRUE(screenShows("File access denied"));
  EXPECT_EQ(bytesOf(2), messageFileBytes(linked(2, {1, 3}), body(2)));
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{1, 2}));
}

TEST_F(KillDeleteTest, KillAsksFirstAndNoOrEscChangesNothing) {
  useArea(kAreaNetmail);
  writeLinked(1, {0, 2});
  writeLinked(2, {1, 0});
  enter(area_, 2);
  const std::string one = bytesOf(1), two = bytesOf(2);
  runUntilKeysRunOut([&] { KillMessage(readerState, area_, 2); });
  EXPECT_TRUE(screenShows("Delete Message # 2"));
  EXPECT_TRUE(screenShows("in area Net ?"));
  EXPECT_TRUE(screenShows("   Yes    "));
  EXPECT_TRUE(screenShows("    No    "));
  for (const char* keys : {"N", "<Esc>", "<Right><Enter>"}) {
    SCOPED_TRACE(keys);
    resetUiState();
    scriptText(keys);
    EXPECT_FALSE(KillMessage(readerState, area_, 2));
    EXPECT_EQ(bytesOf(1), one);
    EXPECT_EQ(bytesOf(2), two);
    EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{1, 2}));
  }
}

TEST_F(KillDeleteTest, KillOfAFileThatIsGoneSaysSoAndChangesNothing) {
  useArea(kAreaNetmail);
  writeMessages(area_, {1, 2, 3});
  enter(area_, 2);
  removeMessage(area_, 2);
  runUntilKeysRunOut([&] { KillMessage(readerState, area_, 2); });
  EXPECT_TRUE(screenShows("Message # 2"));
  EXPECT_TRUE(screenShows("in area Net"));
  EXPECT_TRUE(screenShows("doesn't exist !"));
  resetUiState();
  scriptText("<Enter>");
  EXPECT_FALSE(KillMessage(readerState, area_, 2));
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_FALSE(KillMessage(readerState, area_, 0));  // no message: not even a question
  EXPECT_EQ(openWindowCount(), 0);
}

TEST_F(KillDeleteTest, KillUsesTheNameTheScanFound) {
  useArea(kAreaNetmail);
  writeRaw(area_, "007.MSG", oneLine("Seven"));
  writeMessages(area_, {3});
  enter(area_, 7);
  scriptText("Y");
  EXPECT_TRUE(KillMessage(readerState, area_, 7));
  EXPECT_EQ(dirNames(areaDir(area_)), (std::set<std::string>{"3.msg"}));
}

// ---- Kill in the read loop ----

const ReaderCommand kTable[] = {
    {nullptr, kF2, killCommand},
    {nullptr, kAltF2, deleteCommand},
    {nullptr, 173, quitCommand},  // Alt-X
};

TEST_F(KillDeleteTest, KillInTheLoopShowsTheNextMessageAndTheOnlyOneLeavesTheAreaEmpty) {
  useArea(kAreaNetmail);
  config.netmailArea = area_;
  writeMessages(area_, {1, 2, 3});
  setLastRead(area_, 2);
  DrawFrame();
  scriptText("<F2>Y<Alt-X>");
  ReadLoop(readerState, kTable);
  EXPECT_EQ(filesLeft(), (std::vector<uint16_t>{1, 3}));
  EXPECT_EQ(readerState.currentMsg, 3);
  EXPECT_EQ(shownNumber(), "3");

  SetUp();
  useArea(kAreaNetmail);
  config.netmailArea = area_;
  writeMessages(area_, {4});
  DrawFrame();
  scriptText("<F2>Y<Alt-X>");  // no missing-message question may come between
  ReadLoop(readerState, kTable);
  EXPECT_TRUE(filesLeft().empty());
  EXPECT_EQ(readerState.currentMsg, 0);
  EXPECT_TRUE(screenShows("No Messages in area"));
}

TEST_F(KillDeleteTest, KillOffersAfterAReplyOutsideEchoAreasAndAfterACopy) {
  for (AreaKind kind : {kAreaNetmail, kAreaLocal, kAreaEcho}) {
    SetUp();
    useArea(kind);
    enter(area_, 0);
    offerKillAfterReply(readerState);
    EXPECT_EQ(readerState.pendingKey, kind == kAreaEcho ? 0 : kF2) << int(kind);
  }

  SetUp();
  useArea(kAreaNetmail);
  writeMessages(area_, {1, 2});
  enter(area_, 2);
  readerState.lastShown = 2;
  scriptText("N");
  offerKillAfterCopy(readerState);
  EXPECT_TRUE(present(2));
  EXPECT_TRUE(readerState.reloadMsg);
  EXPECT_EQ(readerState.lastShown, 0);  // kept: read afresh
  readerState.lastShown = 2;
  scriptText("Y");
  offerKillAfterCopy(readerState);
  EXPECT_FALSE(present(2));
  EXPECT_TRUE(readerState.reloadMsg);
  EXPECT_EQ(readerState.lastShown, 2);  // killed: the reload moves on to the next one
}

// ---- Delete ----

struct DeleteCase {
  const char* what;
  AreaKind kind;
  int first, last;                // the area's messages
  std::vector<uint16_t> marks;
  uint16_t current;
  const char* keys;
  bool result;
  std::vector<uint16_t> left;
  std::vector<uint16_t> marksAfter;
};

class DeleteModes : public KillDeleteTest {
 protected:
  void run(const DeleteCase& c) {
    SCOPED_TRACE(c.what);
    SetUp();
    useArea(c.kind);
    writeMessageRange(area_, c.first, c.last);
    enter(area_, c.current);
    markAll(c.marks);
    scriptText(c.keys);
    EXPECT_EQ(DeleteMessages(area_, c.current), c.result);
    EXPECT_EQ(scriptRemaining(), 0u) << "keys left over";
    EXPECT_EQ(filesLeft(), c.left);
    EXPECT_EQ(listNumbers(), c.left);
    EXPECT_EQ(markedNumbers(), c.marksAfter);
    const AreaRecord* a = areaAt(area_);
    EXPECT_EQ(a->marked, c.marksAfter.size());
    EXPECT_EQ(a->total, c.left.size());
    EXPECT_EQ(a->highest, c.left.empty() ? 0 : c.left.back());
    EXPECT_EQ(openWindowCount(), 0);
    TearDown();
  }
};

std::vector<uint16_t> nums(int first, int last, std::vector<uint16_t> extra = {}) {
  std::vector<uint16_t> v = extra;
  for (int n = first; n <= last; ++n) v.push_back(static_cast<uint16_t>(n));
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(DeleteModes, EachChoiceOnAreasNumberedFromOneAndFromHundredAndOne) {
  const DeleteCase cases[] = {
      {"X->Y local", kAreaLocal, 1, 10, {}, 4, "X<CtrlBackspace>3<Enter><CtrlBackspace>5<Enter>C",
       true, nums(6, 10, {1, 2}), {}},
      {"X->Y from 101", kAreaLocal, 101, 110, {}, 104,
       "X<CtrlBackspace>103<Enter><CtrlBackspace>105<Enter>C", true, nums(106, 110, {101, 102}),
       {}},
      {"X->Y presets to the message shown", kAreaNetmail, 1, 5, {}, 3, "X<Enter><Enter>C", true,
       {1, 2, 4, 5}, {}},
      {"X->Y may name message 1 in an echo area", kAreaEcho, 1, 5, {}, 3,
       "X<CtrlBackspace>1<Enter><CtrlBackspace>2<Enter>C", true, {3, 4, 5}, {}},
      {"First->X local", kAreaLocal, 1, 10, {}, 4, "F<Enter>C", true, nums(5, 10), {}},
      {"First->X echo spares 1", kAreaEcho, 1, 10, {}, 4, "F<Enter>C", true, nums(5, 10, {1}), {}},
      {"First->X from 101", kAreaLocal, 101, 110, {}, 104, "F<Enter>C", true, nums(105, 110), {}},
      {"First->X echo from 101", kAreaEcho, 101, 110, {}, 107, "F<CtrlBackspace>103<Enter>C",
       true, nums(104, 110), {}},
      {"Keep 3 local", kAreaLocal, 1, 10, {}, 4, "K<CtrlBackspace>3<Enter>C", true, nums(8, 10),
       {}},
      {"Keep 3 from 101", kAreaLocal, 101, 110, {}, 104, "K<CtrlBackspace>3<Enter>C", true,
       nums(108, 110), {}},
      {"Keep 3 echo spares 1", kAreaEcho, 1, 10, {}, 4, "K<CtrlBackspace>3<Enter>C", true,
       nums(8, 10, {1}), {}},
      {"Keep 3 echo from 101", kAreaEcho, 101, 110, {}, 104, "K<CtrlBackspace>3<Enter>C", true,
       nums(108, 110), {}},
      {"Keep 0 echo keeps only 1", kAreaEcho, 1, 4, {}, 2, "K<CtrlBackspace>0<Enter>C", true, {1},
       {}},
      {"Keep preset deletes nothing", kAreaLocal, 101, 110, {}, 104, "K<Enter>", false,
       nums(101, 110), {}},
      {"Keep the limit deletes nothing", kAreaEcho, 1, 10, {}, 4, "K<CtrlBackspace>9<Enter>",
       false, nums(1, 10), {}},
      {"Keep above the limit deletes nothing", kAreaLocal, 1, 10, {}, 4,
       "K<CtrlBackspace>500<Enter>", false, nums(1, 10), {}},
      {"Keep with no number deletes nothing", kAreaLocal, 1, 10, {}, 4,
       "K<CtrlBackspace>x<Enter>", false, nums(1, 10), {}},
      {"Marked local", kAreaLocal, 1, 8, {2, 5, 7}, 4, "MC", true, {1, 3, 4, 6, 8}, {}},
      {"Marked from 101", kAreaLocal, 101, 105, {101, 105}, 103, "MC", true, {102, 103, 104}, {}},
      {"Marked echo spares 1 and keeps its mark", kAreaEcho, 1, 5, {1, 3}, 2, "MC", true,
       {1, 2, 4, 5}, {1}},
      {"UnMarked local keeps the marks", kAreaLocal, 1, 8, {2, 5, 7}, 4, "UC", true, {2, 5, 7},
       {2, 5, 7}},
      {"UnMarked echo spares 1", kAreaEcho, 1, 6, {5}, 2, "UC", true, {1, 5}, {5}},
      {"UnMarked from 101", kAreaEcho, 101, 104, {102}, 101, "UC", true, {102}, {102}},
      {"Marked with nothing marked waits for a key", kAreaLocal, 1, 3, {}, 2, "M<Space>", false,
       {1, 2, 3}, {}},
      {"UnMarked with everything marked waits for a key", kAreaLocal, 1, 3, {1, 2, 3}, 2,
       "U<Space>", false, {1, 2, 3}, {1, 2, 3}},
      {"UnMarked in an echo area of 1 and marks waits", kAreaEcho, 1, 3, {2, 3}, 2, "U<Space>",
       false, {1, 2, 3}, {2, 3}},
      {"X->Y last below first", kAreaLocal, 1, 5, {}, 3,
       "X<CtrlBackspace>4<Enter><CtrlBackspace>2<Enter>", false, nums(1, 5), {}},
      {"X->Y first 0", kAreaLocal, 1, 5, {}, 3, "X<CtrlBackspace>0<Enter>", false, nums(1, 5), {}},
      {"X->Y Esc in the last field", kAreaLocal, 1, 5, {}, 3, "X<Enter><Esc>", false, nums(1, 5),
       {}},
      {"First->X below the start", kAreaEcho, 1, 5, {}, 3, "F<CtrlBackspace>1<Enter>", false,
       nums(1, 5), {}},
      {"Abort at the confirmation keeps the marks", kAreaLocal, 1, 5, {2}, 3, "X<Enter><Enter>A",
       false, nums(1, 5), {2}},
      {"Esc at the confirmation", kAreaLocal, 1, 5, {}, 3, "X<Enter><Enter><Esc>", false,
       nums(1, 5), {}},
      {"Abort at the question", kAreaLocal, 1, 5, {}, 3, "A", false, nums(1, 5), {}},
      {"Esc at the question", kAreaLocal, 1, 5, {}, 3, "<Esc>", false, nums(1, 5), {}},
      {"a range without messages deletes nothing and keeps the marks", kAreaLocal, 1, 5, {4}, 3,
       "X<CtrlBackspace>20<Enter><CtrlBackspace>30<Enter>C", false, nums(1, 5), {4}},
      {"marks of messages outside a range stay", kAreaLocal, 1, 6, {1, 3, 6}, 3,
       "X<CtrlBackspace>2<Enter><CtrlBackspace>4<Enter>C", true, {1, 5, 6}, {1, 6}},
  };
  for (const DeleteCase& c : cases) run(c);
}

TEST_F(KillDeleteTest, EveryDeleteChoiceClosesTheChainOverWhatWent) {
  // 1 <- 2 <- ... <- 6: each answers the one before and is its nextReply.
  struct Case {
    const char* keys;
    std::vector<uint16_t> marks;
    std::map<uint16_t, Links> after;
  } cases[] = {
      {"X<CtrlBackspace>3<Enter><CtrlBackspace>4<Enter>C", {},
       {{1, {0, 2}}, {2, {1, 5}}, {5, {0, 6}}, {6, {5, 0}}}},
      {"F<CtrlBackspace>2<Enter>C", {}, {{3, {0, 4}}, {4, {3, 5}}, {5, {4, 6}}, {6, {5, 0}}}},
      {"K<CtrlBackspace>2<Enter>C", {}, {{5, {0, 6}}, {6, {5, 0}}}},
      {"MC", {2, 5}, {{1, {0, 3}}, {3, {0, 4}}, {4, {3, 6}}, {6, {0, 0}}}},
      {"UC", {2, 5}, {{2, {0, 5}}, {5, {0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    useArea(kAreaLocal);
    for (uint16_t n = 1; n <= 6; ++n) {
      writeLinked(n, {static_cast<uint16_t>(n - 1), static_cast<uint16_t>(n < 6 ? n + 1 : 0)});
    }
    enter(area_, 4);
    markAll(c.marks);
    scriptText(c.keys);
    EXPECT_TRUE(DeleteMessages(area_, 4));
    EXPECT_EQ(scriptRemaining(), 0u);
    std::vector<uint16_t> left;
    for (const auto& [n, l] : c.after) {
      left.push_back(n);
      EXPECT_EQ(bytesOf(n), messageFileBytes(linked(n, l), body(n))) << "message " << n;
    }
    EXPECT_EQ(filesLeft(), left);
    TearDown();
  }
}

TEST_F(KillDeleteTest, ANumberTakenAgainAfterAKillOrADeleteInheritsNoLink) {
  // 2 answers 1 and is answered by 4; 4 goes, the next new message takes 4, and a later reply
  // to 2 hangs behind 2 itself, never in the unrelated new 4.
  for (const char* keys : {"Y", "X<CtrlBackspace>4<Enter><CtrlBackspace>4<Enter>C"}) {
    SCOPED_TRACE(keys);
    SetUp();
    useArea(kAreaLocal);
    writeLinked(1, {0, 2});
    writeLinked(2, {1, 4});
    writeLinked(3, {0, 0});
    writeLinked(4, {2, 0});
    enter(area_, 4);
    scriptText(keys);
    EXPECT_TRUE(keys[0] == 'Y' ? KillMessage(readerState, area_, 4) : DeleteMessages(area_, 4));
    ScanArea(area_, true);
    clearMsgLines(readerState.shown.text);
    uint16_t fresh = 0;
    ASSERT_EQ(saveNewMessage(header("New"), readerState.shown.text, {}, area_, kLogNew, {}, true, &fresh), 0);
    EXPECT_EQ(fresh, 4);
    MsgHeader reply = header("Re: 2");
    reply.replyTo = 2;
    uint16_t answer = 0;
    ASSERT_EQ(saveNewMessage(reply, readerState.shown.text, {}, area_, kLogReply, {}, true, &answer), 0);
    uint16_t end = 2;
    EXPECT_EQ(linkReply(area_, end, answer), 0);
    EXPECT_EQ(end, 2);
    StoredMsgHeader two, four;
    ASSERT_TRUE(readMessageHeader(area_, 2, two));
    ASSERT_TRUE(readMessageHeader(area_, 4, four));
    EXPECT_EQ(storedWord(two, kOffNextReply), answer);
    EXPECT_EQ(storedWord(four, kOffReplyTo), 0);
    EXPECT_EQ(storedWord(four, kOffNextReply), 0);
    TearDown();
  }
}

TEST_F(KillDeleteTest, ARangeDeleteSkipsWhatItCannotDeleteAndSaysHowMany) {
  useArea(kAreaLocal);
  writeMessageRange(area_, 1, 5);
  for (uint16_t n : {2, 4}) {
    fs::permissions(areaDir(area_) / (std::to_string(n) + ".msg"), fs::perms::owner_read);
  }
  const std::string two = bytesOf(2), four = bytesOf(4);
  enter(area_, 1);
  scriptText("X<CtrlBackspace>1<Enter><CtrlBackspace>5<Enter>C");
  EXPECT_THROW(DeleteMessages(area_, 1), ScriptExhausted);
  EXPECT_TRUE(screenShows("DOS ERROR"));
  EXPECT_TRUE(screenShows("File access denied"));
  EXPECT_TRUE(screenShows("3 deleted, 2 could not be"));
  EXPECT_EQ(filesLeft(), (std::vector<uint16_t>{2, 4}));
  EXPECT_EQ(bytesOf(2), two);
  EXPECT_EQ(bytesOf(4), four);
}

TEST_F(KillDeleteTest, DeleteQuestionsWindowsAndConfirmTexts) {
  struct Case {
    AreaKind kind;
    std::vector<uint16_t> marks;
    const char* keys;  // up to the point where the screen is looked at
    std::vector<std::string> shown;
  } cases[] = {
      {kAreaLocal, {}, "",
       {"Delete Messages in area", "Net ?", "   X->Y   ", " First->X ", "  Keep #  ",
        "  Marked  ", " UnMarked ", "  Abort   ", "Delete Messages"}},
      {kAreaLocal, {}, "X", {" Enter FIRST Message To Delete ", "First", "Last"}},
      {kAreaLocal, {}, "X<Enter>", {" Enter LAST Message To Delete "}},
      {kAreaLocal, {}, "X<CtrlBackspace>3<Enter><CtrlBackspace>7<Enter>",
       {"About to delete", "Message 3 To 7", " Continue ", "  Abort   "}},
      {kAreaEcho, {}, "F<Enter>", {"About to delete", "Message 2 To 4"}},
      {kAreaLocal, {}, "F<Enter>", {"Message 1 To 4"}},
      {kAreaLocal, {}, "K", {"Enter The Number Of Message To Keep", "Keep :", "10"}},
      {kAreaEcho, {}, "K", {"Keep :", "9"}},
      {kAreaLocal, {}, "K<CtrlBackspace>4<Enter>", {"Message 1 To 6"}},
      {kAreaLocal, {2, 5, 9}, "M", {"About to delete", "3 Marked Messages."}},
      {kAreaLocal, {2, 5, 9}, "U", {"7 UnMarked Messages."}},
      {kAreaEcho, {1, 5, 9}, "M", {"2 Marked Messages."}},
      {kAreaEcho, {5, 9}, "U", {"7 UnMarked Messages."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    area_ = addTestArea("Net", c.kind);
    writeMessageRange(area_, 1, 10);
    enter(area_, 4);
    markAll(c.marks);
    scriptText(c.keys);
    runUntilKeysRunOut([&] { DeleteMessages(area_, 4); });
    for (const std::string& s : c.shown) EXPECT_TRUE(screenShows(s)) << s << "\n" << screenDump();
    EXPECT_EQ(filesLeft(), nums(1, 10));
    TearDown();
  }
}

TEST_F(KillDeleteTest, DeleteTouchesOnlyNumbersOfTheListItWasGiven) {
  // A tosser writes 11..13 after the list was built and 4 goes meanwhile: the range 1..20
  // deletes what the user saw, and the rescan finds what the tosser wrote.
  useArea(kAreaLocal);
  writeMessageRange(area_, 1, 10);
  enter(area_, 5);
  writeMessages(area_, {11, 12, 13});
  removeMessage(area_, 4);
  scriptText("X<CtrlBackspace>1<Enter><CtrlBackspace>20<Enter>C");
  EXPECT_TRUE(DeleteMessages(area_, 5));
  EXPECT_EQ(filesLeft(), (std::vector<uint16_t>{11, 12, 13}));
  EXPECT_EQ(listNumbers(), (std::vector<uint16_t>{11, 12, 13}));
  EXPECT_EQ(areaAt(area_)->total, 3);
}

TEST_F(KillDeleteTest, DeleteUsesTheNamesTheScanFound) {
  useArea(kAreaLocal);
  writeRaw(area_, "1.MSG", oneLine("One"));
  writeRaw(area_, "2.MSG", oneLine("Two"));
  writeRaw(area_, "003.msg", oneLine("Three"));
  writeRaw(area_, "4.Msg", oneLine("Four"));
  writeRaw(area_, "5.msg", oneLine("Five"));
  writeRaw(area_, "README.MSG", "not a message");
  enter(area_, 1);
  scriptText("X<CtrlBackspace>1<Enter><CtrlBackspace>4<Enter>C");
  EXPECT_TRUE(DeleteMessages(area_, 1));
  EXPECT_EQ(dirNames(areaDir(area_)), (std::set<std::string>{"5.msg", "LASTREAD", "README.MSG"}));
}

TEST_F(KillDeleteTest, DeleteInTheLoopRedrawsTheCountersAndMovesOffADeletedMessage) {
  useArea(kAreaNetmail);
  config.netmailArea = area_;
  writeMessageRange(area_, 1, 9);
  setLastRead(area_, 5);
  DrawFrame();
  scriptText("<Alt-F2>X<CtrlBackspace>4<Enter><CtrlBackspace>6<Enter>C<Alt-X>");
  ReadLoop(readerState, kTable);
  EXPECT_EQ(filesLeft(), (std::vector<uint16_t>{1, 2, 3, 7, 8, 9}));
  EXPECT_EQ(readerState.currentMsg, 7);
  EXPECT_EQ(shownNumber(), "7");
  const AreaRecord* a = areaAt(area_);
  EXPECT_EQ(a->total, 6);
}

}  // namespace
}  // namespace kavel::testing
