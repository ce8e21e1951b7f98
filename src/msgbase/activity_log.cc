#include "msgbase/activity_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/config.h"
#include "core/header.h"
#include "platform/text.h"
#include "platform/platform.h"
#include "core/area_table.h"

namespace kavel {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kProgramWord = "KAVEL ";
constexpr std::string_view kDetailPrefix = "  * ";
constexpr size_t kDetailMax = 80;
constexpr size_t kAreaLabelMax = 27;
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct LogState {
  std::FILE* file = nullptr;
  std::string failure;
  LogFailureFn failureHook = nullptr;
};
LogState gLog;

// The first failure closes the log and is said once; nothing is written after it.
void logFailed(int err) {
  if (gLog.file) {
    std::fclose(gLog.file);
    gLog.file = nullptr;
  }
  if (!gLog.failure.empty()) return;
  gLog.failure = "Log file " + config.logFile + " not written (" + std::strerror(err) +
                 "): no further entries this run";
  if (gLog.failureHook) gLog.failureHook(gLog.failure);
}

std::string_view actionWord(uint8_t action) {
  switch (action) {
    case kLogNew: return "New";
    case kLogCrossPost: return "Cross-Post";
    case kLogCarbonCopy: return "Carbon-Copy";
    case kLogForward: return "Forward";
    case kLogReSend: return "Re-Send";
    case kLogCopy: return "Copy";
    case kLogReply: return "Reply";
    case kLogCrossReply: return "Cross-Reply";
    case kLogStoring: return "Storing";
    case kLogBegin: return "Begin";
    default: return "Unknown Action";
  }
}

// Actions whose third line names the area being read instead of the subject.
bool namesSourceArea(uint8_t action) {
  return action == kLogForward || action == kLogReSend || action == kLogCopy ||
         action == kLogCrossReply || action == kLogStoring;
}

std::string twoDigits(int n) {
  std::string s = numberToText(n);
  return s.size() < 2 ? "0" + s : s;
}

// "  5 Jan 14:05:07 KAVEL <word>"
std::string firstLineStart(uint8_t action) {
  LocalTime t = localNow();
  std::string line = "  ";
  line += padLeft(numberToText(t.day), 2);
  line += ' ';
  line += (t.month >= 1 && t.month <= 12) ? kMonths[t.month - 1] : "???";
  line += logTimeText(t.hour, t.minute, t.second);
  line += kProgramWord;
  line += actionWord(action);
  return line;
}

std::string detailLine(std::string_view text) {
  return std::string(kDetailPrefix) + cutTo(text, kDetailMax);
}

void writeLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    out += l;
    out += kLineEnd;
  }
  errno = 0;
  if (std::fwrite(out.data(), 1, out.size(), gLog.file) != out.size() || std::fflush(gLog.file) != 0) {
    logFailed(errno != 0 ? errno : EIO);
  }
}

}  // namespace

std::string logTimeText(int hour, int minute, int second) {
  return " " + numberToText(hour) + ":" + twoDigits(minute) + ":" + twoDigits(second) + " ";
}

std::string logAreaLabel(AreaPos area) {
  const AreaRecord* r = areaAt(area);
  if (!r) return "";
  std::string label(1, areaKindName(r->kind)[0]);
  label += ' ';
  label += r->echoTag.empty() ? r->name : r->echoTag;
  return cutTo(label, kAreaLabelMax);
}

bool logIsOpen() { return gLog.file != nullptr; }

bool OpenLog() {
  closeLog();
  if (config.logFile.empty()) return true;
  // "a" appends, and creates the file when it is missing.
  std::FILE* f = std::fopen(config.logFile.c_str(), "abe");
  if (!f) return false;
  gLog.file = f;
  writeLines({"", firstLineStart(kLogBegin), detailLine("Sysop: " + config.sysopName)});
  return true;
}

void LogEntry(const MsgHeader& header, AreaPos area, uint16_t msgNumber, LogAction action,
              AreaPos sourceArea) {
  if (!gLog.file) return;
  std::string first = firstLineStart(action);
  first += " #";
  first += numberToText(msgNumber);
  first += ' ';
  first += logAreaLabel(area);
  std::string to = "To: " + header.toName + ", " + formatAddress(header.destAddr) + ", " +
                   attributesShort(header.attributes);
  std::string third = namesSourceArea(action) ? "Original Area : " + logAreaLabel(sourceArea)
                                               : "Subj: " + header.subject;
  writeLines({first, detailLine(to), detailLine(third)});
}

void logNote(std::string_view text) {
  if (!gLog.file) return;
  LocalTime t = localNow();
  std::string line = "  " + padLeft(numberToText(t.day), 2) + " " +
                     ((t.month >= 1 && t.month <= 12) ? kMonths[t.month - 1] : "???") +
                     logTimeText(t.hour, t.minute, t.second) + std::string(kProgramWord) +
                     std::string(text);
  writeLines({line});
}

void closeLog() {
  if (!gLog.file) return;
  std::FILE* f = gLog.file;
  gLog.file = nullptr;
  errno = 0;
  if (std::fclose(f) != 0) logFailed(errno != 0 ? errno : EIO);
}

std::string logFailure() { return gLog.failure; }

void setLogFailureHook(LogFailureFn fn) { gLog.failureHook = fn; }

void resetActivityLogState() {
  if (gLog.file) std::fclose(gLog.file);
  gLog = LogState{};
}

}  // namespace kavel
