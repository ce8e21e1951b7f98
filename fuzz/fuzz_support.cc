#include "fuzz/fuzz_support.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/wiring.h"
#include "platform/overrides.h"

namespace kavel {
ReaderState readerState;
}  // namespace kavel

namespace kavel::fuzz {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "kavel fuzz: invariant broken: %s\n", what);
  std::abort();
}

namespace {

constexpr std::string_view kScratchPrefix = "kavel-fuzz-";

// libFuzzer often ends a run with _Exit, so a scratch directory can outlive its process: the
// ones whose process is gone are removed when the next one starts.
void removeStaleScratch(const std::string& base) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(base, ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind(kScratchPrefix, 0) != 0) continue;
    long pid = std::strtol(name.c_str() + kScratchPrefix.size(), nullptr, 10);
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::filesystem::remove_all(e.path(), ec);
    }
  }
}

std::string gConsole;

}  // namespace

// Kept on the heap so that it outlives the static destructors that run before the removal at
// exit.
const std::string& scratchDir() {
  static const std::string* dir = [] {
    std::string base = "/dev/shm";
    if (access(base.c_str(), W_OK) != 0) {
      const char* t = std::getenv("TMPDIR");
      base = t && *t ? t : "/tmp";
    }
    removeStaleScratch(base);
    std::string tmpl =
        base + "/" + std::string(kScratchPrefix) + std::to_string(::getpid()) + "-XXXXXX";
    require(mkdtemp(tmpl.data()) != nullptr, "scratch directory");
    auto* made = new std::string(tmpl + "/");
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratchDir(), ec);
    });
    return made;
  }();
  return *dir;
}

std::string scratchPath(std::string_view name) { return scratchDir() + std::string(name); }

void emptyScratchDir() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(scratchDir(), ec)) {
    std::error_code one;
    std::filesystem::remove_all(e.path(), one);
  }
}

void writeFileOrDie(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  require(f != nullptr, "scratch file");
  if (size > 0) require(std::fwrite(data, 1, size, f) == size, "scratch write");
  require(std::fclose(f) == 0, "scratch close");
}

void writeFileOrDie(const std::string& path, std::string_view bytes) {
  writeFileOrDie(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void resetAll() {
  readerState = ReaderState{};
  resetAllState();
  gConsole.clear();
  platformOverrides.consoleCapture = &gConsole;
  unsetenv("BINKLEY");
}

uint8_t InputCursor::byte() {
  if (rest.empty()) return 0;
  uint8_t b = static_cast<uint8_t>(rest[0]);
  rest.remove_prefix(1);
  return b;
}

uint16_t InputCursor::word() {
  uint16_t low = byte();
  return static_cast<uint16_t>(low | byte() << 8);
}

std::string_view InputCursor::take(size_t n) {
  std::string_view part = rest.substr(0, n);
  rest.remove_prefix(part.size());
  return part;
}

std::vector<KeyCode> keysFromBytes(std::string_view bytes) {
  static constexpr KeyCode kKeys[] = {
      kUp,       kDown,     kLeft,    kRight,          kPgUp,           kPgDn,    kHome,
      kEnd,      kCtrlLeft, kCtrlRight, kEnter,        kEsc,            kSpace,   kBackspace,
      'P',       'p',       'A',      's',             'Z',             '1',      '7',
      kMouseUp,  kMouseDown, kMouseLeft, kMouseRight,  kMouseLeftButton, kMouseRightButton,
      kTab,      kDel,      kF1,      kCtrlF1,         kAltF1};
  std::vector<KeyCode> keys;
  keys.reserve(bytes.size());
  for (char c : bytes) keys.push_back(kKeys[static_cast<uint8_t>(c) % std::size(kKeys)]);
  return keys;
}

}  // namespace kavel::fuzz
