#include "platform/printer.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/overrides.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace kavel {

namespace {

constexpr size_t kMessageKeep = 4096;  // of a failing command's output
constexpr const char* kShell = "/bin/sh";
constexpr std::string_view kNotAllTaken = "The print command did not take the whole text";
constexpr std::string_view kNotFinished = "The print command did not finish";


using Clock = std::chrono::steady_clock;

int writeAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EIO || errno == ENOSPC ? kDosDiskWriteError : dosErrorFromErrno(errno);
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

// A path gets the bytes as they are. The open never waits (a FIFO without a reader would block
// for ever); the writes do, as a printer device needs.
PrintResult printToPath(const std::string& path, std::string_view text) {
  PrintResult r;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    // The file is created when missing, so "not found" can only mean its directory.
    r.dosError = errno == ENXIO    ? kDosDeviceWriteFault
                 : errno == ENOENT ? kDosPathNotFound
                                   : dosErrorFromErrno(errno);
    return r;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  r.dosError = writeAll(fd, text);
  if (::close(fd) != 0 && r.dosError == 0) r.dosError = kDosDiskWriteError;
  return r;
}

// The command's own words for its failure: its output without blank lines at the ends.
std::string failureMessage(const std::string& output, int status) {
  std::string text;
  for (const std::string& line : splitTextLines(output)) {
    std::string t = trimBlanks(line);
    if (t.empty()) continue;
    if (!text.empty()) text += '\n';
    text += t;
  }
  if (!text.empty()) return text;
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "exit code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// SIGPIPE ignored while the command's input is written: a command that ends early must give
// an error, not end KAVEL.
struct IgnoreSigpipe {
  struct sigaction old {};
  IgnoreSigpipe() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGPIPE, &ign, &old);
  }
  ~IgnoreSigpipe() { ::sigaction(SIGPIPE, &old, nullptr); }
};

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

int printerPort(std::string_view name) {
  std::string n = upperCase(trimBlanks(name));
  if (!n.empty() && n.back() == ':') n.pop_back();
  if (n == "LPT1") return 1;
  if (n == "LPT2") return 2;
  return 0;
}

std::string printerSetting(int port) {
  std::string var = std::string(kPrinterSettingPrefix) + std::to_string(port);
  const char* v = std::getenv(var.c_str());
  std::string setting = v != nullptr ? trimBlanks(v) : std::string();
  return setting.empty() ? std::string(kDefaultPrinterSetting) : setting;
}

std::string codePageToUtf8(std::string_view text, int codePage) {
  if (codePage == kUtf8CodePage) return std::string(text);
  iconv_t cd = ::iconv_open("UTF-8", codePage == 866 ? "CP866" : "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);  // no tables: bytes as they are
  std::string out;
  out.resize(text.size() * 3 + 16);
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* o = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (::iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      size_t used = static_cast<size_t>(o - out.data());
      out.resize(out.size() * 2);
      o = out.data() + used;
      outLeft = out.size() - used;
      continue;
    }
    // A byte the table lacks shows as '?', so the rest of the page still prints.
    ++in;
    --inLeft;
    if (outLeft == 0) continue;
    *o++ = '?';
    --outLeft;
  }
  out.resize(static_cast<size_t>(o - out.data()));
  ::iconv_close(cd);
  return out;
}

PrintResult runPrintCommand(const std::string& command, std::string_view input, int stallMs) {
  PrintResult r;
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    r.dosError = dosErrorFromErrno(errno);
    closeFd(in[0]);
    closeFd(in[1]);
    return r;
  }
  IgnoreSigpipe guard;
  pid_t pid = ::fork();
  if (pid < 0) {
    r.dosError = dosErrorFromErrno(errno);
    for (int* fd : {&in[0], &in[1], &out[0], &out[1]}) closeFd(*fd);
    return r;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    ::setsid();
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close_range(3, ~0U, 0);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTOU, SIGTTIN})
      ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execl(kShell, "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  closeFd(in[0]);
  closeFd(out[1]);
  ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);

  std::string output;
  size_t sent = 0;
  if (input.empty()) closeFd(in[1]);
  bool stalled = false;
  auto lastProgress = Clock::now();
  while (in[1] >= 0 || out[0] >= 0) {
    pollfd fds[2];
    int n = 0;
    if (in[1] >= 0) fds[n++] = {in[1], POLLOUT, 0};
    if (out[0] >= 0) fds[n++] = {out[0], POLLIN, 0};
    int left = stallMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              Clock::now() - lastProgress)
                                              .count());
    if (left <= 0) {
      stalled = true;
      break;
    }
    int ready = ::poll(fds, static_cast<nfds_t>(n), left);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) continue;  // the time check above ends it
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in[1]) {
        ssize_t w = ::write(in[1], input.data() + sent, input.size() - sent);
        if (w > 0) {
          sent += static_cast<size_t>(w);
          lastProgress = Clock::now();
          if (sent == input.size()) closeFd(in[1]);
        } else if (w < 0 && errno != EINTR && errno != EAGAIN) {
          // The command stopped reading (EPIPE): what it says about it follows on its output.
          if (r.dosError == 0) r.dosError = kDosDeviceWriteFault;
          closeFd(in[1]);
        }
      } else {
        char buf[4096];
        ssize_t got = ::read(out[0], buf, sizeof buf);
        if (got > 0) {
          if (output.size() < kMessageKeep)
            output.append(buf, std::min(static_cast<size_t>(got), kMessageKeep - output.size()));
          lastProgress = Clock::now();
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
          closeFd(out[0]);
        }
      }
    }
  }
  closeFd(in[1]);
  closeFd(out[0]);

  // The command has had its input; it may still be working on it. It gets the stall time to
  // end, then it and everything it started are stopped. Either way it is waited for.
  int status = 0;
  auto waitStart = Clock::now();
  for (;;) {
    if (stalled) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
    }
    pid_t w = ::waitpid(pid, &status, stalled ? 0 : WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) break;
    if (w == 0) {
      if (Clock::now() - waitStart > std::chrono::milliseconds(stallMs)) {
        stalled = true;
        continue;
      }
      ::usleep(2000);
    }
  }

  if (stalled) {
    r.dosError = kDosDeviceWriteFault;
    r.message = std::string(kNotFinished);
    return r;
  }
  const bool exitedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (exitedWell && r.dosError == 0) return r;
  r.dosError = kDosDeviceWriteFault;
  r.message = exitedWell && trimBlanks(output).empty() ? std::string(kNotAllTaken)
                                                       : failureMessage(output, status);
  return r;
}

PrintResult printToSetting(std::string_view setting, std::string_view text, int codePage) {
  std::string s = trimBlanks(setting);
  if (s.empty()) s = std::string(kDefaultPrinterSetting);
  if (s.front() == '|') return runPrintCommand(s.substr(1), codePageToUtf8(text, codePage));
  return printToPath(s, text);
}

PrintResult printText(int port, std::string_view text, int codePage) {
  if (platformOverrides.printer != nullptr) return platformOverrides.printer(port, text);
  return printToSetting(printerSetting(port), text, codePage);
}

}  // namespace kavel
