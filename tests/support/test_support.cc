#include "support/test_support.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "app/wiring.h"
#include "core/area_table.h"
#include "core/config.h"
#include "platform/overrides.h"
#include "ui/headless.h"

namespace kavel {
ReaderState readerState;
}  // namespace kavel

namespace kavel::testing {

namespace fs = std::filesystem;

TempDir::TempDir(std::string_view prefix) {
  std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = tmpl + "/";
}

TempDir::~TempDir() {
  std::error_code ec;
  // Directories a test made read-only must be writable again to be removed.
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, ec);
  }
  fs::permissions(path, fs::perms::owner_all, ec);
  fs::remove_all(path, ec);
}

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readBytes(const fs::path& path) { return readFile(path).value_or(std::string()); }

bool writeBytes(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  return out.good();
}

bool crashmailInstalled() { return std::system("command -v crashmail >/dev/null 2>&1") == 0; }

std::string crashmailWorkingPlaces(const std::string& root) {
  return "LOGFILE \"" + root + "/crashmail.log\"\nLOGLEVEL 3\n"
         "DUPEFILE \"" + root + "/dupes\" 200\nDUPEMODE IGNORE\n"
         "INBOUND \"" + root + "/inbound\"\nOUTBOUND \"" + root + "/outbound\"\n"
         "TEMPDIR \"" + root + "/temp\"\nCREATEPKTDIR \"" + root + "/temp\"\n"
         "PACKETDIR \"" + root + "/packets\"\nSTATSFILE \"" + root + "/stats\"\n";
}

void makeDir(const fs::path& path) { fs::create_directories(path); }

std::set<std::string> dirNames(const fs::path& dir) {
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

std::string messageFileBytes(const MsgHeader& h, std::string_view body) {
  StoredMsgHeader s = storeHeader(h);
  return std::string(storedHeaderBytes(s)) + std::string(body);
}

std::string messageFileBytes(const MsgHeader& h, const std::vector<std::string>& lines) {
  std::string body;
  for (const std::string& l : lines) body += l + "\r";
  body += '\0';
  return messageFileBytes(h, body);
}

std::string messageBytes(std::string_view from, std::string_view to, std::string_view subject,
                         std::string_view body, uint16_t attributes) {
  StoredMsgHeader s;
  setStoredText(s, kOffFromUserName, 36, from);
  setStoredText(s, kOffToUserName, 36, to);
  setStoredText(s, kOffSubject, 72, subject);
  setStoredWord(s, kOffAttribute, attributes);
  return std::string(storedHeaderBytes(s)) + std::string(body);
}

ScopedCwd::ScopedCwd(const std::string& dir) {
  old = fs::current_path().string();
  fs::current_path(dir);
}
ScopedCwd::~ScopedCwd() {
  std::error_code ec;
  fs::current_path(old, ec);
}

ScopedEnv::ScopedEnv(std::string n, const char* value) : name(std::move(n)) {
  if (const char* o = ::getenv(name.c_str())) old = o;
  if (value) {
    ::setenv(name.c_str(), value, 1);
  } else {
    ::unsetenv(name.c_str());
  }
}
ScopedEnv::~ScopedEnv() {
  if (old) {
    ::setenv(name.c_str(), old->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

void resetProgram(std::string* console) {
  readerState = ReaderState{};
  resetAllState();
  removeAllHooks();
  platformOverrides.consoleCapture = console;
}

void resetEverything(int rows, int maxRows) {
  resetProgram();
  headlessStart(rows, maxRows, true);
  config.sysopName = "Joe Sysop";
  config.systemName = "Test System";
  config.mainAddress = NetAddress{2, 280, 1, 0};
  addOwnAddress(config.mainAddress);
}

AreaPos appendArea(const std::string& dir, AreaKind kind, const std::string& name,
                   const std::string& tag, int number) {
  AreaRecord r;
  r.path = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  r.kind = kind;
  r.name = name;
  r.echoTag = tag;
  r.number = static_cast<uint16_t>(number < 0 ? areaTable.areas.size() + 1 : number);
  areaTable.areas.push_back(r);
  return lastAreaPos();
}

}  // namespace kavel::testing
