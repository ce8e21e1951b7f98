#include "reader/reader_state.h"
#include "output/store.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "msgbase/activity_log.h"
#include "msgbase/msgfile.h"
#include "output/output_testing.h"
#include "reader/translation_commands.h"

namespace kavel::testing {
namespace {

using namespace std::literals;

class StoreTest : public OutputFixture {
 protected:
  AreaPos echo_, net_, local_, store_;
  void SetUp() override {
    OutputFixture::SetUp();
    echo_ = addTestArea("Fido Chat", kAreaEcho, -1, "FIDOCHAT");
    net_ = addTestArea("Netmail", kAreaNetmail);
    local_ = addTestArea("Local Area", kAreaLocal);
    store_ = addTestArea("Store", kAreaLocal);
    areaAt(store_)->name = std::string(kStoreAreaName);
    config.storeArea = store_;
    config.logFile = (root / "kavel.log").string();
    ASSERT_TRUE(OpenLog());
  }
  void TearDown() override {
    closeLog();
    OutputFixture::TearDown();
  }
  std::string storeFile(uint16_t n) {
    return readBytes(areaDir(store_) / (std::to_string(n) + ".msg"));
  }
  std::string log() {
    closeLog();
    return readBytes(root / "kavel.log");
  }
  // Reads message n of area as the reader shows it.
  void show(AreaPos area, uint16_t n) {
    enter(area, n);
    ASSERT_EQ(readMessage(area, n, readerState.shown), ReadResult::ok);
  }
  static std::string stored(const MsgHeader& h) { return std::string(storedHeaderBytes(storeHeader(h))); }
};

TEST_F(StoreTest, ShortEchoMessageWithItsOriginalAreaLine) {
  // Soft breaks, a lone 0x8D inside a word and a NUL inside: the stored body is byte for byte
  // what the file holds, not the reader's re-wrapped lines.
  const std::string body = "\x01MSGID: 2:280/5 1\rHello soft \x8D\nline, na\x8Dive\r\0inside\r * Origin: X (2:280/5)\r\0"s;
  writeRaw(echo_, "4.msg", messageFileBytes(header("Stored one"), body));
  show(echo_, 4);
  storeCommand(readerState);
  EXPECT_EQ(storeFile(1), stored(readerState.shown.header) + " * Original Area : (ECHO) FIDOCHAT\r\n" + body);
  EXPECT_EQ(textAt(3, 6, 19), "Storing message # 1");
  const AreaRecord* s = areaAt(store_);
  EXPECT_TRUE(s->written);  // the exit code's bit for local areas
  EXPECT_EQ(s->highest, 1);
  EXPECT_EQ(s->total, 1);
  EXPECT_FALSE(areaAt(echo_)->written);
  std::string l = log();
  EXPECT_NE(l.find("KAVEL Storing"), std::string::npos) << l;
  EXPECT_NE(l.find("E FIDOCHAT"), std::string::npos) << l;  // the area it came from
}

// The store area keeps what the file holds whatever set its CHARSET file names: the stored
// body is the original's bytes with the CHRS line that names them, never re-encoded.
TEST_F(StoreTest, StoredInItsOwnSetWithItsCharsetLine) {
  writeBytes(areaDir(store_) / "CHARSET", "LATIN-1\r\n");
  const std::string body = "\x01" "CHRS: KOI8-R 2\r\xf0\xd2\xc9\xd7\xc5\xd4\r\0"s;
  writeRaw(echo_, "5.msg", messageFileBytes(header("Cyrillic"), body));
  show(echo_, 5);
  storeCommand(readerState);
  EXPECT_EQ(storeFile(1), stored(readerState.shown.header) + " * Original Area : (ECHO) FIDOCHAT\r\n" + body);
}

TEST_F(StoreTest, LongMessageStoredWholeWithItsNul) {
  std::string body;
  for (int i = 1; i <= 400; ++i) body += "Line " + std::to_string(i) + " of a long message\r\n";
  writeRaw(net_, "9.msg", messageFileBytes(header("Long"), body));  // no closing NUL
  show(net_, 9);
  ASSERT_EQ(lastLine(readerState.shown.text), kLoadLineLimit);  // the reader holds 297 lines of it
  storeCommand(readerState);
  std::string f = storeFile(1);
  EXPECT_EQ(f, stored(readerState.shown.header) + " * Original Area : (MATRIX) Netmail\r\n" + body + '\0');
  EXPECT_NE(f.find("Line 400 of a long message\r\n"), std::string::npos);
}

TEST_F(StoreTest, LocalAreaNamedWhenItHasNoTag) {
  writeMessage(local_, 3, header("Local"), {"Local text"});
  show(local_, 3);
  storeCommand(readerState);
  EXPECT_EQ(storeFile(1), stored(readerState.shown.header) + " * Original Area : (LOCAL) Local Area\r\nLocal text\r\0"s);
}

// What the screen shows of a message whose file went away or is damaged is no message: the
// store says so and stores nothing.
TEST_F(StoreTest, AMessageWhoseFileCannotBeReadIsNotStored) {
  struct Case {
    const char* what;
    std::string bytes;  // empty: the file is removed
    const char* shown;
  } cases[] = {
      {"removed since it was shown", "", "DOS ERROR|File not found"},
      {"shorter than a header", std::string(100, 'h'), "DOS ERROR|Disk read error"},
  };
  for (const Case& c : cases) {
    writeMessage(local_, 3, header("Gone"), {"Shown text"});
    show(local_, 3);
    if (c.bytes.empty()) {
      removeMessage(local_, 3);
    } else {
      writeRaw(local_, "3.msg", c.bytes);
    }
    scriptText("<Enter>");
    storeCommand(readerState);
    EXPECT_EQ(dialogLines(), c.shown) << c.what;
    EXPECT_EQ(areaAt(store_)->total, 0) << c.what;
    EXPECT_FALSE(areaAt(store_)->written) << c.what;
    EXPECT_EQ(scriptRemaining(), 0u) << c.what;
  }
}

TEST_F(StoreTest, MarkedOrUnmarkedBatches) {
  writeMessageRange(echo_, 1, 5);
  show(echo_, 2);
  for (uint16_t n : {1, 3, 5}) {
    msgList.entries[static_cast<size_t>(msgListIndexOf(n))].markedFlag = true;
    ++areaAt(echo_)->marked;
  }
  removeMessage(echo_, 5);  // marked but gone: named after the batch
  scriptText("M<Enter>");
  storeCommand(readerState);
  EXPECT_EQ(dialogLines(), "- Store Message -|Could not read message #5");
  EXPECT_NE(storeFile(1).find("Text of 1\r"), std::string::npos);
  EXPECT_NE(storeFile(2).find("Text of 3\r"), std::string::npos);
  EXPECT_EQ(readerState.currentMsg, 2);
  EXPECT_TRUE(readerState.reloadMsg);
  EXPECT_EQ(readerState.lastShown, 0);
  scriptText("U");
  storeCommand(readerState);
  EXPECT_NE(storeFile(3).find("Text of 2\r"), std::string::npos);
  EXPECT_NE(storeFile(4).find("Text of 4\r"), std::string::npos);
  ASSERT_EQ(readMessage(echo_, 2, readerState.shown), ReadResult::ok);
  scriptText("C");
  storeCommand(readerState);
  EXPECT_NE(storeFile(5).find("Text of 2\r"), std::string::npos);
  for (const char* keys : {"A", "<Esc>"}) {
    scriptText(keys);
    storeCommand(readerState);
  }
  EXPECT_EQ(areaAt(store_)->total, 5);
  EXPECT_EQ(scriptRemaining(), 0u);
}

TEST_F(StoreTest, NothingWithoutStoreAreaInTheStoreAreaOrWithoutMessage) {
  writeMessage(echo_, 1);
  writeMessage(store_, 1);
  show(store_, 1);
  storeCommand(readerState);  // the store area itself
  show(echo_, 1);
  readerState.currentMsg = 0;
  storeCommand(readerState);
  readerState.currentMsg = 1;
  config.storeArea = kNoArea;
  storeCommand(readerState);
  EXPECT_EQ(areaAt(store_)->highest, 1);
  EXPECT_FALSE(areaAt(store_)->written);
  EXPECT_NE(textAt(2, 6, 13), "Store Message");
}

TEST_F(StoreTest, AFailedStoreIsShownAndEndsTheBatch) {
  writeMessageRange(echo_, 1, 3);
  struct Case {
    const char* what;
    bool readOnly;  // else the store area's directory is missing
    const char* shown;
  } cases[] = {
      {"missing directory", false, "DOS ERROR|Path not found"},
      {"read-only directory", true, "DOS ERROR|File access denied"},
  };
  for (const Case& c : cases) {
    if (c.readOnly && ::geteuid() == 0) continue;  // root writes through permissions
    show(echo_, 1);
    for (uint16_t n : {1, 2, 3}) {
      msgList.entries[static_cast<size_t>(msgListIndexOf(n))].markedFlag = true;
      ++areaAt(echo_)->marked;
    }
    const std::string dir = areaDir(store_).string();
    if (c.readOnly) {
      ::chmod(dir.c_str(), 0555);
    } else {
      std::filesystem::remove_all(dir);
    }
    scriptText("M<Enter>");  // the one error box answered; a second one would find no key
    storeCommand(readerState);
    EXPECT_EQ(dialogLines(), c.shown) << c.what;
    EXPECT_EQ(scriptRemaining(), 0u) << c.what;
    EXPECT_FALSE(areaAt(store_)->written) << c.what;
    if (c.readOnly) {
      ::chmod(dir.c_str(), 0755);
      EXPECT_EQ(dirNames(dir), std::set<std::string>{});
    }
    makeDir(dir);
  }
}

// With two translations and messages that name the other one, a batch asks once.
TEST_F(StoreTest, TheTranslationQuestionOnceForABatch) {
  Translation ibm = identityTranslation(), latin = identityTranslation();
  ibm.name = "IBMPC";
  latin.name = "LATIN-1";
  installTranslations({ibm, latin});
  ASSERT_EQ(switchTranslation(0), 0);
  config.readCharset = true;
  resetTranslationCommands();
  for (uint16_t n : {1, 2, 3}) writeMessage(echo_, n, header("Latin"), {"\x01" "CHARSET: LATIN-1", "Text"});
  enter(echo_, 1);
  for (uint16_t n : {1, 2, 3}) {
    msgList.entries[static_cast<size_t>(msgListIndexOf(n))].markedFlag = true;
    ++areaAt(echo_)->marked;
  }
  scriptText("M<Esc>");  // marked; the question once, answered by keeping IBMPC
  storeCommand(readerState);
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(areaAt(store_)->total, 3);
}

}  // namespace
}  // namespace kavel::testing
