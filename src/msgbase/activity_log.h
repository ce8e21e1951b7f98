// The activity log: an optional text file (keyword LOGFILE) with one entry per saved message
// and a "Begin" entry per run. Lines end with CR LF; the file is only ever appended to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/area_pos.h"

namespace kavel {

struct MsgHeader;

enum LogAction : uint8_t {
  kLogNew = 1,
  kLogCrossPost = 3,
  kLogCarbonCopy = 4,
  kLogForward = 5,
  kLogReSend = 6,
  kLogCopy = 7,
  kLogReply = 8,
  kLogCrossReply = 9,
  kLogStoring = 20,
  kLogBegin = 99,
};

// Opens config.logFile for appending (creating it when missing), writes an empty line and the
// Begin entry. True when there is no log to write or it opened (even when the Begin entry
// could not be written: see logFailure); false: start-up code 6.
bool OpenLog();
// One entry for a message saved as number msgNumber in area (a table position); a forward, copy,
// re-send, cross-reply or store names sourceArea, the area read. Does nothing while the log is
// closed.
void LogEntry(const MsgHeader& header, AreaPos area, uint16_t msgNumber, LogAction action,
              AreaPos sourceArea);
// One line "<date> <time> KAVEL <text>" (a start-up notice); nothing while the log is closed.
void logNote(std::string_view text);
// Flushes and closes the log when it is open.
void closeLog();
bool logIsOpen();

// A log that cannot be written never ends the run nor stops a save: the first write that
// fails closes the log for the rest of the run (the message it was for is saved already), and
// logFailure() then names the file and the reason; "" while every entry was written. The
// hook, when set, is called once, at that failure, to say so.
std::string logFailure();
using LogFailureFn = void (*)(const std::string& text);
void setLogFailureHook(LogFailureFn fn);

// The lines an entry is made of (without line ends), from the local clock; exposed for tests.
std::string logAreaLabel(AreaPos area);
std::string logTimeText(int hour, int minute, int second);

void resetActivityLogState();

}  // namespace kavel
