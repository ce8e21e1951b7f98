// Test helpers for the start-up folder: a scratch directory, files in it, the current
// directory and environment variables changed for one test only, a clean start-up state.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "core/config.h"
#include "platform/platform.h"
#include "startup/startup_state.h"
#include "startup/activity_log.h"
#include "startup/areas.h"
#include "startup/config_reader.h"
#include "platform/console.h"
#include "startup/macros.h"
#include "translate/translate.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

namespace kavel::testing {

struct TempDir {
  std::string path;  // ends in '/'
  TempDir() {
    char tmpl[] = "/tmp/kavel-startup-XXXXXX";
    char* p = ::mkdtemp(tmpl);
    if (!p) throw std::runtime_error("mkdtemp failed");
    path = std::string(p) + "/";
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string operator/(std::string_view name) const { return path + std::string(name); }
};

inline void writeFile(const std::string& path, std::string_view data) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
}

inline std::optional<std::string> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void makeDir(const std::string& path) { std::filesystem::create_directories(path); }

struct ScopedCwd {
  std::string old;
  explicit ScopedCwd(const std::string& dir) {
    old = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
  }
  ~ScopedCwd() { std::filesystem::current_path(old); }
};

struct ScopedEnv {
  std::string name;
  std::optional<std::string> old;
  ScopedEnv(std::string n, const char* value) : name(std::move(n)) {
    if (const char* o = ::getenv(name.c_str())) old = o;
    if (value) {
      ::setenv(name.c_str(), value, 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  ~ScopedEnv() {
    if (old) {
      ::setenv(name.c_str(), old->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
};

// Everything the configuration readers touch, back to start-up values; console lines captured.
inline void resetStartupForTest(std::string* console) {
  resetStartupState();
  setConsoleCapture(console);
}

// Feeds configuration lines through the line reader and the keyword table.
inline void applyLines(std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) {
    ConfigLine cl;
    if (splitConfigLine(l, cl)) applyKeyword(cl.keyword, cl.value);
  }
}

}  // namespace kavel::testing
