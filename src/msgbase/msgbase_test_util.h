// Test scaffolding shared by the message-base tests: the area fixture, and the files of
// tests/fixtures/msgbase.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "msgbase/msg_list.h"
#include "msgbase/area_settings.h"
#include "msgbase/area_scan.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"
#include "support/area_fixture.h"
#include "support/test_support.h"
#include "msgbase/activity_log.h"
#include "core/area_table.h"
#include "translate/translate.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::testing {

inline std::string fixture(const std::string& name) {
  return readBytes(std::string(KAVEL_SOURCE_DIR) + "/tests/fixtures/msgbase/" + name);
}

// The area fixture as the message-base tests name its parts.
class MsgbaseTest : public AreaFixture {
 protected:
  void SetUp() override {
    AreaFixture::SetUp();
    root_ = tmp->dir();
  }

  // A new area directory under the scratch root, named `name` (else after its directory); an
  // echo area's tag is its name. Gives its table position.
  AreaPos addTestArea(const std::string& dirName, AreaKind kind, const std::string& name = "") {
    std::string dir = root_ + "/" + dirName;
    ::mkdir(dir.c_str(), 0755);
    return addAreaAt(dir + "/", kind, name.empty() ? dirName : name);
  }
  AreaPos addAreaAt(const std::string& path, AreaKind kind, const std::string& name) {
    return appendArea(path, kind, name, kind == kAreaEcho ? name : "");
  }
  std::string dirOf(AreaPos area) { return areaAt(area)->path; }
  void put(AreaPos area, const std::string& name, std::string_view bytes) {
    writeRaw(area, name, bytes);
  }
  void putMessages(AreaPos area, std::initializer_list<int> numbers) {
    for (int n : numbers) {
      put(area, std::to_string(n) + ".msg", messageBytes("From", "To", "Subject", std::string_view("Text\r\0", 6)));
    }
  }
  std::vector<uint16_t> listNumbers() {
    std::vector<uint16_t> v;
    for (size_t i = 1; i < msgList.entries.size(); ++i) v.push_back(msgList.entries[i].number);
    return v;
  }

  std::string root_;  // the scratch directory, without its trailing '/'
};

}  // namespace kavel::testing
