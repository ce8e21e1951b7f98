// Test support for the reader: a clean program state on the headless screen and message areas
// built in a temporary directory from headers and body lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "platform/text.h"
#include "msgbase/msg_list.h"
#include "msgbase/area_scan.h"
#include "platform/platform.h"
#include "reader/reader_state.h"
#include "core/area_table.h"
#include "support/test_support.h"
#include "translate/translate.h"
#include "ui/status_box.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::testing {

class ReaderFixture : public ::testing::Test {
 protected:
  std::unique_ptr<TempDir> tmp;
  std::filesystem::path root;

  // A fresh directory each time: a test may run SetUp and TearDown again between its cases.
  void SetUp() override {
    resetEverything();
    tmp = std::make_unique<TempDir>("kavel-reader");
    root = tmp->path;
  }
  void TearDown() override { tmp.reset(); }

  // A new area in the directory `name` under the temporary root; its configured number
  // defaults to its position. Gives the table position.
  AreaPos addTestArea(const std::string& name, AreaKind kind = kAreaNetmail, int number = -1,
                      const std::string& tag = "", bool makeDirectory = true) {
    std::filesystem::path dir = root / name;
    if (makeDirectory) std::filesystem::create_directories(dir);
    return appendArea(dir.string() + "/", kind, name, tag, number);
  }
  std::filesystem::path areaDir(AreaPos area) { return areaAt(area)->path; }

  static MsgHeader header(const std::string& subject) {
    MsgHeader h;
    h.fromName = "Alice Sender";
    h.toName = "Bob Receiver";
    h.subject = subject;
    h.dateText = std::string("05 Mar 01 09:07:03") + std::string(2, '\0');
    h.origAddr = NetAddress{2, 280, 5, 0};
    h.destAddr = NetAddress{2, 280, 6, 0};
    h.routeTo = h.destAddr;
    return h;
  }
  // The default header sent to `to` at net/node.
  static MsgHeader headerTo(const std::string& to, int16_t net, int16_t node) {
    MsgHeader h = header("Subject");
    h.toName = to;
    h.destAddr = NetAddress{2, net, node, 0};
    h.routeTo = h.destAddr;
    return h;
  }

  void writeRaw(AreaPos area, const std::string& fileName, const std::string& bytes) {
    writeBytes((areaDir(area) / fileName).string(), bytes);
  }

  void writeMessage(AreaPos area, uint16_t number, const MsgHeader& h,
                    const std::vector<std::string>& lines) {
    writeRaw(area, std::to_string(number) + ".msg", messageFileBytes(h, lines));
  }
  // With the default header for "Subject <number>" and the one line "Text of <number>".
  void writeMessage(AreaPos area, uint16_t number, const std::vector<std::string>& lines = {}) {
    writeMessage(area, number, header("Subject " + std::to_string(number)),
                 lines.empty() ? std::vector<std::string>{"Text of " + std::to_string(number)}
                               : lines);
  }
  void writeMessages(AreaPos area, const std::vector<uint16_t>& numbers) {
    for (uint16_t n : numbers) writeMessage(area, n);
  }
  void writeMessageRange(AreaPos area, int first, int last) {
    for (int n = first; n <= last; ++n) writeMessage(area, static_cast<uint16_t>(n));
  }
  void removeMessage(AreaPos area, uint16_t number) {
    std::filesystem::remove(areaDir(area) / (std::to_string(number) + ".msg"));
  }

  // The last-read file and the area's pointer in memory (a rescan of the area being read
  // saves the one in memory first).
  void setLastRead(AreaPos area, uint16_t value) {
    std::string word{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    writeRaw(area, "lastread", word);
    areaAt(area)->lastRead = value;
  }

  // The word in the last-read file; -1 when it is missing, 0 for fewer than 2 bytes.
  int lastReadFileValue(AreaPos area) {
    for (const auto& e : std::filesystem::directory_iterator(areaDir(area))) {
      if (equalsNoCase(e.path().filename().string(), "LASTREAD")) {
        std::string bytes = readBytes(e.path().string());
        if (bytes.size() < 2) return 0;
        return static_cast<uint8_t>(bytes[0]) | (static_cast<uint8_t>(bytes[1]) << 8);
      }
    }
    return -1;
  }

  void removeLastReadFile(AreaPos area) {
    for (const auto& e : std::filesystem::directory_iterator(areaDir(area)))
      if (equalsNoCase(e.path().filename().string(), "LASTREAD")) std::filesystem::remove(e.path());
  }

  // Numbered lines "Line 1", "Line 2", ...
  static std::vector<std::string> numberedLines(int count, int first = 1) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back("Line " + std::to_string(first + i));
    return lines;
  }

  // Makes `area` the one being read, as the loop's area entry does (scan with list).
  void enter(AreaPos area, uint16_t current) {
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
};

// The number shown in the header panel (row 2, columns 11-15), blanks removed.
inline std::string shownNumber() { return trimBlanks(TextAt(11, 2, 5)); }
// A body row's text without trailing blanks.
inline std::string bodyRow(int row) { return trimRightChar(RowText(row)); }

}  // namespace kavel::testing
