/*
 * Forks a test body onto a pseudo-terminal and moves bytes between it and the test through two
 * descriptors kept in PtyRun. The terminal's output and the report pipe are read together, so a
 * child blocked on one full channel does not stall the test. A run goes from startInPty through
 * any number of waitUntil and send calls to finish, which reaps the child and closes both
 * descriptors.
 */
#include "support/pty_run.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "support/test_support.h"

namespace kavel::testing {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(20);

// Appends what fd has now; false at its end (or an error, which a closed terminal gives).
bool drain(int fd, std::string& into, int waitMs) {
  struct pollfd p {fd, POLLIN, 0};
  char buf[4096];
  while (::poll(&p, 1, waitMs) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    into.append(buf, static_cast<size_t>(n));
    // Only the first poll waits. Later rounds take what is already there, so a quiet descriptor
    // gives true after one wait.
    waitMs = 0;
  }
  return true;
}

}  // namespace

PtyRun startInPty(int cols, int rows, const std::function<void(int report)>& body) {
  PtyRun run;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return run;
  struct winsize ws {};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  run.pid = ::forkpty(&run.master, nullptr, nullptr, &ws);
  // The pid is still negative here, which tells the caller that there is no child to finish.
  if (run.pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return run;
  }
  if (run.pid == 0) {
    ::close(pipeFds[0]);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("KAVEL_NOMOUSE", "1", 1);
    ::unsetenv("ESCDELAY");
    resetProgram();
    body(pipeFds[1]);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  // The parent's write end is closed above, so the pipe reaches its end once the child's side is
  // gone. With it open, finish would read until its deadline.
  run.results = pipeFds[0];
  return run;
}

void report(int fd, std::string_view text) {
  const ssize_t n = ::write(fd, text.data(), text.size());
  (void)n;
}

bool waitUntil(PtyRun& run, const std::function<bool()>& cond) {
  const auto deadline = Clock::now() + kPatience;
  while (!cond()) {
    if (Clock::now() > deadline) return false;
    struct pollfd fds[2] = {{run.master, POLLIN, 0}, {run.results, POLLIN, 0}};
    if (::poll(fds, 2, 50) <= 0) continue;
    char buf[4096];
    if (fds[0].revents & POLLIN) {
      const ssize_t n = ::read(run.master, buf, sizeof buf);
      if (n > 0) run.output.append(buf, static_cast<size_t>(n));
    }
    if (fds[1].revents & POLLIN) {
      const ssize_t n = ::read(run.results, buf, sizeof buf);
      if (n > 0) run.reported.append(buf, static_cast<size_t>(n));
    }
    // Reports still in the pipe keep POLLIN set beside POLLHUP, so the loop goes on until they are
    // read. Then cond gets one last look at the complete text.
    if ((fds[0].revents & (POLLHUP | POLLERR)) && (fds[1].revents & POLLHUP) &&
        !(fds[1].revents & POLLIN)) {
      return cond();
    }
  }
  return true;
}

void send(PtyRun& run, std::string_view bytes) {
  const ssize_t n = ::write(run.master, bytes.data(), bytes.size());
  (void)n;
}

int finish(PtyRun& run) {
  int status = 0;
  const auto deadline = Clock::now() + kPatience;
  // The child may wait until its output is read: both are read while it runs.
  for (;;) {
    // The 10 ms wait also paces the loop, since waitpid with WNOHANG returns at once.
    drain(run.master, run.output, 10);
    drain(run.results, run.reported, 0);
    if (::waitpid(run.pid, &status, WNOHANG) == run.pid) break;
    if (Clock::now() > deadline) {
      ::kill(run.pid, SIGKILL);
      ::waitpid(run.pid, &status, 0);
      break;
    }
  }
  drain(run.master, run.output, 0);
  // What it reported before its end, up to the pipe's end.
  while (drain(run.results, run.reported, 100) && Clock::now() < deadline) {
  }
  ::close(run.master);
  ::close(run.results);
  return status;
}

}  // namespace kavel::testing
