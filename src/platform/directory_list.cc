#include "platform/directory_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace kavel {

namespace {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

// Fills the kind, size and date from st; false for anything but a directory or regular file.
bool describe(const struct stat& st, DirectoryEntry& entry) {
  if (S_ISDIR(st.st_mode)) {
    entry.isDirectory = true;
    entry.size = 0;
  } else if (S_ISREG(st.st_mode)) {
    entry.isDirectory = false;
    entry.size = static_cast<uint64_t>(st.st_size);
  } else {
    return false;
  }
  entry.modified = static_cast<int64_t>(st.st_mtime);
  return true;
}

}  // namespace

bool statEntry(const std::string& path, DirectoryEntry& out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  DirectoryEntry entry;
  if (!describe(st, entry)) return false;
  size_t slash = path.find_last_of('/');
  entry.name = slash == std::string::npos ? path : path.substr(slash + 1);
  entry.writable = ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
  out = std::move(entry);
  return true;
}

bool readDirectoryEntries(const std::string& dir, std::vector<DirectoryEntry>& out, int* error) {
  out.clear();
  std::unique_ptr<DIR, DirCloser> d(::opendir(dir.empty() ? "." : dir.c_str()));
  if (!d) {
    if (error) *error = errno;
    return false;
  }
  const int fd = ::dirfd(d.get());
  for (;;) {
    errno = 0;
    dirent* e = ::readdir(d.get());
    if (e == nullptr) {
      // A read error half-way (a vanished network directory) keeps what was read so far: the
      // user still sees something and can go elsewhere.
      break;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    // Links followed; a link to nothing fails here and is left out.
    if (::fstatat(fd, e->d_name, &st, 0) != 0) continue;
    DirectoryEntry entry;
    if (!describe(st, entry)) continue;
    entry.name = e->d_name;
    entry.writable = ::faccessat(fd, e->d_name, W_OK, AT_EACCESS) == 0;
    out.push_back(std::move(entry));
  }
  if (error) *error = 0;
  return true;
}

LocalTime localTimeOf(int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  LocalTime lt;
  if (localtime_r(&t, &tm) == nullptr) return lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  lt.weekday = tm.tm_wday;
  return lt;
}

bool currentDirectory(std::string& out, int* error) {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (!cwd) {
    if (error) *error = errno;
    return false;
  }
  out = cwd.get();
  if (out.empty() || out.back() != '/') out += '/';
  if (error) *error = 0;
  return true;
}

bool setCurrentDirectory(const std::string& dir, int* error) {
  if (::chdir(dir.c_str()) != 0) {
    if (error) *error = errno;
    return false;
  }
  if (error) *error = 0;
  return true;
}

}  // namespace kavel
