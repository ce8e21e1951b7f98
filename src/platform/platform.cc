#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/overrides.h"

namespace kavel {

namespace {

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
  if (platformOverrides.clock) return *platformOverrides.clock;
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

// ---- Memory ------------------------------------------------------------------------------

uint32_t freeMemoryBytes() {
  if (const int64_t fixed = platformOverrides.freeMemory; fixed >= 0) {
    return fixed > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(fixed);
  }
  return 64u << 20;  // the DOS limits never bind here
}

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
    case kDosIllegalName: return "Illegal filename";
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

// Every entry of dir equal to name without regard to case, name itself left out, in byte
// order: the order a directory gives differs between file systems, the choice must not.
std::vector<std::string> caseVariants(const std::string& dir, const std::string& name) {
  std::vector<std::string> found;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return found;
  while (dirent* e = ::readdir(d)) {
    if (name != e->d_name && equalsNoCase(e->d_name, name)) found.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(found.begin(), found.end());
  return found;
}

std::string joinComponent(const std::string& prefix, const std::string& comp) {
  return (prefix.empty() || prefix.back() == '/') ? prefix + comp : prefix + "/" + comp;
}

// A depth-first search over the spellings of each component. A spelling that is a file, or a
// directory without the next component, sends it back to the next spelling one level up.
struct NoCaseSearch {
  const std::vector<std::string>& comps;
  int budget = kNoCaseCandidateLimit;
  size_t bestDepth = 0;  // components matched by best
  std::string best;      // the longest existing prefix met, first found wins

  // True when comps[k..] all exist below prefix; best is then the whole path.
  bool descend(const std::string& prefix, size_t k) {
    if (k == comps.size()) return true;
    if (budget <= 0) return false;
    auto tryOne = [&](const std::string& spelling) {
      --budget;
      std::string next = joinComponent(prefix, spelling);
      if (k + 1 > bestDepth) {
        bestDepth = k + 1;
        best = next;
      }
      return descend(next, k + 1);
    };
    const std::string& comp = comps[k];
    struct stat st;
    // The spelling as written first, without reading the directory: the usual case.
    if (::lstat(joinComponent(prefix, comp).c_str(), &st) == 0 && tryOne(comp)) return true;
    if (budget <= 0) return false;
    for (const std::string& v : caseVariants(prefix, comp)) {
      if (budget <= 0) return false;
      if (tryOne(v)) return true;
    }
    return false;
  }
};

}  // namespace

std::string resolveNoCase(std::string_view path) {
  std::string p(path);
  if (p.empty()) return p;
  struct stat st;
  if (::lstat(p.c_str(), &st) == 0) return p;

  std::string root = p[0] == '/' ? "/" : "";
  std::vector<std::string> comps;
  for (size_t i = 0; i <= p.size();) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    if (j > i) comps.push_back(p.substr(i, j - i));
    i = j + 1;
  }

  NoCaseSearch search{comps, kNoCaseCandidateLimit, 0, root};
  search.descend(root, 0);
  // Whatever was not found stays as written (nothing when all was), appended in place: a
  // path of many components costs its length, not its length times their number.
  std::string result = search.best;
  result.reserve(p.size() + 1);
  for (size_t k = search.bestDepth; k < comps.size(); ++k) {
    if (!result.empty() && result.back() != '/') result += '/';
    result += comps[k];
  }
  if (p.back() == '/' && (result.empty() || result.back() != '/')) result += '/';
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
  std::vector<std::string> m = caseVariants(d, std::string(name));
  if (m.empty()) return joined;
  return d.empty() ? m.front() : withTrailingSeparator(d) + m.front();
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

namespace {

// The descriptor of an open that was tried: kept when it is a regular file, else closed and
// refused with "access denied"; a failed open gives its code.
int regularOrRefused(int fd, int* dosError) {
  if (fd < 0) {
    const int e = errno;
    if (dosError) *dosError = dosErrorFromErrno(e);
    errno = e;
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

}  // namespace

int openRegularFile(const std::string& path, int flags, int* dosError) {
  // O_NONBLOCK only keeps the open from waiting; on a regular file it changes nothing else.
  return regularOrRefused(::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK), dosError);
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

namespace {

// Writes data to a new temporary file in dir. like is the file the temporary one will replace:
// before a byte is written the new file takes its permissions, its group where we may give it
// (and its owner when we run as root), so that a LASTREAD shared with a BBS running as another
// user stays as open as it was and a private file is never readable in between. Failing to
// copy them does not fail the save (some file systems have no owners or modes at all): the
// content matters more. Without like, the file gets 0644 less the umask, as any new file.
int createTempLike(const std::string& dir, const struct stat* like, int& fd,
                   std::string& tempPath) {
  std::string base = dir.empty() ? std::string() : withTrailingSeparator(dir);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string name = base + std::string(kTempPrefix) + std::to_string(::getpid()) + "-" +
                       std::to_string(gTempCounter++) + ".tmp";
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, like ? 0600 : 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      // A missing directory is "path not found", not a missing file.
      return errno == ENOENT ? kDosPathNotFound : dosErrorFromErrno(errno);
    }
    if (like) {
      // Owner and group first: a change of owner may clear mode bits set before it.
      if (::fchown(fd, like->st_uid, like->st_gid) != 0) {
        (void)::fchown(fd, static_cast<uid_t>(-1), like->st_gid);
      }
      // The permission bits only: set-id and sticky bits mean nothing on a data file.
      (void)::fchmod(fd, like->st_mode & 0777);
    }
    tempPath = name;
    return 0;
  }
  errno = EEXIST;
  return kDosAccessDenied;
}

// Flushes and closes a temporary file written through fd; on failure it is removed. Gives 0 or
// the DOS code.
int finishTemp(int fd, const std::string& name, bool written, int writeErrno) {
  bool ok = written && ::fsync(fd) == 0;
  int e = written ? errno : writeErrno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    ::unlink(name.c_str());
    errno = e;  // the reason, for a caller that names it
    return dosWriteError(e);
  }
  return 0;
}

int writeTempLike(const std::string& dir, std::string_view data, const struct stat* like,
                  std::string& tempPath) {
  int fd = -1;
  std::string name;
  if (int rc = createTempLike(dir, like, fd, name); rc != 0) return rc;
  const bool written = writeAll(fd, data);
  if (int rc = finishTemp(fd, name, written, errno); rc != 0) return rc;
  tempPath = name;
  return 0;
}

// Whether a link may lead a write elsewhere: only when it is ours or belongs to the owner of
// the directory holding it, so it is as trusted as that directory. Otherwise anyone who may
// put a link into a shared directory (a BBS's message area) could make us overwrite any file
// we may write, the root's included: the kernel applies the same rule to links in sticky
// directories.
bool trustedLink(const std::string& link, const struct stat& st) {
  if (st.st_uid == ::geteuid()) return true;
  std::string dir = directoryOf(link);
  struct stat d;
  return ::stat(dir.empty() ? "." : dir.c_str(), &d) == 0 && d.st_uid == st.st_uid;
}

// Follows symbolic links from path to the name they finally lead to, which need not exist
// (a dangling link leads to the file it names). Gives 0 with the name and, when it exists,
// its status; or an errno (ELOOP after 40 links, as the kernel counts; EACCES for a link
// that is not to be trusted).
int followLinks(const std::string& path, std::string& finalPath, struct stat& st,
                bool& exists) {
  std::string p = path;
  for (int hops = 0;; ++hops) {
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      exists = false;
      finalPath = p;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      finalPath = p;
      return 0;
    }
    if (hops == 40) return ELOOP;
    if (!trustedLink(p, st)) return EACCES;
    char buf[PATH_MAX];
    ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
    if (n < 0) return errno;
    if (n == 0) return ENOENT;
    if (static_cast<size_t>(n) >= sizeof buf) return ENAMETOOLONG;
    std::string target(buf, static_cast<size_t>(n));
    // A relative target counts from the directory holding the link.
    p = target[0] == '/' ? target : directoryOf(p) + target;
  }
}

// Whether a replacement that the directory refuses may be written into the file itself: the
// directory takes no new name (or, sticky, lets us not replace another user's file), but the
// file exists and may be written, as a file shared with a BBS running as another user is.
bool directoryRefused(int dosError) { return dosError == kDosAccessDenied; }

// The whole content written over the file in place: written from the start, cut to its
// length, flushed to disk. Not atomic (a crash half-way leaves a mix), so only for a file no
// new name can be made beside. Refused, as the rename would be, for anything but a regular
// file we may write.
int rewriteInPlace(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? kDosAccessDenied : dosErrorFromErrno(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  size_t done = 0;
  bool ok = true;
  while (ok && done < data.size()) {
    ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      ok = false;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  ok = ok && ::ftruncate(fd, static_cast<off_t>(data.size())) == 0 && ::fsync(fd) == 0;
  int e = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) errno = e;
  return ok ? 0 : dosWriteError(e);
}

}  // namespace

int openTrustedFile(const std::string& path, int flags, int* dosError) {
  // The usual case, a file and no link, costs the one open.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0 && errno == ELOOP) {
    std::string target;
    struct stat st;
    bool exists = false;
    int e = followLinks(path, target, st, exists);
    if (e == 0 && !exists) e = ENOENT;
    if (e != 0) {
      if (dosError) *dosError = dosErrorFromErrno(e);
      errno = e;
      return -1;
    }
    // Where the trusted links lead; a link put there meanwhile is not followed.
    fd = ::open(target.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  }
  return regularOrRefused(fd, dosError);
}

bool modeForbidsWrite(const struct stat& st) {
  return ::geteuid() == 0 && (st.st_mode & 0222) == 0;
}

int checkWritable(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  if (modeForbidsWrite(st)) return kDosAccessDenied;
  if (::geteuid() != 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return errno == ENOENT ? 0 : kDosAccessDenied;
  }
  return 0;
}

int writeTempFile(const std::string& dir, std::string_view data, std::string& tempPath) {
  return writeTempLike(dir, data, nullptr, tempPath);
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
  FileReplacement r;
  int rc = r.begin(path);
  if (rc == 0) rc = r.write(data);
  if (rc == 0) rc = r.commit();
  // A directory that takes no new name from us, over a file we may write (a LASTREAD shared
  // with a BBS running as another user): the file is written in place instead.
  if (rc != 0 && r.replacesExisting() && directoryRefused(rc)) return rewriteInPlace(r.target(), data);
  return rc;
}

FileReplacement::~FileReplacement() { abandon(); }

int FileReplacement::begin(const std::string& path) {
  abandon();
  // Through a symbolic link it is the file the link names that is replaced (the link stays a
  // link), written beside that file: renaming over the link itself would leave the real file
  // stale. A dangling link gets the file it names, as an editor would create it.
  struct stat st;
  bool exists = false;
  if (int e = followLinks(path, target_, st, exists); e != 0) {
    errno = e;
    return dosErrorFromErrno(e);
  }
  // A directory, a pipe or a device under the name is never replaced by a file (as reading
  // refuses them too).
  if (exists && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    return kDosAccessDenied;
  }
  exists_ = exists;
  error_ = createTempLike(directoryOf(target_), exists ? &st : nullptr, fd_, temp_);
  if (error_ != 0) fd_ = -1;
  return error_;
}

int FileReplacement::write(std::string_view data) {
  if (error_ != 0 || fd_ < 0) return error_ != 0 ? error_ : kDosInvalidHandle;
  if (!writeAll(fd_, data)) {
    error_ = finishTemp(fd_, temp_, false, errno);
    fd_ = -1;
  }
  return error_;
}

int FileReplacement::complete() {
  if (error_ != 0) return error_;
  if (complete_) return 0;
  if (fd_ < 0) return kDosInvalidHandle;
  const int fd = fd_;
  fd_ = -1;
  if (int rc = finishTemp(fd, temp_, true, 0); rc != 0) return error_ = rc;
  complete_ = true;
  return 0;
}

int FileReplacement::commit() {
  if (int rc = complete(); rc != 0) return rc;
  complete_ = false;
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    int e = errno;
    ::unlink(temp_.c_str());
    errno = e;
    return error_ = dosErrorFromErrno(e);
  }
  error_ = kDosInvalidHandle;  // done: nothing more goes to this file
  return 0;
}

void FileReplacement::abandon() {
  if (fd_ >= 0) ::close(fd_);
  if (fd_ >= 0 || complete_) ::unlink(temp_.c_str());
  fd_ = -1;
  complete_ = false;
  error_ = 0;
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
  int err = 0;
  int fd = openTrustedFile(path, O_WRONLY, &err);
  if (fd < 0) return err;
  struct stat st;
  int e = 0;
  if (::fstat(fd, &st) != 0) {
    e = errno;
  } else if (modeForbidsWrite(st)) {
    ::close(fd);
    return kDosAccessDenied;
  } else if (static_cast<uint64_t>(st.st_size) < offset + data.size()) {
    ::close(fd);
    return kDosDiskReadError;  // it became shorter since it was read: never grown
  }
  ssize_t n = 0;
  if (e == 0) {
    do {
      n = ::pwrite(fd, data.data(), data.size(), static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    e = n < 0 ? errno : (static_cast<size_t>(n) != data.size() ? ENOSPC : 0);
  }
  if (::close(fd) != 0 && e == 0) e = errno;
  return dosWriteError(e);
}

int removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return dosErrorFromErrno(errno);
  return 0;
}

}  // namespace kavel
