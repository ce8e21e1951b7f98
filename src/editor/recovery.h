// A long answer is never lost to a dropped session: on a hang-up or a terminate signal while
// the editor runs, the text being edited is saved to a recovery file, and the next start says
// where it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/area_pos.h"

namespace kavel {

struct Message;

constexpr std::string_view kRecoveryFileName = "KAVEL.REC";
constexpr std::string_view kRecoveredNotice = "Recovered text in ";

struct RecoveryState {
  AreaPos area;                       // setRecoveryTarget; none = no area named
  const Message* message = nullptr;   // none = the message the editor was handed last
  bool textHeld = false;              // a HeldText is alive
};
extern RecoveryState recoveryState;

// The text the editor gave back stays recoverable while the questions after the editor run
// (carbon copies, routing, cross-posts, the change menu) and until it is in the message base:
// while a HeldText lives and is not released, a hang-up saves that text as it saves a text
// still being edited.
class HeldText {
 public:
  HeldText() { recoveryState.textHeld = true; }
  ~HeldText() { release(); }
  HeldText(const HeldText&) = delete;
  HeldText& operator=(const HeldText&) = delete;
  // The text is stored, or given up by the user.
  void release() { recoveryState.textHeld = false; }
};

// An entry of KAVEL.REC: a separator line with the time, lines naming the area, the addressee
// and the subject (from m's header), then m's text, each paragraph on one line (the lines
// of a soft end joined) ended by LF, and an empty line. The entry is UTF-8 (text not in UTF-8
// is decoded in its message's set), so an import reads it back as it was typed. The separator starts with "=" so that
// nothing takes it for a tear line. Appended to KAVEL.REC in the program's directory, or in
// fallbackDir when that cannot be written; gives the path written, empty when nothing could
// be written. For any moment a typed text is not yet in the message base.
std::string saveRecoveryEntry(std::string_view areaName, const Message& m,
                              std::string_view fallbackDir);

// The message the text being edited is for: its area and the message (the composing flows give
// the draft as they show it, Change Message the message changed). The message must outlive
// the editing and the HeldText.
void setRecoveryTarget(AreaPos area, const Message& message);

// When the editor is running, or a HeldText holds the text it gave back: saveRecoveryEntry of
// the target set (no area name and the message the editor was handed when none is). The path
// written, empty when the editor is not running or nothing could be written.
std::string saveRecoveryText(std::string_view fallbackDir);

// For the emergency handler (hang-up, SIGTERM): saveRecoveryText, then, when something was
// saved, the terminal given back and one line on standard error naming the file. Nothing when
// neither the editor runs nor a text is held.
void emergencySaveEditorText(std::string_view fallbackDir);

// One "Recovered text in <path>" line for every recovery file in the program's directory and
// in the area directories, for the start-up to show.
std::vector<std::string> recoveredTextNotices();

void resetRecoveryState();

}  // namespace kavel
