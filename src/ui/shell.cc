#include "ui/shell.h"

#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/directory_list.h"
#include "platform/process.h"
#include "platform/text.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/screen_names.h"
#include "ui/terminal.h"

namespace kavel {

namespace {

enum class ShellCaller { kReader, kEditor };

void afterShell(ShellCaller caller, const std::string& dir, bool haveDir) {
  CloseWindow();
  if (caller == ShellCaller::kEditor) {
    ShowCursor();
  } else {
    HideCursor();
  }
  // The shell is another process and cannot move us, but what runs before and after it
  // (a test, a hook) may; the directory goes back exactly as it was.
  if (haveDir) setCurrentDirectory(dir);
}

void runShell(ShellCaller caller) {
  // The screen saved and cleared in light grey on black, the cursor at the top.
  ShowCursor();
  OpenWindow(1, 1, kScreenColumns, ScreenRows(), 7, 0, kFrameBlank);
  MoveCursor(1, 1);
  std::string dir;
  const bool haveDir = currentDirectory(dir);
  // A terminal without a second screen shows the cleared one under the shell.
  updateScreen();
  terminalSuspend();

  consoleLine(std::string(kShellSizeStart) + numberToText(static_cast<int64_t>(residentMemoryBytes())) +
              std::string(kShellSizeEnd));
  consoleLine("");
  consoleLine(kShellReturnText);
  const std::string shell = userShell();
  ProcessOutcome run = runForeground(shell);

  if (run.started) {
    // Put the screen back before the terminal is taken over, so it is drawn once, whole.
    afterShell(caller, dir, haveDir);
    terminalResume();
    return;
  }
  terminalResume();
  std::string why = std::string(kShellFailedStart) + shell + ": " + std::strerror(run.error);
  WriteText(1, 1, 7, 0, nameToScreen(why));
  MoveCursor(1, 2);
  if (caller == ShellCaller::kEditor) {
    readKeyboard();
  } else {
    ReadKeyCode();
  }
  afterShell(caller, dir, haveDir);
}

}  // namespace

void DosShell() { runShell(ShellCaller::kReader); }

void editorDosShell() { runShell(ShellCaller::kEditor); }

}  // namespace kavel
