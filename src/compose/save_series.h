// The saves of one composed message: the message itself, then its cross-posts and carbon
// copies, each under its own new number. A failed save stops the series; what was written
// stays, and the user is told which copies were written and which not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/area_pos.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "msgbase/activity_log.h"

namespace kavel {

struct SavedMessage {
  AreaPos area;
  uint16_t number = 0;
  LogAction action = kLogNew;
  std::string toName;  // the addressee it was saved with (carbon copies differ)
  NetAddress destAddr;
};

struct SaveSeries {
  std::vector<SavedMessage> written;    // in the order saved
  std::vector<std::string> notWritten;  // what a failed save left unsaved (itself first)
  std::vector<std::string> skipped;     // carbon copies whose routing question was given up
  int error = 0;                        // the DOS code of the failed save, 0 when none failed
};

// Saves the draft (header and text, and the echomail trailer in an echo area) into `area` and
// records it in the series. replyToId: the MSGID of the message answered, for the REPLY line
// (empty: none); readArea: the area being read (its message list grows at once when it is
// `area`; the log of a cross-reply names it). Gives the DOS code (also kept in series.error).
int saveInSeries(SaveSeries& series, Message& draft, AreaPos area, LogAction action,
                 std::string_view replyToId, AreaPos readArea);

// How a copy not written is named in the error: its area's tag (or name), or, for a carbon
// copy, its addressee and address.
std::string areaLabel(AreaPos area);
std::string carbonCopyLabel(const std::string& name, const NetAddress& address);

// After a failed save: the "DOS ERROR" box. When the series had written something or had
// more than the failed message to write, it also says which were written and which not.
void showSeriesError(const SaveSeries& series);

// A typed text whose save failed stays in the recovery file (the program's directory, else
// fallbackDir), as a hang-up would leave it, and a box names the file. Nothing when no text is
// being held.
void keepUnsavedText(const std::string& fallbackDir);

// The lines "Written: ..." and "Not written: ..." of that box, each list packed into at most
// two lines of a dialog and ended by "+N more" when it does not fit.
std::vector<std::string> seriesErrorLines(const SaveSeries& series);

// A path as dialog lines of at most 40 characters, each broken after a "/" where one falls in
// it; at most five lines, the last ones (those naming the file) kept.
std::vector<std::string> pathDialogLines(std::string_view path);

}  // namespace kavel
