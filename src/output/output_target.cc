#include "output/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/platform.h"
#include "platform/printer.h"
#include "platform/text.h"
#include "ui/cp437.h"
#include "ui/dialog_box.h"
#include "ui/dos_error.h"

namespace kavel {

namespace {

constexpr size_t kNameFieldWidth = 76;
constexpr std::string_view kPrintErrorTitle = "PRINT ERROR";
constexpr std::string_view kOkButton = "    Ok    ";
constexpr size_t kMessageLines = 4;  // of a command's words, below the title

int writeError(int err) {
  return err == EIO || err == ENOSPC || err == EDQUOT ? kDosDiskWriteError : dosErrorFromErrno(err);
}

// A file that cannot be created because its directory is missing is "Path not found".
int missingDirectoryOr(const std::string& path, int code) {
  if (code != kDosFileNotFound) return code;
  std::string dir = directoryOf(path);
  return dir.empty() || directoryExists(dir) ? code : kDosPathNotFound;
}

int appendToFile(const std::string& path, std::string_view text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return missingDirectoryOr(path, dosErrorFromErrno(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  const off_t before = st.st_size;
  int rc = 0;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      rc = writeError(errno);
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (rc == 0 && ::fdatasync(fd) != 0 && errno != EINVAL) rc = writeError(errno);
  // Half an export is not left behind: the file goes back to what it was.
  if (rc != 0 && ::ftruncate(fd, before) != 0) {
    // The error already reported says what matters; nothing more can be done here.
  }
  if (::close(fd) != 0 && rc == 0) rc = kDosDiskWriteError;
  return rc;
}

// Splits a command's words into dialog lines of at most 40 characters, at blanks where it can.
std::vector<std::string> messageLines(const std::string& message) {
  std::vector<std::string> out;
  for (const std::string& l : splitTextLines(message)) {
    std::string rest = trimBlanks(l);
    while (!rest.empty() && out.size() < kMessageLines) {
      if (rest.size() <= kDialogTextMax) {
        out.push_back(rest);
        break;
      }
      size_t cut = rest.rfind(' ', kDialogTextMax);
      if (cut == std::string::npos || cut == 0) cut = kDialogTextMax;
      out.push_back(trimBlanks(rest.substr(0, cut)));
      rest = trimBlanks(rest.substr(cut));
    }
  }
  return out;
}

}  // namespace

std::string outputPath(std::string_view typed) {
  std::string path = normalizePath(trimBlanks(typed));
  if (path.empty()) return path;
  return resolveNoCase(path);
}

std::string proposedName(std::string_view name) {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return std::string(name);
  std::string dir = buf;
  std::string full = dir == "/" ? "/" + std::string(name) : dir + "/" + std::string(name);
  return full.size() <= kNameFieldWidth ? full : std::string(name);
}

bool outputExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

OutputResult writeOutput(const std::string& target, std::string_view text, bool append) {
  OutputResult r;
  if (int port = printerPort(target); port != 0) {
    PrintResult p = printText(port, text, screenCodePage());
    r.dosError = p.dosError;
    r.message = p.message;
    return r;
  }
  if (append) {
    r.dosError = appendToFile(target, text);
  } else {
    r.dosError = missingDirectoryOr(target, writeFileAtomic(target, text));
  }
  return r;
}

void reportOutputError(const OutputResult& r) {
  if (r.ok()) return;
  if (r.message.empty()) {
    ShowDosError(r.dosError);
    return;
  }
  std::vector<std::string> lines = messageLines(r.message);
  for (size_t i = 0; i < kDialogLines; ++i) setDialogText(static_cast<int>(i + 1), "");
  setDialogText(1, kPrintErrorTitle);
  for (size_t i = 0; i < lines.size(); ++i) setDialogText(static_cast<int>(i + 2), lines[i]);
  setDialogButton(1, kOkButton);
  setDialogButton(2, "");
  DialogBox();
}

}  // namespace kavel
