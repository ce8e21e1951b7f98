// What every test of KAVEL builds on: a scratch directory, byte-exact file I/O, the bytes of
// a message file, the current directory and environment changed for one test only, and one
// reset of the whole program (every subsystem's state and every installed hook).
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/area_pos.h"
#include "core/header.h"
#include "reader/reader_state.h"

namespace kavel {
// The reader's state the tests drive and look at (the program's own is runKavel's); back to
// start-up values with resetProgram.
extern ReaderState readerState;
}  // namespace kavel

namespace kavel {

// Tests name positions by the numbers they expect; the program itself never compares them so.
inline bool operator==(AreaPos a, int n) { return a.value == n; }
inline std::ostream& operator<<(std::ostream& os, AreaPos a) { return os << "area " << a.value; }

}  // namespace kavel

namespace kavel::testing {

// A directory of its own under the system's temporary directory, removed with everything in it
// (read-only subdirectories included) when the test ends. `path` ends in '/'.
struct TempDir {
  std::string path;
  explicit TempDir(std::string_view prefix = "kavel-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(std::string_view name) const { return path + std::string(name); }
  // The path without its trailing '/'.
  std::string dir() const { return path.substr(0, path.size() - 1); }
};

// The whole file; empty when it cannot be read (readFile tells the two apart).
std::string readBytes(const std::filesystem::path& path);
std::optional<std::string> readFile(const std::filesystem::path& path);
// Replaces the file with exactly these bytes, creating missing parent directories.
// False when it could not be written.
bool writeBytes(const std::filesystem::path& path, std::string_view bytes);

// Whether Debian's crashmail is on the PATH (tests with it skip without it).
bool crashmailInstalled();
// The crashmail.prefs lines naming a test system's working places under root: log, dupe file,
// inbound, outbound, temporary and packet directories, statistics.
std::string crashmailWorkingPlaces(const std::string& root);
void makeDir(const std::filesystem::path& path);
// The names in a directory (not "." or "..").
std::set<std::string> dirNames(const std::filesystem::path& dir);

// A message file: the 190-byte stored header of h, then the body bytes as they are.
std::string messageFileBytes(const MsgHeader& h, std::string_view body);
// The same with each line ended by CR and the closing NUL.
std::string messageFileBytes(const MsgHeader& h, const std::vector<std::string>& lines);
// A header with these names and subject (addresses, date and words 0), then body.
std::string messageBytes(std::string_view from, std::string_view to, std::string_view subject,
                         std::string_view body, uint16_t attributes = 0);

struct ScopedCwd {
  std::string old;
  explicit ScopedCwd(const std::string& dir);
  ~ScopedCwd();
};

struct ScopedEnv {
  std::string name;
  std::optional<std::string> old;
  ScopedEnv(std::string name, const char* value);  // nullptr unsets it
  ~ScopedEnv();
};

// Every subsystem back to its start-up state and every hook removed, as a fresh process has it;
// console lines go to `console` when given (else to standard output).
void resetProgram(std::string* console = nullptr);
// resetProgram, the headless screen at the given size, and a configured sysop "Joe Sysop" of
// "Test System" at 2:280/1.
void resetEverything(int rows = 25, int maxRows = 25);

// An area in `dir` (which must exist or be made by the caller) appended to the area table,
// numbered by its position unless number is given. Gives its position.
AreaPos appendArea(const std::string& dir, AreaKind kind, const std::string& name,
                   const std::string& tag = "", int number = -1);

}  // namespace kavel::testing
