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
#include "ui/buttons.h"
#include "ui/cp437.h"
#include "ui/dialog_box.h"
#include "ui/dos_error.h"

namespace kavel {

namespace {

constexpr size_t kNameFieldWidth = 76;
constexpr std::string_view kPrintErrorTitle = "PRINT ERROR";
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

// A file that is there and may not be written: replacing it goes through a rename, which only
// the directory must allow, so its own mode is asked first, for a replacement as for an append.
// A mode that lets no one write (0444) counts for root as well: it is a plain "keep this".
bool readOnlyFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if ((st.st_mode & 0222) == 0) return true;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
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

OutputWriter::OutputWriter(const std::string& target, bool append)
    : append_(append), target_(target) {
  port_ = printerPort(target);
  if (port_ != 0) return;
  if (readOnlyFile(target)) {
    result_.dosError = kDosAccessDenied;
    return;
  }
  if (!append) {
    result_.dosError = missingDirectoryOr(target, replacement_.begin(target));
    return;
  }
  created_ = !outputExists(target);
  fd_ = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd_ < 0) {
    result_.dosError = missingDirectoryOr(target, dosErrorFromErrno(errno));
    return;
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    result_.dosError = kDosAccessDenied;
    return;
  }
  before_ = st.st_size;
}

OutputWriter::~OutputWriter() {
  if (!finished_) undo();
}

bool OutputWriter::add(std::string_view text) {
  if (!result_.ok()) return false;
  pending_.append(text);
  // A printer gets the whole text at once; a file in pieces.
  constexpr size_t kPiece = 64 * 1024;
  return port_ != 0 || pending_.size() < kPiece || flush();
}

bool OutputWriter::flush() {
  if (!result_.ok()) return false;
  if (append_) {
    size_t done = 0;
    while (done < pending_.size()) {
      ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        result_.dosError = writeError(errno);
        break;
      }
      done += static_cast<size_t>(n);
    }
  } else {
    result_.dosError = replacement_.write(pending_);
  }
  pending_.clear();
  if (!result_.ok()) undo();
  return result_.ok();
}

// Half an export is not left behind: an appended file goes back to what it was (a file the
// append created goes again), a replacement is dropped.
void OutputWriter::undo() {
  if (fd_ >= 0) {
    if (::ftruncate(fd_, before_) != 0) {
      // The error already reported says what matters; nothing more can be done here.
    }
    ::close(fd_);
    fd_ = -1;
    if (created_) ::unlink(target_.c_str());
  }
  replacement_.abandon();
}

OutputResult OutputWriter::finish() {
  if (finished_) return result_;
  if (result_.ok() && port_ != 0) {
    PrintResult p = printText(port_, pending_, utf8_ ? kUtf8CodePage : screenCodePage());
    result_.dosError = p.dosError;
    result_.message = p.message;
  } else if (result_.ok() && flush()) {
    if (append_) {
      int rc = 0;
      if (::fdatasync(fd_) != 0 && errno != EINVAL) rc = writeError(errno);
      if (rc != 0) {
        undo();
      } else {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) rc = kDosDiskWriteError;
      }
      result_.dosError = rc;
    } else {
      result_.dosError = replacement_.commit();
    }
  }
  if (!result_.ok()) undo();
  pending_.clear();
  finished_ = true;
  return result_;
}

OutputResult writeOutput(const std::string& target, std::string_view text, bool append) {
  OutputWriter w(target, append);
  w.add(text);
  return w.finish();
}

void reportOutputError(const OutputResult& r) {
  if (r.ok()) return;
  if (r.message.empty()) {
    showDosError(r.dosError);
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

void reportUnread(std::string_view title, const std::vector<uint16_t>& numbers) {
  if (numbers.empty()) return;
  for (size_t i = 0; i < kDialogLines; ++i) setDialogText(static_cast<int>(i + 1), "");
  setDialogText(1, title);
  setDialogText(2, numbers.size() == 1
                       ? std::string("Could not read message #") + std::to_string(numbers[0])
                       : "Could not read " + std::to_string(numbers.size()) + " messages:");
  if (numbers.size() > 1) {
    constexpr std::string_view kMore = ", ...";
    std::string line = "#";
    int row = 3;
    for (size_t i = 0; i < numbers.size(); ++i) {
      std::string next = (i == 0 ? "" : ", ") + std::to_string(numbers[i]);
      const bool lastRow = row == static_cast<int>(kDialogLines);
      // A row keeps room for the comma that joins it to the next, the last one for saying that
      // more follow.
      const size_t room =
          kDialogTextMax - (!lastRow ? 1 : i + 1 < numbers.size() ? kMore.size() : 0);
      if (line.size() + next.size() > room) {
        if (lastRow) {
          line += kMore;
          break;
        }
        setDialogText(row++, line + ",");
        line = std::to_string(numbers[i]);
        continue;
      }
      line += next;
    }
    setDialogText(row, line);
  }
  setDialogButton(1, kOkButton);
  setDialogButton(2, "");
  DialogBox();
}

}  // namespace kavel
