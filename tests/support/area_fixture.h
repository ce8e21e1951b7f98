// The fixture of every test that needs message areas: the program reset with a configured
// sysop (see resetEverything), a scratch directory of its own for each SetUp, areas appended
// to the area table there, and their message and last-read files written byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/area_table.h"
#include "core/header.h"
#include "msgbase/activity_log.h"
#include "msgbase/last_read.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace kavel::testing {

class AreaFixture : public ::testing::Test {
 protected:
  std::unique_ptr<TempDir> tmp;
  std::filesystem::path root;  // the scratch directory, with its trailing '/'

  // A fresh directory each time: a test may run SetUp and TearDown again between its cases.
  void SetUp() override {
    resetEverything();
    tmp = std::make_unique<TempDir>("kavel-areas");
    root = tmp->path;
  }
  void TearDown() override {
    closeLog();
    tmp.reset();
  }

  // A new area in the directory `name` under the scratch root; its configured number
  // defaults to its position. Gives the table position.
  AreaPos addTestArea(const std::string& name, AreaKind kind = kAreaNetmail, int number = -1,
                      const std::string& tag = "", bool makeDirectory = true) {
    std::filesystem::path dir = root / name;
    if (makeDirectory) std::filesystem::create_directories(dir);
    return appendArea(dir.string() + "/", kind, name, tag, number);
  }
  std::filesystem::path areaDir(AreaPos area) { return areaAt(area)->path; }

  void writeRaw(AreaPos area, const std::string& fileName, std::string_view bytes) {
    writeBytes((areaDir(area) / fileName).string(), bytes);
  }
  void writeMessage(AreaPos area, uint16_t number, const MsgHeader& h,
                    const std::vector<std::string>& lines) {
    writeRaw(area, std::to_string(number) + ".msg", messageFileBytes(h, lines));
  }

  // The last-read file and the area's pointer in memory (a rescan of the area being read
  // saves the one in memory first).
  void setLastRead(AreaPos area, uint16_t value) {
    writeRaw(area, "lastread", lastReadBytes(value));
    areaAt(area)->lastRead = value;
  }
  // The word in the last-read file, whatever the case of its name; -1 when it is missing, 0
  // for fewer than 2 bytes.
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
};

}  // namespace kavel::testing
