// The composing flows where their saves cannot be made: a reply, a reply with cross-posts, a
// new message with carbon copies, a forward and a copy, each on a read-only mount and on a full
// disk, driven by their keys as the reader runs them. The "DOS ERROR" box names the error (and,
// for a series, what was not written), nothing stored changes, no temporary file stays, the
// log names nothing and the areas do not count as written. A disk that fills part-way through
// a series keeps what it wrote, whole, and the box says which were written and which not. A
// typed text that could not be saved is in the recovery file, and a second box names it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "compose/compose_commands.h"
#include "compose/forward_commands.h"
#include "compose/reply_flows.h"
#include "compose/trailer.h"
#include "core/area_table.h"
#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "editor/editor_state.h"
#include "fault_util.h"
#include "msgbase/activity_log.h"
#include "msgbase/area_files.h"
#include "msgbase/area_scan.h"
#include "msgbase/msgfile.h"
#include "platform/overrides.h"
#include "reader/reader_state.h"
#include "ui/headless.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace kavel::fault {
namespace {

// Alice's netmail to us and her echo message, as a tosser leaves them.
MsgHeader aliceHeader(const std::string& to, const std::string& subject) {
  MsgHeader h;
  h.fromName = "Alice Sender";
  h.toName = to;
  h.subject = subject;
  h.dateText = std::string("05 Mar 24  09:07:03");
  h.origAddr = NetAddress{2, 280, 5, 0};
  h.destAddr = h.routeTo = NetAddress{2, 280, 1, 0};
  return h;
}
const std::vector<std::string> kNetmailText = {"\x01MSGID: 2:280/5 1234abcd", "Hello,", "",
                                               "a question for you."};
const std::vector<std::string> kEchoText = {"\x01MSGID: 2:280/5 5678abcd", "Echo text",
                                            "--- Alice's editor", " * Origin: Alice (2:280/5)",
                                            "SEEN-BY: 280/1 5"};

// Netmail, FIDO.TEST, a local area, LINUX.GENERAL and TECH.TALK, all on one small tmpfs; the
// log lives elsewhere, so a failed save could only show there by writing an entry.
class ComposeFault : public ::testing::Test {
 public:
  // Public: the table of flows names them as members.
  AreaPos net, echo, local, linux, tech;

 protected:
  std::unique_ptr<TmpfsMount> disk;
  ScratchDir logDir;
  std::vector<fs::path> dirs;

  void SetUp() override {
    TmpfsMount probe;
    if (!probe.mounted) GTEST_SKIP() << "these tests need a tmpfs: " << probe.reason;
  }
  void TearDown() override {
    closeLog();
    testing::resetProgram();
    disk.reset();
  }

  // A fresh mount with the fixture, the reader on message 2 of `shown`.
  void prepare(AreaPos ComposeFault::*shown, const char* size = "1m") {
    closeLog();
    disk = std::make_unique<TmpfsMount>(size);
    ASSERT_TRUE(disk->mounted) << disk->reason;
    resetSystem();
    resetEditorState();
    // A text that cannot be saved goes to the recovery file here, off the mount.
    platformOverrides.recoveryDir = logDir.path.string();
    config.useMsgId = true;
    config.logFile = (logDir.path / "kavel.log").string();
    fs::remove(config.logFile);
    ASSERT_TRUE(OpenLog());
    dirs.clear();
    auto area = [&](const char* name, AreaKind kind, const char* tag) {
      dirs.push_back(disk->path / name);
      fs::create_directories(dirs.back());
      return testing::appendArea(dirs.back().string() + "/", kind, name, tag);
    };
    net = area("Netmail", kAreaNetmail, "");
    echo = area("fido", kAreaEcho, "FIDO.TEST");
    local = area("Local", kAreaLocal, "");
    linux = area("linux", kAreaEcho, "LINUX.GENERAL");
    tech = area("tech", kAreaEcho, "TECH.TALK");
    config.netmailArea = net;
    ASSERT_TRUE(writeBytes(dirs[0] / "2.msg", testing::messageFileBytes(
                                                  aliceHeader("Fault Sysop", "A question"),
                                                  kNetmailText)));
    ASSERT_TRUE(writeBytes(dirs[1] / "2.msg", testing::messageFileBytes(
                                                  aliceHeader("All", "Echo subject"), kEchoText)));
    const AreaPos at = this->*shown;
    ScanArea(at, true);
    readerState.currentArea = at;
    readerState.currentMsg = 2;
    ASSERT_EQ(readMessage(at, 2, readerState.shown), ReadResult::ok);
    readerState.lastShown = 2;
  }

  std::vector<Snapshot> snapshots() {
    std::vector<Snapshot> s;
    for (const fs::path& d : dirs) s.push_back(snapshot(d));
    return s;
  }
  std::string logText() {
    closeLog();
    std::string text = readBytes(config.logFile);
    EXPECT_TRUE(OpenLog());
    return text;
  }
};

struct Fault {
  const char* what;
  const char* errorText;
  bool fullDisk;
};
const Fault kFaults[] = {
    {"read-only mount", "File access denied", false},
    {"full disk", "Disk write error", true},
};

struct Flow {
  const char* what;
  AreaPos ComposeFault::*shown;
  void (*run)(ReaderState& s);
  std::string keys;        // up to the save
  // What the box names as not written, in its order; none: the plain error box.
  std::vector<std::string> notWritten;
  bool typed = false;  // a text was typed: it goes to the recovery file, and a box says so
};
const Flow kFlows[] = {
    // To, address, subject kept, status flags Ok; quoted; one line typed; Save.
    {"reply", &ComposeFault::net, replyCommand, "<Enter><Enter><Enter><Enter>NThanks<Esc>S",
     {}, true},
    {"echo reply with cross-posts", &ComposeFault::echo, replyCommand,
     "P<Enter>DPosted<Enter>CP: LINUX.GENERAL, TECH.TALK<Esc>S",
     {"FIDO.TEST", "TECH.TALK", "LINUX.GENERAL"}, true},
    {"new netmail with carbon copies", &ComposeFault::net, newCommand,
     "Bob<Enter>280/2<Enter>Many<Enter><Enter>Text<Enter>CC: 280/3, Carl 280/4<Esc>S",
     {"Netmail", "Sysop 280/3", "Carl 280/4"}, true},
    // FIDO.TEST is the next area of the list; the To name typed.
    {"forward", &ComposeFault::net, forwardCommand, "<Down><Enter><CtrlBackspace>All<Enter>",
     {}},
    // The local area; status flags Ok. No kill question may follow the failure.
    {"copy", &ComposeFault::net, copyCommand, "<Down><Down><Enter><Enter>", {}},
};

TEST_F(ComposeFault, EveryFlowShowsTheDosErrorAndChangesNothing) {
  for (const Fault& fault : kFaults) {
    for (const Flow& flow : kFlows) {
      SCOPED_TRACE(std::string(flow.what) + " on a " + fault.what);
      for (bool answer : {false, true}) {
        prepare(flow.shown);
        if (HasFatalFailure()) return;
        if (fault.fullDisk) {
          ASSERT_TRUE(fillDisk(disk->path / "filler"));
        }
        const std::vector<Snapshot> before = snapshots();
        if (!fault.fullDisk) {
          ASSERT_TRUE(disk->makeReadOnly());
        }

        resetUiState();
        if (!answer) {
          // The keys end while the box waits: it is on the screen.
          scriptText(flow.keys);
          EXPECT_THROW(flow.run(readerState), ScriptExhausted);
          const std::string screen = screenDump();
          EXPECT_NE(screen.find("DOS ERROR"), std::string::npos) << screen;
          EXPECT_NE(screen.find(fault.errorText), std::string::npos) << screen;
          if (!flow.notWritten.empty()) {
            size_t at = screen.find("Not written: " + flow.notWritten.front());
            EXPECT_NE(at, std::string::npos) << screen;
            for (const std::string& label : flow.notWritten) {
              at = screen.find(label, at);
              EXPECT_NE(at, std::string::npos) << label << " is not named in order\n" << screen;
            }
          } else {
            EXPECT_EQ(screen.find("Not written"), std::string::npos) << screen;
          }
          EXPECT_EQ(screen.find("Written:"), std::string::npos) << screen;
          continue;
        }
        // Ok on the box (and on the one naming the recovery file), and nothing more is asked
        // (a kill question would want a key).
        const fs::path kept = logDir.path / "KAVEL.REC";
        fs::remove(kept);
        scriptText(flow.keys + (flow.typed ? "<Enter><Enter>" : "<Enter>"));
        flow.run(readerState);
        EXPECT_EQ(scriptRemaining(), 0u);
        EXPECT_EQ(fs::exists(kept), flow.typed);
        EXPECT_EQ(openWindowCount(), 0);
        EXPECT_NE(readerState.pendingKey, kF2) << "the kill question follows a failed save";
        EXPECT_EQ(snapshots(), before) << "a file changed, or a temporary file stayed";
        for (AreaPos a : {net, echo, local, linux, tech}) {
          EXPECT_FALSE(areaAt(a)->written) << a;
        }
        EXPECT_EQ(areaAt(this->*flow.shown)->total, 1);
        const std::string log = logText();
        EXPECT_EQ(log.find(" #"), std::string::npos) << "a failed save was logged: " << log;
      }
    }
  }
}

TEST_F(ComposeFault, ADiskFullPartWayThroughCarbonCopiesKeepsWhatWasWrittenWhole) {
  prepare(&ComposeFault::net);
  if (HasFatalFailure()) return;
  const std::vector<Snapshot> before = snapshots();
  // Room for three small files (tmpfs hands out whole pages): the message and two copies of
  // the five.
  auto fillAllButThreePages = [&] {
    const fs::path filler = disk->path / "filler";
    ASSERT_TRUE(fillDisk(filler));
    ASSERT_EQ(::truncate(filler.c_str(), static_cast<off_t>(fs::file_size(filler) - 3 * 4096)),
              0);
  };
  fillAllButThreePages();

  const std::string keys =
      "Bob<Enter>280/2<Enter>Many<Enter><Enter>Text<Enter>"
      "CC: 280/3, 280/4, 280/5, 280/6, 280/7<Esc>S";
  // A copy not written is named by its address as typed.
  const std::vector<std::string> labels = {"Netmail",     "Sysop 280/3", "Sysop 280/4",
                                           "Sysop 280/5", "Sysop 280/6", "Sysop 280/7"};
  resetUiState();
  scriptText(keys);
  EXPECT_THROW(NewMessage(readerState, net, false), ScriptExhausted);
  const std::string screen = screenDump();
  EXPECT_NE(screen.find("DOS ERROR"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Disk write error"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Written: Netmail #3"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Not written: "), std::string::npos) << screen;
  EXPECT_NE(screen.find("Sysop 280/7"), std::string::npos) << "the last copy is not named: " << screen;

  // The same again from the start, with Ok on the box.
  prepare(&ComposeFault::net);
  if (HasFatalFailure()) return;
  fillAllButThreePages();
  resetUiState();
  ComposeOutcome outcome;
  scriptText(keys + "<Enter>");
  ASSERT_TRUE(NewMessage(readerState, net, false, &outcome));
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(openWindowCount(), 0);
  EXPECT_EQ(outcome.series.error, kDosDiskWriteError);
  const size_t written = outcome.series.written.size();
  ASSERT_GE(written, 1u);
  ASSERT_LT(written, labels.size());
  EXPECT_TRUE(outcome.saved);
  // What was written is the start of the series; the rest is named as not written.
  EXPECT_EQ(outcome.series.notWritten,
            std::vector<std::string>(labels.begin() + static_cast<long>(written), labels.end()));

  // Message 2 as it was; the new ones numbered from 3, each whole: the same body (the note
  // names the first addressee, the CC: line stays), its own addressee.
  Snapshot now = snapshot(dirs[0]);
  EXPECT_EQ(now["2.msg"], before[0].at("2.msg"));
  std::string firstBody;
  for (size_t i = 0; i < written; ++i) {
    const SavedMessage& m = outcome.series.written[i];
    EXPECT_EQ(m.number, 3 + i);
    const std::string name = std::to_string(m.number) + ".msg";
    ASSERT_TRUE(now.count(name)) << name;
    const std::string bytes = now[name];
    MsgHeader h = loadHeader(storedHeaderFromBytes(bytes.substr(0, kStoredHeaderSize)));
    EXPECT_EQ(h.toName, i == 0 ? "Bob" : "Sysop") << name;
    EXPECT_EQ(h.destAddr.node, 2 + i) << name;
    std::string body = bytes.substr(kStoredHeaderSize);
    // Past its MSGID line, which each message has of its own.
    body = body.substr(body.find("\r\n") + 2);
    EXPECT_EQ(body,
              "* Carbon Copy originally to : Bob\r\nText\r\n"
              "CC: 280/3, 280/4, 280/5, 280/6, 280/7\r\n" + std::string(1, '\0'))
        << name;
  }
  size_t messages = 0;
  for (const auto& [name, bytes] : now) {
    EXPECT_FALSE(isTempName(name)) << name;
    if (messageNumberOfName(name)) ++messages;
  }
  EXPECT_EQ(messages, 1 + written);
  EXPECT_EQ(areaAt(net)->total, static_cast<int>(1 + written));
  EXPECT_TRUE(areaAt(net)->written);
  // The log names exactly the saves made.
  const std::string log = logText();
  EXPECT_NE(log.find("KAVEL New #3 M Netmail"), std::string::npos) << log;
  size_t copies = 0;
  for (size_t at = log.find("Carbon-Copy #"); at != std::string::npos;
       at = log.find("Carbon-Copy #", at + 1))
    ++copies;
  EXPECT_EQ(copies, written - 1) << log;
}

}  // namespace
}  // namespace kavel::fault
