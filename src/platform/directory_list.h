// Directory listings with what a file list shows (kind, size, date, whether we may write), and
// the current directory. listDirectory in platform.h is the plain one-pass name walk; this one
// is for the screens that show a directory to the user.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kavel {

struct DirectoryEntry {
  std::string name;          // as the file system spells it (bytes, not necessarily UTF-8)
  bool isDirectory = false;  // links followed: a link to a directory is a directory
  uint64_t size = 0;         // bytes; 0 for directories
  int64_t modified = 0;      // seconds since the epoch
  bool writable = false;     // this process may write it (effective user and groups)
};

// Every subdirectory and regular file of dir except "." and "..", symbolic links followed, in
// the order the directory gives them. Pipes, devices, sockets and links that lead nowhere are
// left out: nothing shown to the user may block when chosen. A subdirectory is listed whatever
// its permissions. False when the directory cannot be opened; error gets the errno.
bool readDirectoryEntries(const std::string& dir, std::vector<DirectoryEntry>& out,
                          int* error = nullptr);

// One path as readDirectoryEntries describes an entry (name = its last component); false when
// it does not exist or is neither a directory nor a regular file.
bool statEntry(const std::string& path, DirectoryEntry& out);

// The local date and time of a file time (seconds since the epoch).
LocalTime localTimeOf(int64_t seconds);

// The current working directory with a trailing separator. False when it cannot be determined
// (it was removed, or a component is no longer searchable); error gets the errno.
bool currentDirectory(std::string& out, int* error = nullptr);
// Makes dir the current directory; false (error = errno) when it cannot.
bool setCurrentDirectory(const std::string& dir, int* error = nullptr);

}  // namespace kavel
