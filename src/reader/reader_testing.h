// Test support for the reader: a clean program state on the headless screen and message areas
// built in a temporary directory from headers and body lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "core/text.h"
#include "msgbase/area_scan.h"
#include "platform/platform.h"
#include "reader/reader_state.h"
#include "startup/areas.h"
#include "translate/translate.h"
#include "ui/dialogs.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::testing {

inline void resetEverything(int rows = 25, int maxRows = 25) {
  resetPlatformState();
  resetTranslateState();
  resetCoreState();
  resetUiState();
  resetAreaState();
  resetMsgbaseState();
  resetReaderState();
  HeadlessStart(rows, maxRows, true);
  config.sysopName = "Sysop Name";
  config.systemName = "Test System";
  config.mainAddress = NetAddress{2, 280, 1, 0};
  addOwnAddress(config.mainAddress);
}

class ReaderFixture : public ::testing::Test {
 protected:
  std::filesystem::path root;

  void SetUp() override {
    resetEverything();
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "kavel-reader-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  // Adds an area directory under the temporary root; the first netmail area becomes the one
  // the loop starts in.
  uint16_t addTestArea(const std::string& name, AreaKind kind) {
    std::filesystem::path dir = root / name;
    std::filesystem::create_directories(dir);
    uint16_t pos = addArea(dir.string(), name, kind);
    if (kind == kAreaNetmail && config.netmailArea == 0) config.netmailArea = pos;
    return pos;
  }
  std::filesystem::path areaDir(uint16_t area) { return areaAt(area)->path; }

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

  // The file bytes of a message: stored header, lines ended by CR, closing NUL.
  static std::string messageBytes(const MsgHeader& h, const std::vector<std::string>& lines) {
    StoredMsgHeader s = storeHeader(h);
    std::string bytes(storedHeaderBytes(s));
    for (const std::string& l : lines) bytes += l + "\r";
    bytes += '\0';
    return bytes;
  }

  void writeRaw(uint16_t area, const std::string& fileName, const std::string& bytes) {
    std::ofstream out(areaDir(area) / fileName, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  void writeMessage(uint16_t area, uint16_t number, const MsgHeader& h,
                    const std::vector<std::string>& lines) {
    writeRaw(area, std::to_string(number) + ".msg", messageBytes(h, lines));
  }
  void writeMessage(uint16_t area, uint16_t number, const std::vector<std::string>& lines = {}) {
    writeMessage(area, number, header("Subject " + std::to_string(number)),
                 lines.empty() ? std::vector<std::string>{"Text of " + std::to_string(number)}
                               : lines);
  }

  void writeLastReadFile(uint16_t area, uint16_t value) {
    std::string bytes;
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
    writeRaw(area, "lastread", bytes);
  }

  // The word in the last-read file; -1 when it is missing, 0 for fewer than 2 bytes.
  int lastReadFileValue(uint16_t area) {
    for (const auto& e : std::filesystem::directory_iterator(areaDir(area))) {
      if (equalsNoCase(e.path().filename().string(), "LASTREAD")) {
        std::string bytes;
        readWholeFile(e.path().string(), bytes);
        if (bytes.size() < 2) return 0;
        return static_cast<uint8_t>(bytes[0]) | (static_cast<uint8_t>(bytes[1]) << 8);
      }
    }
    return -1;
  }

  void removeLastReadFile(uint16_t area) {
    for (const auto& e : std::filesystem::directory_iterator(areaDir(area)))
      if (equalsNoCase(e.path().filename().string(), "LASTREAD")) std::filesystem::remove(e.path());
  }

  // Numbered lines "Line 1", "Line 2", ...
  static std::vector<std::string> numberedLines(int count, int first = 1) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back("Line " + std::to_string(first + i));
    return lines;
  }
};

// The number shown in the header panel (row 2, columns 11-15), blanks removed.
inline std::string shownNumber() { return trimBlanks(TextAt(11, 2, 5)); }
// A body row's text without trailing blanks.
inline std::string bodyRow(int row) { return trimRightChar(RowText(row)); }

}  // namespace kavel::testing
