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
#include "msgbase/last_read.h"
#include "platform/platform.h"
#include "reader/reader_state.h"
#include "core/area_table.h"
#include "support/area_fixture.h"
#include "support/test_support.h"
#include "translate/translate.h"
#include "ui/status_box.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::testing {

// The area fixture with what reader tests add: default headers, numbered messages and lines,
// the reader put into an area.
class ReaderFixture : public AreaFixture {
 protected:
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

  using AreaFixture::writeMessage;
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

  // Runs f with these keys; they must all be used.
  template <class F>
  auto withKeys(std::string_view keys, F f) {
    scriptText(keys);
    auto result = f();
    EXPECT_EQ(scriptRemaining(), 0u) << "keys left over: " << keys;
    return result;
  }

  // Runs f with a key script that ends while f still waits for a key, so the screen can be
  // looked at as f shows it (its windows are still open then; the next test resets them).
  template <class F>
  void runUntilKeysRunOut(F f) {
    EXPECT_THROW(f(), ScriptExhausted);
  }
};

// The number shown in the header panel (row 2, columns 11-15), blanks removed.
inline std::string shownNumber() { return trimBlanks(textAt(11, 2, 5)); }
// A body row's text without trailing blanks.
inline std::string bodyRow(int row) { return trimRightChar(RowText(row)); }

}  // namespace kavel::testing
