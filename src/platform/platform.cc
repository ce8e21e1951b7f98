#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace kavel {

namespace {

bool gClockFixed = false;
LocalTime gFixedClock;
int64_t gFreeMemoryOverride = -1;
std::atomic<unsigned> gTempCounter{0};

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Writes all of data to fd; false with errno set on failure.
bool writeAll(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Errors of a write: EIO there is a failed write, not a failed read.
int dosWriteError(int err) { return err == EIO ? kDosDiskWriteError : dosErrorFromErrno(err); }

}  // namespace

// ---- Clock -------------------------------------------------------------------------------

LocalTime localNow() {
  if (gClockFixed) return gFixedClock;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.weekday = tm.tm_wday;
  return t;
}

void setClockOverride(const LocalTime* fixed) {
  gClockFixed = fixed != nullptr;
  if (fixed) gFixedClock = *fixed;
}

// ---- Memory ------------------------------------------------------------------------------

uint32_t freeMemoryBytes() {
  if (gFreeMemoryOverride >= 0) {
    return gFreeMemoryOverride > UINT32_MAX ? UINT32_MAX
                                            : static_cast<uint32_t>(gFreeMemoryOverride);
  }
  return 64u << 20;  // the DOS limits never bind here
}

void setFreeMemoryOverride(int64_t bytes) { gFreeMemoryOverride = bytes; }

// ---- Errors ------------------------------------------------------------------------------

int dosErrorFromErrno(int err) {
  switch (err) {
    case 0: return kDosOk;
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return kDosAccessDenied;
    case EBADF: return kDosInvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDosDiskWriteError;
    case EIO: return kDosDiskReadError;
    default: return kDosAccessDenied;
  }
}

std::string fileErrorText(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 6: return "Invalid file handle";
    case 12: return "Invalid file access";
    case 15: return "Invalid drive number";
    case 16:
    case 17: return "Directory error";
    case 100: return "Disk read error";
    case 101: return "Disk write error";
    case 102: return "File not assigned";
    case kDosAreaFull: return "Message area is full";
    default: break;
  }
  if (code >= 103 && code <= 105) return "File not open correct";
  if (code >= 150 && code <= 162) return "Critical file error";
  return "Unknown file error";
}

// ---- Paths -------------------------------------------------------------------------------

std::string lowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string normalizePath(std::string_view path) {
  std::string rest(path);
  std::string prefix;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    char letter = rest[0];
    if (letter >= 'a') letter = static_cast<char>(letter - 'a' + 'A');
    std::string var = "KAVEL_DRIVE_";
    var += letter;
    if (const char* root = std::getenv(var.c_str()); root && *root) {
      prefix = root;
      while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    }
    rest.erase(0, 2);
    // "C:FIDO" (relative to the drive's current directory) has no meaning here: make it
    // relative to the drive's root.
    if (rest.empty() || !isSeparator(rest[0])) rest.insert(rest.begin(), '/');
  }
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  return prefix + rest;
}

namespace {

// Finds name in dir case-insensitively; an exact match wins. Empty when nothing matches.
std::string matchInDirectory(const std::string& dir, const std::string& name) {
  std::string found;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return found;
  while (dirent* e = ::readdir(d)) {
    if (equalsNoCase(e->d_name, name)) {
      found = e->d_name;
      if (found == name) break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::string resolveNoCase(std::string_view path) {
  std::string p(path);
  if (p.empty()) return p;
  struct stat st;
  if (::lstat(p.c_str(), &st) == 0) return p;

  std::string result;
  size_t i = 0;
  if (p[0] == '/') {
    result = "/";
    i = 1;
  }
  bool lost = false;  // once a component does not exist, the rest cannot be matched
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string comp = p.substr(i, j - i);
    if (!comp.empty()) {
      std::string parent = result.empty() ? "." : result;
      std::string candidate = (result.empty() || result.back() == '/') ? result + comp
                                                                        : result + "/" + comp;
      if (!lost && ::lstat(candidate.c_str(), &st) != 0) {
        std::string m = matchInDirectory(parent, comp);
        if (!m.empty()) {
          candidate = (result.empty() || result.back() == '/') ? result + m : result + "/" + m;
        } else {
          lost = true;
        }
      }
      result = candidate;
    }
    if (j == p.size()) break;
    if (j + 1 == p.size() && (result.empty() || result.back() != '/')) result += '/';
    i = j + 1;
  }
  return result;
}

std::string withTrailingSeparator(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

std::string directoryOf(std::string_view path) {
  size_t k = path.find_last_of('/');
  if (k == std::string_view::npos) return "";
  return std::string(path.substr(0, k + 1));
}

std::string fileNameOf(std::string_view path) {
  size_t k = path.find_last_of('/');
  if (k == std::string_view::npos) return std::string(path);
  return std::string(path.substr(k + 1));
}

std::string joinNoCase(std::string_view dir, std::string_view name) {
  std::string d(dir);
  std::string joined = d.empty() ? std::string(name) : withTrailingSeparator(d) + std::string(name);
  struct stat st;
  if (::lstat(joined.c_str(), &st) == 0) return joined;
  std::string m = matchInDirectory(d, std::string(name));
  if (m.empty()) return joined;
  return d.empty() ? m : withTrailingSeparator(d) + m;
}

std::string programDirectory() {
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return "./";
  buf[n] = 0;
  std::string dir = directoryOf(buf);
  return dir.empty() ? "./" : dir;
}

bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- Reading -----------------------------------------------------------------------------

bool readWholeFile(const std::string& path, std::string& out, size_t maxBytes, int* dosError) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (dosError) *dosError = dosErrorFromErrno(errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    if (dosError) *dosError = kDosAccessDenied;
    return false;
  }
  char buf[65536];
  while (out.size() < maxBytes) {
    size_t want = std::min(sizeof buf, maxBytes - out.size());
    ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      if (dosError) *dosError = dosErrorFromErrno(e == EIO ? EIO : e);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (dosError) *dosError = 0;
  return true;
}

int openRegularFile(const std::string& path, int flags, int* dosError) {
  // O_NONBLOCK only keeps the open from waiting; on a regular file it changes nothing else.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (dosError) *dosError = dosErrorFromErrno(errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (dosError) *dosError = kDosAccessDenied;
    errno = EACCES;
    return -1;
  }
  if (dosError) *dosError = 0;
  return fd;
}

ssize_t readFully(int fd, void* buf, size_t n) {
  size_t got = 0;
  auto* p = static_cast<char*>(buf);
  while (got < n) {
    ssize_t r = ::read(fd, p + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return got > 0 ? static_cast<ssize_t>(got) : -1;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

std::vector<std::string> splitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t end = text.find('\x1A');
  if (end != std::string_view::npos) text = text.substr(0, end);
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
    lines.emplace_back(text.substr(i, j - i));
    if (j < text.size() && text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') {
      i = j + 2;
    } else {
      i = j + 1;
    }
  }
  return lines;
}

bool readTextLines(const std::string& path, std::vector<std::string>& lines, size_t maxLine,
                   size_t maxBytes) {
  lines.clear();
  std::string data;
  if (!readWholeFile(path, data, maxBytes)) return false;
  lines = splitTextLines(data);
  for (std::string& l : lines) {
    if (l.size() > maxLine) l.resize(maxLine);
  }
  return true;
}

int64_t fileSize(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  int64_t size = ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
  ::close(fd);
  return size;
}

// ---- Directories -------------------------------------------------------------------------

bool listDirectory(const std::string& dir,
                   const std::function<void(std::string_view name, bool isFile)>& each,
                   int* dosError) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) {
    if (dosError) *dosError = dosErrorFromErrno(errno == ENOENT ? ENOTDIR : errno);
    return false;
  }
  std::string base = withTrailingSeparator(dir);
  while (dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    bool isFile = e->d_type == DT_REG;
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st;
      std::string full = base + n;
      // A link to nothing still names a file (one that went away); only what is there and is
      // no regular file is left out.
      isFile = ::stat(full.c_str(), &st) != 0 || S_ISREG(st.st_mode);
    }
    each(n, isFile);
  }
  ::closedir(d);
  if (dosError) *dosError = 0;
  return true;
}

// ---- Writing -----------------------------------------------------------------------------

int writeTempFile(const std::string& dir, std::string_view data, std::string& tempPath) {
  std::string base = dir.empty() ? std::string() : withTrailingSeparator(dir);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string name = base + std::string(kTempPrefix) + std::to_string(::getpid()) + "-" +
                       std::to_string(gTempCounter++) + ".tmp";
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      // A missing directory is "path not found", not a missing file.
      return errno == ENOENT ? kDosPathNotFound : dosErrorFromErrno(errno);
    }
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    int e = errno;
    if (::close(fd) != 0 && ok) {
      ok = false;
      e = errno;
    }
    if (!ok) {
      ::unlink(name.c_str());
      return dosWriteError(e);
    }
    tempPath = name;
    return 0;
  }
  return kDosAccessDenied;
}

bool removeStaleTempFile(const std::string& dir, std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= kTempPrefix.size() + kSuffix.size() || name.substr(0, kTempPrefix.size()) != kTempPrefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return false;
  }
  std::string_view rest = name.substr(kTempPrefix.size());
  size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos) return false;
  long pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9' || pid > 99999999) return false;
    pid = pid * 10 + (c - '0');
  }
  if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) return false;
  std::string full = withTrailingSeparator(dir) + std::string(name);
  struct stat st;
  if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (std::time(nullptr) - st.st_mtime < 600) return false;  // maybe another machine's, still busy
  return ::unlink(full.c_str()) == 0;
}

int writeFileAtomic(const std::string& path, std::string_view data) {
  std::string temp;
  int rc = writeTempFile(directoryOf(path), data, temp);
  if (rc != 0) return rc;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(temp.c_str());
    return dosErrorFromErrno(e);
  }
  return 0;
}

int publishNewFile(const std::string& tempPath, const std::string& finalPath) {
  if (::link(tempPath.c_str(), finalPath.c_str()) != 0) {
    int e = errno;
    if (e == EEXIST) return kPublishTaken;
    if (e == EPERM || e == ENOTSUP || e == EXDEV) {
      // File systems without hard links: a rename that cannot replace gives the same guarantee.
      if (::renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, finalPath.c_str(), RENAME_NOREPLACE) ==
          0) {
        return 0;
      }
      e = errno;
      if (e == EEXIST) return kPublishTaken;
    }
    ::unlink(tempPath.c_str());
    return dosErrorFromErrno(e);
  }
  ::unlink(tempPath.c_str());
  return 0;
}

int patchFile(const std::string& path, uint64_t offset, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return dosErrorFromErrno(errno);
  ssize_t n;
  do {
    n = ::pwrite(fd, data.data(), data.size(), static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  int e = n < 0 ? errno : (static_cast<size_t>(n) != data.size() ? ENOSPC : 0);
  if (::close(fd) != 0 && e == 0) e = errno;
  return dosWriteError(e);
}

int removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return dosErrorFromErrno(errno);
  return 0;
}

void resetPlatformState() {
  gClockFixed = false;
  gFreeMemoryOverride = -1;
}

}  // namespace kavel
