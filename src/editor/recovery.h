// A long answer is never lost to a dropped session: on a hang-up or a terminate signal while
// the editor runs, the text being edited is saved to a recovery file, and the next start says
// where it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/area_pos.h"

namespace kavel {

struct MsgHeader;

constexpr std::string_view kRecoveryFileName = "KAVEL.REC";
constexpr std::string_view kRecoveredNotice = "Recovered text in ";

struct RecoveryState {
  std::string programDirOverride;  // tests; empty = the program's own directory
  AreaPos area;  // setRecoveryArea; none = the area being read
};
extern RecoveryState recoveryState;

// An entry of KAVEL.REC: a separator line with the time, lines naming the area, the addressee
// and the subject (from h), then the text of msgLines, each paragraph on one line (the lines
// of a soft end joined) ended by LF, and an empty line. The separator starts with "=" so that
// nothing takes it for a tear line. Appended to KAVEL.REC in the program's directory, or in
// fallbackDir when that cannot be written; gives the path written, empty when nothing could
// be written. For any moment a typed text is not yet in the message base.
std::string saveRecoveryEntry(std::string_view areaName, const MsgHeader& h,
                              std::string_view fallbackDir);

// The area the text being edited is written for (the composing flows set it with the header
// they show); saveRecoveryText names it, or the area being read when none is set.
void setRecoveryArea(AreaPos area);

// When the editor is running: saveRecoveryEntry of its text for the compose header. The path
// written, empty when the editor is not running or nothing could be written.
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
