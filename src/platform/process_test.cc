// The foreground run behind the shell escape, with real processes: how a run ended, why one
// did not start, the signals the child gets and the ones we keep, and the terminal's
// foreground coming back after a shell that took it was killed.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>
#include "support/pty_run.h"
#include "support/test_support.h"
#include "platform/overrides.h"

namespace kavel {
namespace {

volatile std::sig_atomic_t gSignalsSeen = 0;
extern "C" void countSignal(int) { gSignalsSeen = gSignalsSeen + 1; }

// Installs a counting handler for sig for the life of the object.
struct CountingHandler {
  int sig;
  struct sigaction old {};
  explicit CountingHandler(int s) : sig(s) {
    gSignalsSeen = 0;
    struct sigaction sa {};
    sa.sa_handler = countSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, &old);
  }
  ~CountingHandler() { sigaction(sig, &old, nullptr); }
};

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { platformOverrides.process = nullptr; }
  void TearDown() override { platformOverrides.process = nullptr; }
};

TEST_F(ProcessTest, ReportsHowTheProgramEnded) {
  struct Case {
    const char* script;
    int exitCode;
    int signal;
  };
  const Case cases[] = {
      {"exit 0", 0, 0},
      {"exit 3", 3, 0},
      {"kill -9 $$", 0, SIGKILL},
      {"kill -TERM $$", 0, SIGTERM},
  };
  for (const Case& c : cases) {
    ProcessOutcome r = runForeground("/bin/sh", {"-c", c.script});
    EXPECT_TRUE(r.started) << c.script;
    EXPECT_EQ(r.exitCode, c.exitCode) << c.script;
    EXPECT_EQ(r.signal, c.signal) << c.script;
  }
  // A name without "/" is looked up in PATH.
  EXPECT_TRUE(runForeground("sh", {"-c", "exit 0"}).started);
}

TEST_F(ProcessTest, AProgramThatCannotStartSaysWhy) {
  testing::TempDir tmp("kavel-process");
  const std::string dir = tmp.dir();
  const std::string plain = std::string(dir) + "/not-a-program";
  ::close(::open(plain.c_str(), O_CREAT | O_WRONLY, 0644));
  struct Case {
    std::string program;
    int error;
  };
  const Case cases[] = {
      {std::string(dir) + "/missing", ENOENT},
      {plain, EACCES},
      {dir, EACCES},
      {"no-such-shell-anywhere", ENOENT},
  };
  for (const Case& c : cases) {
    ProcessOutcome r = runForeground(c.program);
    EXPECT_FALSE(r.started) << c.program;
    EXPECT_EQ(r.error, c.error) << c.program;
  }
}

TEST_F(ProcessTest, TheProgramGetsDefaultSignalsWhateverOursAre) {
  // We ignore SIGINT and block SIGUSR1; a shell that inherited either would survive these.
  struct sigaction ignore {}, oldInt {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigset_t usr1, oldMask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &oldMask);

  EXPECT_EQ(runForeground("/bin/sh", {"-c", "kill -INT $$; exit 0"}).signal, SIGINT);
  EXPECT_EQ(runForeground("/bin/sh", {"-c", "kill -USR1 $$; exit 0"}).signal, SIGUSR1);

  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGINT, &oldInt, nullptr);
}

TEST_F(ProcessTest, InterruptsMeantForTheShellNeverReachUs) {
  CountingHandler handler(SIGINT);
  ProcessOutcome r = runForeground("/bin/sh", {"-c", "kill -INT $PPID; kill -QUIT $PPID; exit 0"});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(gSignalsSeen, 0);
  // Our own handler is in place again afterwards.
  std::raise(SIGINT);
  EXPECT_EQ(gSignalsSeen, 1);
}

TEST_F(ProcessTest, AHangUpIsPassedOnAndRaisedAgainAfterwards) {
  CountingHandler handler(SIGHUP);
  // Without the hang-up passed on, this would wait for the sleep.
  ProcessOutcome r = runForeground("/bin/sh", {"-c", "kill -HUP $PPID; exec sleep 60"});
  EXPECT_EQ(r.signal, SIGHUP);
  EXPECT_EQ(gSignalsSeen, 1);
}

TEST_F(ProcessTest, TheForegroundComesBackFromAKilledInteractiveShell) {
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash here";
  testing::PtyRun run = testing::startInPty(80, 25, [](int) {
    // An interactive shell takes the terminal's foreground for itself; killed, it cannot give
    // it back.
    ::setenv("HISTFILE", "/dev/null", 1);
    ProcessOutcome r = runForeground("/bin/bash", {"--norc", "--noprofile", "-i", "-c", "kill -9 $$"});
    bool back = ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
    ::_exit(!r.started ? 3 : r.signal != SIGKILL ? 4 : back ? 0 : 1);
  });
  if (run.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  const int status = testing::finish(run);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the foreground stayed with the dead shell; "
                                       "3: not started; 4: not killed";
}

TEST_F(ProcessTest, TheUsersShellAndTheOverride) {
  const char* old = std::getenv("SHELL");
  std::string saved = old ? old : "";
  struct Case {
    const char* value;  // nullptr: unset
    const char* shell;
  };
  const Case cases[] = {
      {"/usr/bin/zsh", "/usr/bin/zsh"},
      {"  /bin/dash ", "/bin/dash"},
      {"", "/bin/sh"},
      {"   ", "/bin/sh"},
      {nullptr, "/bin/sh"},
  };
  for (const Case& c : cases) {
    if (c.value) {
      ::setenv("SHELL", c.value, 1);
    } else {
      ::unsetenv("SHELL");
    }
    EXPECT_EQ(userShell(), c.shell) << (c.value ? c.value : "(unset)");
  }
  if (old) {
    ::setenv("SHELL", saved.c_str(), 1);
  } else {
    ::unsetenv("SHELL");
  }

  std::vector<std::string> seen;
  platformOverrides.process = [&](const std::string& program, const std::vector<std::string>& args) {
    seen.push_back(program);
    seen.insert(seen.end(), args.begin(), args.end());
    ProcessOutcome r;
    r.started = true;
    r.exitCode = 7;
    return r;
  };
  EXPECT_EQ(runForeground("/bin/false", {"-x"}).exitCode, 7);
  EXPECT_EQ(seen, (std::vector<std::string>{"/bin/false", "-x"}));
  platformOverrides.process = nullptr;
  EXPECT_EQ(runForeground("/bin/sh", {"-c", "exit 5"}).exitCode, 5);
}

TEST_F(ProcessTest, ResidentSizeIsWhatTheSystemSays) {
  uint64_t before = residentMemoryBytes();
  EXPECT_GT(before, 0u);
  // Touching 64 MiB makes them resident.
  std::vector<char> block(64u << 20);
  for (size_t i = 0; i < block.size(); i += 4096) block[i] = 1;
  volatile char sink = block[block.size() / 2];
  (void)sink;
  EXPECT_GE(residentMemoryBytes(), before + (60u << 20));
}

}  // namespace
}  // namespace kavel
