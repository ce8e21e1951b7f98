// A JAM echo area on a read-only mount and on a full disk, under the commands that write into
// its base: a reply (the save and the reply link), Change Message, Kill, Delete and the
// last-read record. Where the base cannot take the change the "DOS ERROR" box names the error and the
// four files stay byte for byte as they were; a change that needs no room (a kill or delete, a
// record written over its old place) is made on a full disk, and the base still reads whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/change_message.h"
#include "compose/compose_commands.h"
#include "compose/maintenance_commands.h"
#include "core/area_table.h"
#include "core/config.h"
#include "fault_util.h"
#include "msgbase/jam/jam_base.h"
#include "msgbase/last_read.h"
#include "msgbase/message_base.h"
#include "msgbase/msg_list.h"
#include "msgbase/msgfile.h"
#include "platform/overrides.h"
#include "reader/reader_state.h"
#include "startup/area_sources.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::fault {
namespace {

constexpr size_t kPage = 4096;  // what a tmpfs hands out: a file grows by whole pages

jam::MessageHeader header(const char* from, const char* to, const char* subject) {
  jam::MessageHeader h;
  h.add(jam::kOAddress, "2:280/5");
  h.add(jam::kSenderName, from);
  h.add(jam::kReceiverName, to);
  h.add(jam::kSubject, subject);
  h.add(jam::kMsgId, std::string("2:280/5 ") + subject);
  h.dateWritten = 1798775009u;
  h.attribute = jam::kMsgTypeEcho;
  return h;
}

struct Command {
  const char* what;
  void (*run)(ReaderState& s);
  const char* keys;
  bool inPlace;  // needs no new room: done on a full disk
  std::vector<uint32_t> left;  // the messages then
};
const Command kCommands[] = {
    {"reply", replyCommand, "P<Enter>DHi Alice<Esc>S", false, {}},
    {"Change Message", changeMessageCommand, "<F6><CtrlBackspace>Changed<Enter><Enter>", false, {}},
    {"Kill", killCommand, "Y", true, {1, 3}},
    {"Delete X->Y", deleteCommand, "X<CtrlBackspace>1<Enter><CtrlBackspace>2<Enter>C", true, {3}},
};

class JamFault : public ::testing::Test {
 protected:
  std::unique_ptr<TmpfsMount> disk;
  ScratchDir elsewhere;  // the recovery file of a text that could not be saved
  fs::path dir;
  std::string base;
  AreaPos area;
  Snapshot before;

  void SetUp() override {
    TmpfsMount probe;
    if (!probe.mounted) GTEST_SKIP() << "these tests need a tmpfs: " << probe.reason;
  }
  void TearDown() override {
    testing::resetProgram();
    disk.reset();
  }

  // Three messages, the texts filling their file to the end of a page (a longer text needs a
  // new one), a page of last-read records with the sysop's at 1, the reader on message 2.
  void prepare() {
    disk = std::make_unique<TmpfsMount>("1m");
    ASSERT_TRUE(disk->mounted) << disk->reason;
    dir = disk->path / "msg";
    fs::create_directories(dir);
    base = (dir / "fidotest").string();
    ASSERT_TRUE(jam::createBase(base, 1, 1798775009u).ok());
    {
      jam::Writer w;
      ASSERT_TRUE(w.open(base).ok());
      ASSERT_TRUE(w.append(header("Alice Sender", "All", "First"), "First text\r").ok());
      ASSERT_TRUE(w.append(header("Alice Sender", "Fault Sysop", "Second"), "Second text\r").ok());
      std::string third = "Third text\r";
      third.resize(kPage - 11 - 12 - 1, 'x');  // after the 11 and 12 bytes of the others
      third += '\r';
      ASSERT_TRUE(w.append(header("Bob Other", "All", "Third"), third).ok());
      // The sysop's record and those of 255 other users: a page of records.
      const uint32_t crc = jam::crc32Lower("Fault Sysop");
      ASSERT_TRUE(w.writeLastRead({crc, crc, 1, 1}).ok());
      for (uint32_t user = 1; user < kPage / jam::kLastReadSize; ++user)
        ASSERT_TRUE(w.writeLastRead({user, user, 1, 1}).ok());
    }
    ASSERT_EQ(fs::file_size(base + ".jdt") % kPage, 0u);
    ASSERT_EQ(fs::file_size(base + ".jlr"), kPage);
    ASSERT_EQ(snapshot(dir).size(), 4u);
    resetSystem();
    platformOverrides.recoveryDir = elsewhere.path.string();
    area = addArea(dir.string(), "FIDO.TEST", kAreaEcho);
    ASSERT_TRUE(area);
    areaAt(area)->path = base;
    areaAt(area)->format = BaseFormat::jam;
    areaAt(area)->echoTag = "FIDO.TEST";
    messageBase(area).scan(area, true);
    ASSERT_EQ(msgListCount(), 3);
    readerState.currentArea = area;
    readerState.currentMsg = 2;
    ASSERT_EQ(messageBase(area).read(area, 2, readerState.shown), ReadResult::ok);
    readerState.lastShown = 2;
  }

  // Makes the fault; the snapshot is taken before a read-only mount refuses any change.
  void fault(bool fullDisk) {
    if (fullDisk) {
      ASSERT_TRUE(fillDisk(disk->path / "filler"));
    }
    before = snapshot(dir);
    if (!fullDisk) {
      ASSERT_TRUE(disk->makeReadOnly());
    }
  }

  // Every message of the base with its text, as the reader takes them.
  std::vector<uint32_t> readWhole() {
    jam::Base b;
    jam::Status s = b.open(base);
    EXPECT_TRUE(s.ok() && b.verify().ok()) << s.text();
    std::vector<uint32_t> numbers;
    EXPECT_TRUE(b.numbers(numbers).ok());
    for (uint32_t n : numbers) {
      jam::MessageHeader h;
      std::string text;
      EXPECT_TRUE(b.readHeader(n, h).ok() && b.readText(h, text).ok()) << n;
    }
    return numbers;
  }
};

struct Fault {
  const char* what;
  bool fullDisk;
  const char* errorText;
};
const Fault kFaults[] = {
    {"read-only mount", false, "File access denied"},
    {"full disk", true, "Disk write error"},
};

TEST_F(JamFault, CommandsShowTheDosErrorAndLeaveTheBaseAsItWas) {
  for (const Fault& f : kFaults) {
    for (const Command& c : kCommands) {
      SCOPED_TRACE(std::string(c.what) + " on a " + f.what);
      prepare();
      if (HasFatalFailure()) return;
      fault(f.fullDisk);
      resetUiState();
      scriptText(c.keys);
      if (f.fullDisk && c.inPlace) {
        c.run(readerState);
        EXPECT_EQ(screenDump().find("DOS ERROR"), std::string::npos) << screenDump();
        EXPECT_EQ(readWhole(), c.left);
        EXPECT_EQ(fs::file_size(base + ".jhr"), before["fidotest.jhr"].size());
        continue;
      }
      // The keys end while the box waits: it is on the screen, the write has failed.
      EXPECT_THROW(c.run(readerState), ScriptExhausted);
      const std::string screen = screenDump();
      EXPECT_NE(screen.find("DOS ERROR"), std::string::npos) << screen;
      EXPECT_NE(screen.find(f.errorText), std::string::npos) << screen;
      EXPECT_EQ(snapshot(dir), before);
      EXPECT_EQ(readWhole(), (std::vector<uint32_t>{1, 2, 3}));
      EXPECT_FALSE(areaAt(area)->written);
    }
  }
}

// The sysop's record is written over its old place, which a full disk allows; another user's
// record needs room in the .jlr, and so does the first record of a base without one. What was
// not written is kept for the quit to say, and the .jlr stays as it was.
TEST_F(JamFault, LastReadRecordThatCannotBeWrittenIsSaidAndChangesNothing) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.what);
    for (const char* user : {"Fault Sysop", "Another User"}) {
      SCOPED_TRACE(user);
      prepare();
      if (HasFatalFailure()) return;
      config.sysopName = user;
      fault(f.fullDisk);
      MarkRead(area, 3);
      const int rc = messageBase(area).writeLastRead(area);
      const bool fits = f.fullDisk && std::string(user) == "Fault Sysop";
      if (fits) {
        EXPECT_EQ(rc, 0);
        EXPECT_TRUE(unsavedLastReadLines().empty());
        jam::LastRead r;
        EXPECT_TRUE(jam::readLastRead(base, user, r).ok());
        EXPECT_EQ(r.lastReadMsg, 3u);
        continue;
      }
      EXPECT_EQ(fileErrorText(rc), f.errorText);
      EXPECT_EQ(snapshot(dir), before);
      ASSERT_EQ(unsavedLastReadLines().size(), 1u);
      EXPECT_EQ(unsavedLastReadLines()[0], "Last-read pointer of FIDO.TEST not saved in " + base +
                                               ".jlr: " + f.errorText);
    }
  }
  // A base without a .jlr on a full disk: none is left behind.
  prepare();
  ASSERT_TRUE(fs::remove(base + ".jlr"));
  fault(true);
  MarkRead(area, 3);
  EXPECT_EQ(messageBase(area).writeLastRead(area), kDosDiskWriteError);
  EXPECT_EQ(snapshot(dir), before);
}

}  // namespace
}  // namespace kavel::fault
