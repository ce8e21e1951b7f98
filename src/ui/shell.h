// The shell escape (Shift-F10 in the reader and the editor): the user's shell runs on the
// terminal in its normal mode while KAVEL waits, then everything is as it was: the screen, the
// cursor and the current directory. Nothing is swapped out: the shell runs beside us.
#pragma once

#include <string_view>

namespace kavel {

// The reader's command. A shell that cannot be started says why and waits for any key (a mouse
// click included); the cursor is hidden afterwards.
void DosShell();
// The editor's: after a failed start one key from the keyboard; the cursor is shown afterwards.
void editorDosShell();

// The texts written on the terminal before the shell starts.
constexpr std::string_view kShellSizeStart = "Allocated ";
constexpr std::string_view kShellSizeEnd = " bytes in memory.";
constexpr std::string_view kShellReturnText = "Type EXIT to return to KAVEL";
// "Unable to start <shell>: <reason>".
constexpr std::string_view kShellFailedStart = "Unable to start ";

}  // namespace kavel
