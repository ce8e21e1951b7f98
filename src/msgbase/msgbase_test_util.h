// Test scaffolding shared by the message-base tests: a clean state, a temporary directory
// with areas in it, and small file helpers.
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
#include "msgbase/area_scan.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"
#include "startup/startup_state.h"
#include "startup/activity_log.h"
#include "startup/areas.h"
#include "translate/translate.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::testing {

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string fixture(const std::string& name) {
  return readBytes(std::string(KAVEL_SOURCE_DIR) + "/tests/fixtures/msgbase/" + name);
}

// Names in a directory (without "." and "..").
inline std::set<std::string> dirNames(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.insert(n);
    }
    ::closedir(d);
  }
  return names;
}

// A 190-byte header with the given names and subject (addresses and words 0), then body.
inline std::string messageBytes(std::string_view from, std::string_view to, std::string_view subj,
                                std::string_view body, uint16_t attr = 0) {
  StoredMsgHeader s;
  setStoredText(s, kOffFromUserName, 36, from);
  setStoredText(s, kOffToUserName, 36, to);
  setStoredText(s, kOffSubject, 72, subj);
  setStoredWord(s, kOffAttribute, attr);
  return std::string(storedHeaderBytes(s)) + std::string(body);
}

class MsgbaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetStartupState();
    resetMsgbaseState();
    setTrailerLineHook(nullptr);
    setTranslationCheckHook(nullptr);
    setSwitchTranslationHook(nullptr);
    char tmpl[] = "/tmp/kavel-msgbase-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    config.sysopName = "Joe Sysop";
    config.systemName = "Test System";
    config.mainAddress = NetAddress{2, 280, 1, 0};
    addOwnAddress(config.mainAddress);
  }
  void TearDown() override {
    CloseLog();
    std::error_code ec;
    // Directories a test made read-only must be writable again to be removed.
    for (const auto& e : std::filesystem::directory_iterator(root_, ec)) {
      if (e.is_directory(ec)) std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, ec);
    }
    std::filesystem::remove_all(root_, ec);
  }

  // A new area directory under the temporary root; gives its table position.
  uint16_t addTestArea(const std::string& dirName, AreaKind kind, const std::string& name = "") {
    std::string dir = root_ + "/" + dirName;
    ::mkdir(dir.c_str(), 0755);
    return addAreaAt(dir + "/", kind, name.empty() ? dirName : name);
  }
  uint16_t addAreaAt(const std::string& path, AreaKind kind, const std::string& name) {
    AreaRecord r;
    r.path = path;
    r.kind = kind;
    r.name = name;
    r.number = static_cast<uint16_t>(areaTable.areas.size() + 1);
    if (kind == kAreaEcho) r.echoTag = name;
    areaTable.areas.push_back(r);
    return areaCount();
  }
  std::string dirOf(uint16_t area) { return areaAt(area)->path; }
  void put(uint16_t area, const std::string& name, std::string_view bytes) {
    writeBytes(dirOf(area) + name, bytes);
  }
  void putMessages(uint16_t area, std::initializer_list<int> numbers) {
    for (int n : numbers) {
      put(area, std::to_string(n) + ".msg", messageBytes("From", "To", "Subject", std::string_view("Text\r\0", 6)));
    }
  }
  std::vector<uint16_t> listNumbers() {
    std::vector<uint16_t> v;
    for (size_t i = 1; i < msgList.entries.size(); ++i) v.push_back(msgList.entries[i].number);
    return v;
  }

  std::string root_;
};

}  // namespace kavel::testing
