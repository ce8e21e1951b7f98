// The editor on a real terminal (a pseudo-terminal): the control keys a terminal would take for
// itself (^S ^Q ^Z ^C ^V ^Y) reach it, and a hang-up or terminate signal while editing leaves
// the text in the recovery file.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "reader/reader_state.h"
#include "core/msgtext.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "editor/recovery.h"
#include "support/test_support.h"
#include "ui/terminal.h"

namespace kavel {
namespace {

using Clock = std::chrono::steady_clock;

struct Child {
  pid_t pid = -1;
  int master = -1;
  int results = -1;
  std::string output, reported;
};

int saveOnEmergency() {
  emergencySaveEditorText("");
  return 0;
}

// The editor in a child on a pseudo-terminal; it reports "ready", then the text it ended with.
Child startEditor(const std::string& programDir) {
  Child c;
  int fds[2];
  if (pipe(fds) != 0) return c;
  struct winsize ws {};
  ws.ws_col = 80;
  ws.ws_row = 25;
  c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
  if (c.pid == 0) {
    close(fds[0]);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("KAVEL_NOMOUSE", "1", 1);
    unsetenv("ESCDELAY");
    testing::resetProgram();
    resetEditorState();
    recoveryState.programDirOverride = programDir;
    if (!TerminalStart()) _exit(2);
    setEmergencyHandler(saveOnEmergency);
    ssize_t n = write(fds[1], "ready\n", 6);
    bool saved = EditText(readerState.shown, false);
    TerminalStop();
    std::string text;
    for (int k = 1; k <= lastLine(readerState.shown.text); ++k) text += readerState.shown.text.lines[static_cast<size_t>(k)] + "|";
    text += saved ? "saved\n" : "not saved\n";
    n = write(fds[1], text.data(), text.size());
    (void)n;
    _exit(0);
  }
  close(fds[1]);
  c.results = fds[0];
  return c;
}

bool waitFor(Child& c, const std::function<bool()>& cond) {
  auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!cond()) {
    if (Clock::now() > deadline) return false;
    struct pollfd p[2] = {{c.master, POLLIN, 0}, {c.results, POLLIN, 0}};
    if (poll(p, 2, 50) <= 0) continue;
    char buf[4096];
    if (p[0].revents & POLLIN) {
      ssize_t n = read(c.master, buf, sizeof buf);
      if (n > 0) c.output.append(buf, static_cast<size_t>(n));
    }
    if (p[1].revents & POLLIN) {
      ssize_t n = read(c.results, buf, sizeof buf);
      if (n > 0) c.reported.append(buf, static_cast<size_t>(n));
    }
    if ((p[0].revents & POLLHUP) && (p[1].revents & POLLHUP) && !(p[1].revents & POLLIN)) return cond();
  }
  return true;
}

void send(Child& c, std::string_view bytes) {
  ssize_t n = write(c.master, bytes.data(), bytes.size());
  (void)n;
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // past the Esc delay
}

int reap(Child& c) {
  int status = 0;
  auto deadline = Clock::now() + std::chrono::seconds(20);
  while (waitpid(c.pid, &status, WNOHANG) != c.pid) {
    waitFor(c, [] { return true; });
    char buf[4096];
    ssize_t n = read(c.master, buf, sizeof buf);
    if (n > 0) c.output.append(buf, static_cast<size_t>(n));
    if (Clock::now() > deadline) {
      kill(c.pid, SIGKILL);
      waitpid(c.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  waitFor(c, [&] { return c.reported.find('\n', c.reported.find('\n') + 1) != std::string::npos; });
  close(c.master);
  close(c.results);
  return status;
}

TEST(EditorOnATerminal, ControlKeysTheTerminalWouldTakeReachTheEditor) {
  testing::TempDir dir("kavel-editor-pty");
  Child c = startEditor(dir.path);
  if (c.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_TRUE(waitFor(c, [&] { return c.reported.find("ready\n") != std::string::npos; }));
  // ^S left, ^V overwrite and back, ^Y delete line, ^Q L restore it, ^Z scroll, ^C page down.
  send(c, "abc\x13X\x16Y\x16\rline2\x19\x11l\x1a\x03");
  send(c, "\x1b");
  send(c, "S");
  int status = reap(c);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(c.reported, "ready\nabXY|line2|saved\n");
}

TEST(EditorOnATerminal, APasteOfSeveralKilobytesArrivesWholeAndInOrder) {
  testing::TempDir dir("kavel-editor-pty");
  Child c = startEditor(dir.path);
  if (c.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_TRUE(waitFor(c, [&] { return c.reported.find("ready\n") != std::string::npos; }));
  std::string paste, expected;
  for (int i = 0; i < 120; ++i) {
    std::string line = "line " + std::to_string(i) + " of the pasted text, with some words";
    paste += line + "\r";
    expected += line + "|";
  }
  ssize_t n = write(c.master, paste.data(), paste.size());  // about 5 KB at once
  ASSERT_EQ(n, static_cast<ssize_t>(paste.size()));
  // The terminal keeps input in order: the Esc after it comes after the whole paste.
  send(c, "\x1b");
  send(c, "S");
  reap(c);
  EXPECT_EQ(c.reported, "ready\n" + expected + "saved\n");
}

TEST(EditorOnATerminal, AHangUpOrTerminateWhileEditingSavesTheText) {
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    testing::TempDir dir("kavel-editor-pty");
    Child c = startEditor(dir.path);
    if (c.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
    ASSERT_TRUE(waitFor(c, [&] { return c.reported.find("ready\n") != std::string::npos; }));
    send(c, "a long answer\rnot saved yet");
    ASSERT_TRUE(waitFor(c, [&] { return c.output.find("saved yet") != std::string::npos; }));
    kill(c.pid, sig);
    int status = reap(c);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string saved = testing::readBytes(dir / "KAVEL.REC");
    EXPECT_NE(saved.find("a long answer\nnot saved yet\n"), std::string::npos) << saved;
    EXPECT_NE(c.output.find("the text being edited is saved in"), std::string::npos);
    EXPECT_EQ(c.reported, "ready\n");  // it ended at once, not through the quit question
  }
}

}  // namespace
}  // namespace kavel
