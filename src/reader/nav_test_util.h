// Test scaffolding for navigation, area selection and marking: a clean state, fixture areas in
// a temporary directory, message files with chosen header fields, and the headless screen.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/config.h"
#include "core/header.h"
#include "msgbase/area_scan.h"
#include "platform/platform.h"
#include "reader/reader_state.h"
#include "startup/areas.h"
#include "translate/translate.h"
#include "ui/dialogs.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::testing {

// The header fields a test cares about; the rest of the 190 bytes stay 0.
struct TestMsg {
  std::string from = "Some One";
  std::string to = "All";
  std::string subject = "Subject";
  std::string date = "05 Mar 01 09:07:03";
  int16_t destNet = 0, destNode = 0;
  uint16_t attr = 0;
  uint16_t replyTo = 0;
  uint16_t nextReply = 0;
};

inline std::string testMessageBytes(const TestMsg& m) {
  StoredMsgHeader s;
  setStoredText(s, kOffFromUserName, 36, m.from);
  setStoredText(s, kOffToUserName, 36, m.to);
  setStoredText(s, kOffSubject, 72, m.subject);
  setStoredText(s, kOffDateTime, 20, m.date);
  setStoredWord(s, kOffDestNet, static_cast<uint16_t>(m.destNet));
  setStoredWord(s, kOffDestNode, static_cast<uint16_t>(m.destNode));
  setStoredWord(s, kOffAttribute, m.attr);
  setStoredWord(s, kOffReplyTo, m.replyTo);
  setStoredWord(s, kOffNextReply, m.nextReply);
  return std::string(storedHeaderBytes(s)) + std::string("Text\r\0", 6);
}

class NavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetCoreState();
    resetAreaState();
    resetMsgbaseState();
    resetTranslateState();
    resetUiState();
    resetReaderState();
    char tmpl[] = "/tmp/kavel-nav-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    config.sysopName = "Joe Sysop";
    config.systemName = "Test System";
    config.mainAddress = NetAddress{2, 280, 1, 0};
    addOwnAddress(config.mainAddress);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // A new area directory under the temporary root; its configured number defaults to its
  // position. Gives the table position.
  uint16_t addArea(const std::string& name, AreaKind kind = kAreaNetmail, int number = -1,
                   const std::string& tag = "", bool makeDirectory = true) {
    std::string dir = root_ + "/a" + std::to_string(areaTable.areas.size() + 1) + "/";
    if (makeDirectory) ::mkdir(dir.c_str(), 0755);
    AreaRecord r;
    r.path = dir;
    r.kind = kind;
    r.name = name;
    r.echoTag = tag;
    r.number = static_cast<uint16_t>(number < 0 ? areaTable.areas.size() + 1 : number);
    areaTable.areas.push_back(r);
    return areaCount();
  }

  void putMessage(uint16_t area, uint16_t number, const TestMsg& m = TestMsg{}) {
    writeFile(areaAt(area)->path + std::to_string(number) + ".msg", testMessageBytes(m));
  }
  void putMessages(uint16_t area, std::initializer_list<int> numbers) {
    for (int n : numbers) putMessage(area, static_cast<uint16_t>(n));
  }
  void putMessageRange(uint16_t area, int first, int last) {
    for (int n = first; n <= last; ++n) putMessage(area, static_cast<uint16_t>(n));
  }
  void removeMessage(uint16_t area, uint16_t number) {
    ::unlink((areaAt(area)->path + std::to_string(number) + ".msg").c_str());
  }
  void setLastRead(uint16_t area, uint16_t n) {
    std::string b{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
    writeFile(areaAt(area)->path + "lastread", b);
    areaAt(area)->lastRead = n;  // a rescan of the area being read saves this first
  }
  static void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // Makes `area` the one being read, as the loop's area entry does (scan with list).
  void enter(uint16_t area, uint16_t current) {
    ScanArea(area, true);
    CloseStatusBox();
    readerState.currentArea = area;
    readerState.currentMsg = current;
    readerState.enterArea = false;
    readerState.reloadMsg = false;
    readerState.pendingKey = 0;
  }

  std::vector<uint16_t> markedNumbers() {
    std::vector<uint16_t> v;
    for (size_t i = 1; i < msgList.entries.size(); ++i)
      if (msgList.entries[i].markedFlag) v.push_back(msgList.entries[i].number);
    return v;
  }

  // Runs f with a key script that ends while f still waits for a key, so the screen can be
  // looked at as f shows it (its windows are still open then; the next test resets them).
  template <class F>
  void runUntilKeysRunOut(F f) {
    EXPECT_THROW(f(), ScriptExhausted);
  }

  std::string root_;
};

}  // namespace kavel::testing
