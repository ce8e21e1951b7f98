// Ground for the fault tests: scratch directories, small tmpfs mounts that can be filled or
// made read-only (root only), snapshots of a directory to prove that nothing changed, and a
// clean program state on the headless screen.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/config.h"
#include "support/test_support.h"
#include "core/area_table.h"
#include "ui/headless.h"
#include "core/header.h"

namespace kavel::fault {

namespace fs = std::filesystem;

using testing::readBytes;
using testing::writeBytes;

// Every file of a directory with its bytes.
using Snapshot = std::map<std::string, std::string>;
inline Snapshot snapshot(const fs::path& dir) {
  Snapshot s;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.is_regular_file()) s[e.path().filename().string()] = readBytes(e.path());
  }
  return s;
}

inline bool isTempName(const std::string& name) { return name.rfind(".kavel-", 0) == 0; }

// A directory removed with everything in it at the end of the test, as a path.
struct ScratchDir {
  testing::TempDir dir{"kavel-fault"};
  fs::path path{dir.path.substr(0, dir.path.size() - 1)};
};

// A small tmpfs of its own; only root can mount one. `reason` says why there is none.
struct TmpfsMount {
  ScratchDir base;
  fs::path path;
  bool mounted = false;
  std::string reason;
  explicit TmpfsMount(const char* size = "512k") {
    if (geteuid() != 0) {
      reason = "not root: no tmpfs can be mounted";
      return;
    }
    path = base.path / "mnt";
    fs::create_directories(path);
    std::string options = std::string("size=") + size + ",mode=0755";
    if (::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      reason = std::string("mount tmpfs failed: ") + std::strerror(errno);
      return;
    }
    mounted = true;
  }
  // Everything on the file system becomes read-only.
  bool makeReadOnly() {
    return ::mount("tmpfs", path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  ~TmpfsMount() {
    if (mounted) ::umount2(path.c_str(), MNT_DETACH);
  }
};

// Writes into a file until the file system refuses: a full disk. True when it is full, that is
// when a new file cannot take a single byte.
inline bool fillDisk(const fs::path& filler) {
  int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return false;
  static const std::string chunk(65536, 'F');
  for (size_t size : {size_t{65536}, size_t{4096}, size_t{1}}) {
    while (::write(fd, chunk.data(), size) == static_cast<ssize_t>(size)) {
    }
  }
  ::close(fd);
  fs::path probe = filler.parent_path() / "probe";
  int p = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
  bool full = p >= 0 && ::write(p, "x", 1) < 0 && errno == ENOSPC;
  if (p >= 0) ::close(p);
  ::unlink(probe.c_str());
  return full;
}

// Appends to a file until its last block has no room left, so the next append needs a new
// block of a full disk (a file system hands out whole blocks).
inline void fillTail(const fs::path& file) {
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
  if (fd < 0) return;
  while (::write(fd, "T", 1) == 1) {
  }
  ::close(fd);
}

// Starts a program of the fault tests with these arguments (the first names the program) in
// a process of its own; its pid, or -1.
inline pid_t startProgram(std::vector<std::string> args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// A clean program state on the headless screen with a sysop at 2:280/1.
inline void resetSystem() {
  testing::resetProgram();
  headlessStart();
  config.sysopName = "Fault Sysop";
  config.systemName = "Fault System";
  config.mainAddress = NetAddress{2, 280, 1, 0};
  addOwnAddress(config.mainAddress);
}

}  // namespace kavel::fault
