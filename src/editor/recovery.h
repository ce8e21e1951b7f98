// A long answer is never lost to a dropped session: on a hang-up or a terminate signal while
// the editor runs, the text being edited is saved to a recovery file, and the next start says
// where it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavel {

constexpr std::string_view kRecoveryFileName = "KAVEL.REC";
constexpr std::string_view kRecoveredNotice = "Recovered text in ";

struct RecoveryState {
  std::string programDirOverride;  // tests; empty = the program's own directory
};
extern RecoveryState recoveryState;

// When the editor is running: its text (lines 1 to the last non-empty one, each ended by LF,
// after a line naming the time) appended to KAVEL.REC in the program's directory, or in
// fallbackDir when that cannot be written. The path written, empty when the editor is not
// running or nothing could be written.
std::string saveRecoveryText(std::string_view fallbackDir);

// For the emergency handler (hang-up, SIGTERM): saveRecoveryText, then, when something was
// saved, the terminal given back and one line on standard error naming the file. Nothing when
// the editor is not running.
void emergencySaveEditorText(std::string_view fallbackDir);

// One "Recovered text in <path>" line for every recovery file in the program's directory and
// in the area directories, for the start-up to show.
std::vector<std::string> recoveredTextNotices();

void resetRecoveryState();

}  // namespace kavel
