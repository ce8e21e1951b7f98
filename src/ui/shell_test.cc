// The shell escape with the process run replaced: what the shell is given, what it finds on
// the screen, what is written before it, and that screen, cursor and directory come back.
#include "ui/shell.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "platform/overrides.h"
#include "platform/process.h"
#include "platform/text.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel {
namespace {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headlessStart();
    resetUiState();
    platformOverrides.process = nullptr;
    platformOverrides.consoleCapture = &console_;
    char buf[PATH_MAX];
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    cwd_ = buf;
    const char* shell = std::getenv("SHELL");
    hadShell_ = shell != nullptr;
    if (shell) oldShell_ = shell;
    ::setenv("SHELL", "/usr/local/bin/test-shell", 1);
    // A reader screen to come back to.
    FillRect(1, 1, 80, 25, 7, 1, '.');
    WriteText(1, 25, 0, 7, " Node: 2:280/4242 Test System");
    MoveCursor(20, 7);
    HideCursor();
    before_ = screenDump();
  }
  void TearDown() override {
    platformOverrides.process = nullptr;
    platformOverrides.consoleCapture = nullptr;
    ::chdir(cwd_.c_str());
    if (hadShell_) {
      ::setenv("SHELL", oldShell_.c_str(), 1);
    } else {
      ::unsetenv("SHELL");
    }
  }

  // What the shell saw while it ran.
  struct Seen {
    int runs = 0;
    std::string program;
    std::vector<std::string> args;
    std::string row1;
    bool screenBlank = false;
    int cursorColumn = 0, cursorRow = 0;
    bool cursorVisible = false;
  };
  void fakeShell(Seen& seen, ProcessOutcome outcome, const char* wanderTo = nullptr) {
    platformOverrides.process = [&seen, outcome, wanderTo](const std::string& program,
                                                  const std::vector<std::string>& args) {
      ++seen.runs;
      seen.program = program;
      seen.args = args;
      seen.row1 = RowText(1);
      bool blank = true;
      for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c)
          if (charAt(c, r) != ' ' || attrAt(c, r) != makeAttr(7, 0)) blank = false;
      seen.screenBlank = blank;
      seen.cursorColumn = CursorColumn();
      seen.cursorRow = CursorRow();
      seen.cursorVisible = CursorVisible();
      if (wanderTo) ::chdir(wanderTo);  // as if something had moved us meanwhile
      return outcome;
    };
  }

  std::string console_, cwd_, oldShell_, before_;
  bool hadShell_ = false;
};

ProcessOutcome ranAndExited() {
  ProcessOutcome r;
  r.started = true;
  return r;
}

TEST_F(ShellTest, RunsTheUsersShellOnACleanScreenAndPutsEverythingBack) {
  Seen seen;
  fakeShell(seen, ranAndExited(), "/");
  scriptText("");
  DosShell();

  EXPECT_EQ(seen.runs, 1);
  EXPECT_EQ(seen.program, "/usr/local/bin/test-shell");
  EXPECT_TRUE(seen.args.empty());
  // While it ran: the screen cleared in grey on black, the cursor shown at the top.
  EXPECT_TRUE(seen.screenBlank);
  EXPECT_EQ(seen.cursorColumn, 1);
  EXPECT_EQ(seen.cursorRow, 1);
  EXPECT_TRUE(seen.cursorVisible);
  // Before it: the size of the program, then how to come back.
  std::smatch m;
  ASSERT_TRUE(std::regex_match(console_, m,
                               std::regex("Allocated ([0-9]+) bytes in memory\\.\n\nType EXIT to return to KAVEL\n")))
      << console_;
  EXPECT_GT(std::stoull(m[1]), 100000u);  // a resident size, not a count of pages
  // Afterwards: the screen, the cursor (hidden in the reader) and the directory as before.
  EXPECT_EQ(screenDump(), before_);
  EXPECT_EQ(attrAt(1, 25), makeAttr(0, 7));
  EXPECT_EQ(CursorColumn(), 20);
  EXPECT_EQ(CursorRow(), 7);
  EXPECT_FALSE(CursorVisible());
  EXPECT_EQ(openWindowCount(), 0);
  char buf[PATH_MAX];
  ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
  EXPECT_EQ(std::string(buf), cwd_);
  EXPECT_EQ(scriptRemaining(), 0u);  // no key is waited for after a shell that ran
}

TEST_F(ShellTest, WithoutShellVariableTheSystemShell) {
  ::unsetenv("SHELL");
  Seen seen;
  fakeShell(seen, ranAndExited());
  DosShell();
  EXPECT_EQ(seen.program, "/bin/sh");
}

TEST_F(ShellTest, TheEditorsShellLeavesTheCursorShown) {
  Seen seen;
  fakeShell(seen, ranAndExited());
  editorDosShell();
  EXPECT_EQ(screenDump(), before_);
  EXPECT_TRUE(CursorVisible());
}

TEST_F(ShellTest, AShellThatCannotStartSaysWhyAndWaitsForAKey) {
  ProcessOutcome failed;
  failed.started = false;
  failed.error = ENOENT;
  Seen seen;
  fakeShell(seen, failed);

  // The reader takes any key, a mouse click too; the message is on the screen while it waits.
  clearScript();
  std::string during;
  try {
    DosShell();
  } catch (const ScriptExhausted&) {
    during = RowText(1);
    while (openWindowCount() > 0) CloseWindow();
  }
  EXPECT_EQ(trimRightChar(during),
            "Unable to start /usr/local/bin/test-shell: No such file or directory");
  scriptText("<MouseLeftButton>x");
  DosShell();
  EXPECT_EQ(scriptRemaining(), 1u);
  EXPECT_EQ(screenDump(), before_);
  EXPECT_FALSE(CursorVisible());

  // The editor reads the keyboard: the click is passed over, the key ends the wait.
  clearScript();
  scriptText("<MouseLeftButton>x");
  editorDosShell();
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(screenDump(), before_);
  EXPECT_TRUE(CursorVisible());
}

}  // namespace
}  // namespace kavel
