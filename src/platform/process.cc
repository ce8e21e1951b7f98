#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/overrides.h"
#include "platform/text.h"

extern char** environ;

namespace kavel {

namespace {

constexpr const char* kDefaultShell = "/bin/sh";

// The terminal we run on, if any: the one whose foreground we must keep.
int terminalFd() {
  if (::isatty(STDIN_FILENO)) return STDIN_FILENO;
  if (::isatty(STDOUT_FILENO)) return STDOUT_FILENO;
  return -1;
}

// A program that made itself the terminal's foreground (every interactive shell does) and was
// killed before giving it back leaves us in the background, where the next terminal mode
// change stops us with SIGTTOU. Taking it back is allowed while SIGTTOU is blocked.
void takeForegroundBack(int fd) {
  if (fd < 0 || ::tcgetpgrp(fd) == ::getpgrp()) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &old);
  ::tcsetpgrp(fd, ::getpgrp());
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

ProcessOutcome runReal(const std::string& program, const std::vector<std::string>& args) {
  ProcessOutcome out;
  std::vector<std::string> words;
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  const int tty = terminalFd();
  const bool wasForeground = tty >= 0 && ::tcgetpgrp(tty) == ::getpgrp();

  // While the program runs, the keys typed at it are its business, and a hang-up or terminate
  // signal is collected below instead of interrupting us half-way.
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  sigset_t waited, oldMask;
  sigemptyset(&waited);
  sigaddset(&waited, SIGCHLD);
  sigaddset(&waited, SIGHUP);
  sigaddset(&waited, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &waited, &oldMask);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);

  int collected = 0;  // SIGHUP or SIGTERM received while waiting
  if (rc != 0) {
    out.error = rc;
  } else {
    out.started = true;
    for (;;) {
      int status = 0;
      pid_t r = ::waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        if (WIFEXITED(status)) out.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
        break;
      }
      if (r < 0 && errno != EINTR) break;  // not our child any more: nothing to wait for
      siginfo_t info;
      int sig = ::sigwaitinfo(&waited, &info);
      if ((sig == SIGHUP || sig == SIGTERM) && collected == 0) {
        collected = sig;
        ::kill(pid, SIGHUP);
      }
    }
  }

  takeForegroundBack(wasForeground ? tty : -1);
  // A SIGCHLD still pending belongs to the child just reaped; it must not reach the old mask.
  sigset_t chld;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  struct timespec zero {};
  while (::sigtimedwait(&chld, nullptr, &zero) == SIGCHLD) {
  }
  ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  if (collected != 0) ::raise(collected);
  return out;
}

}  // namespace

std::string userShell() {
  const char* shell = std::getenv("SHELL");
  if (shell != nullptr) {
    std::string s = trimBlanks(shell);
    if (!s.empty()) return s;
  }
  return kDefaultShell;
}

ProcessOutcome runForeground(const std::string& program, const std::vector<std::string>& args) {
  if (platformOverrides.process) return platformOverrides.process(program, args);
  return runReal(program, args);
}

uint64_t residentMemoryBytes() {
  // statm: total program size, then the resident set, both in pages.
  std::FILE* f = std::fopen("/proc/self/statm", "re");
  if (f == nullptr) return 0;
  unsigned long long size = 0, resident = 0;
  int n = std::fscanf(f, "%llu %llu", &size, &resident);
  std::fclose(f);
  long page = ::sysconf(_SC_PAGESIZE);
  if (n != 2 || page <= 0) return 0;
  return resident * static_cast<uint64_t>(page);
}

}  // namespace kavel
