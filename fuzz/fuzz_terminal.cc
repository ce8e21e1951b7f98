// Raw terminal input: the bytes a terminal sends (characters, UTF-8, escape sequences of keys
// known and unknown, mouse reports) go into a pseudo-terminal that the program's terminal runs
// on, and are decoded into keys as the reader and the editor read them: no crash, no wait for
// input that never comes, no key made from nothing.
#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "ui/keys.h"
#include "ui/terminal.h"

namespace kavel::fuzz {

namespace {

// More than the terminal's input queue would take at once is not a burst a terminal sends.
constexpr size_t kInputMax = 2048;

struct Pty {
  int master = -1;
  int slave = -1;
};

// One pseudo-terminal of 80 x 25 for the process; what the program draws on it is read and
// dropped by a thread of its own, so drawing never waits for a reader.
const Pty& pty() {
  static const Pty p = [] {
    Pty made;
    struct winsize ws {};
    ws.ws_col = 80;
    ws.ws_row = 25;
    require(openpty(&made.master, &made.slave, nullptr, nullptr, &ws) == 0, "a pseudo-terminal");
    std::thread([fd = made.master] {
      char sink[4096];
      while (read(fd, sink, sizeof sink) > 0 || errno == EINTR) {
      }
    }).detach();
    return made;
  }();
  return p;
}

// The process's own standard input and output stay where they were outside the call.
struct OnThePty {
  int savedIn = dup(STDIN_FILENO), savedOut = dup(STDOUT_FILENO);
  OnThePty() {
    std::fflush(stdout);
    require(dup2(pty().slave, STDIN_FILENO) >= 0 && dup2(pty().slave, STDOUT_FILENO) >= 0, "onto the pty");
  }
  ~OnThePty() {
    std::fflush(stdout);
    dup2(savedIn, STDIN_FILENO);
    dup2(savedOut, STDOUT_FILENO);
    close(savedIn);
    close(savedOut);
  }
};

}  // namespace

void runTerminalKeys(const uint8_t* data, size_t size) {
  resetAll();
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("ESCDELAY", "1", 1);  // an Esc alone is decided at once, not after a second
  unsetenv("KAVEL_NOMOUSE");
  unsetenv("KAVEL_SCREEN_CP");
  OnThePty on;
  tcflush(pty().slave, TCIFLUSH);  // nothing of the input before
  require(terminalStart(), "the terminal starts on the pty");
  // A terminal goes on sending: what follows a mouse report left open completes it (the curses
  // library waits for the rest of one). The tail does that for both report forms, as the next
  // keys typed would.
  std::string bytes(reinterpret_cast<const char*>(data), std::min(size, kInputMax));
  bytes += "mmm";
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = write(pty().master, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // A pseudo-terminal passes what was written on a moment later: wait until it is all there.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  for (int waiting = 0; std::chrono::steady_clock::now() < deadline;) {
    if (ioctl(pty().slave, FIONREAD, &waiting) != 0 || waiting >= static_cast<int>(bytes.size())) break;
    usleep(100);
  }
  // Every key decoded while input is waiting, and never more keys than bytes came in.
  size_t keys = 0;
  while (keyPressed()) {
    ReadKeyCode();
    require(++keys <= bytes.size(), "no more keys than bytes");
  }
  terminalStop();
}

}  // namespace kavel::fuzz
