#include "platform/console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/overrides.h"

namespace kavel {

namespace {
FatalCleanupFn gFatalCleanup = nullptr;
}  // namespace

void consoleLine(std::string_view text) {
  if (std::string* capture = platformOverrides.consoleCapture) {
    capture->append(text);
    capture->push_back('\n');
    return;
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
      std::fputc('\n', stdout) == EOF || std::fflush(stdout) != 0) {
    fatalIoError("write error on standard output");
  }
}

void setFatalCleanup(FatalCleanupFn fn) { gFatalCleanup = fn; }

void fatalIoError(std::string_view what) {
  int err = errno;
  int written = 0;
  if (FatalCleanupFn fn = gFatalCleanup) {
    gFatalCleanup = nullptr;  // a failure inside the cleanup must not come back here
    written = fn();
  }
  std::string line = "KAVEL: fatal I/O error: ";
  line.append(what);
  if (err != 0) {
    line += " (";
    line += std::strerror(err);
    line += ")";
  }
  line += "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::_Exit(kFatalExitBit | (written & 7));
}

}  // namespace kavel
