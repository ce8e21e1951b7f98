#include "editor/recovery.h"

#include <cstdio>
#include <set>

#include "core/area_table.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "editor/editor_state.h"
#include "editor/import.h"
#include "editor/line_ops.h"
#include "platform/overrides.h"
#include "platform/platform.h"
#include "reader/reader_screen.h"
#include "translate/charsets.h"
#include "translate/utf8.h"
#include "ui/terminal.h"

namespace kavel {

RecoveryState recoveryState;

namespace {

constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string twoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

std::string programDir() {
  const std::string& fixed = platformOverrides.recoveryDir;
  return fixed.empty() ? programDirectory() : withTrailingSeparator(fixed);
}

// The entry is UTF-8 throughout, so the import (F2) reads it back as it was typed.
std::string recoveryText(std::string_view areaName, const Message& m) {
  const MsgLines& t = m.text;
  const TextDecoding textSet = messageDecoding(t), headerSet = headerDecoding(m.header);
  const std::string toName = asUtf8(m.header.toName, headerSet);
  const std::string subject = asUtf8(m.header.subject, headerSet);
  LocalTime now = localNow();
  std::string out = "=== KAVEL: text being edited, saved " + twoDigits(now.day) + " " +
                    std::string(kMonths[(now.month + 11) % 12]) + " " + twoDigits(now.year % 100) +
                    "  " + twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" +
                    twoDigits(now.second) + " ===\n";
  out += "Area:    " + std::string(areaName) + "\n";
  out += "To:      " + std::string(toName) + "\n";
  out += "Subject: " + std::string(subject) + "\n\n";
  // A paragraph the editor wrapped is one line here, as it was typed: the lines of a soft end
  // are put together as saving and reading put them (a break inside a word joins the word).
  const int last = lastLineOf(t);
  for (int k = 1; k <= last; ++k) {
    const std::string line = asUtf8(t.lines[static_cast<size_t>(k)], textSet);
    if (t.lineFlags[static_cast<size_t>(k)] == kSoftBreak && k < last) {
      size_t end = line.size();
      while (end >= 2 && line[end - 1] == ' ' && line[end - 2] == ' ') --end;
      out.append(line, 0, end);
    } else {
      out += line;
      out += '\n';
    }
  }
  out += '\n';
  return out;
}

// Appends by writing the whole file anew: a crash half-way leaves the older texts intact.
bool appendTo(const std::string& dir, const std::string& text, std::string& path) {
  if (dir.empty() || !directoryExists(dir)) return false;
  path = joinNoCase(dir, kRecoveryFileName);
  std::string old;
  if (fileExists(path) && !readWholeFile(path, old)) return false;
  return writeFileAtomic(path, old + text) == 0;
}

}  // namespace

std::string saveRecoveryEntry(std::string_view areaName, const Message& m,
                              std::string_view fallbackDir) {
  const std::string text = recoveryText(areaName, m);
  std::string path;
  if (appendTo(programDir(), text, path)) return path;
  if (appendTo(std::string(fallbackDir), text, path)) return path;
  return "";
}

void setRecoveryTarget(AreaPos area, const Message& message) {
  recoveryState.area = area;
  recoveryState.message = &message;
}

std::string saveRecoveryText(std::string_view fallbackDir) {
  if (!editorState.active && !recoveryState.textHeld) return "";
  const AreaRecord* area = areaAt(recoveryState.area);
  const Message* m = recoveryState.message != nullptr ? recoveryState.message : editorState.message;
  if (m == nullptr) return "";
  return saveRecoveryEntry(area != nullptr ? area->name : std::string(), *m, fallbackDir);
}

void emergencySaveEditorText(std::string_view fallbackDir) {
  if (!editorState.active && !recoveryState.textHeld) return;
  std::string path = saveRecoveryText(fallbackDir);
  // The terminal first, so the line is not lost behind the full-screen picture.
  terminalStop();
  std::string line = path.empty() ? "KAVEL: the text being edited could not be saved\n"
                                  : "KAVEL: the text being edited is saved in " + path + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

std::vector<std::string> recoveredTextNotices() {
  std::vector<std::string> dirs{programDir()};
  for (const AreaRecord& a : areaTable.areas) dirs.push_back(a.path);
  std::set<std::string> seen;
  std::vector<std::string> notices;
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    // The name KAVEL writes and its lower case, one lstat each: matching every spelling would
    // list every area directory at start-up, which costs as long again as the scan of all the
    // areas (a recovery file in another case is still appended to, and found with these two
    // when it is the usual "kavel.rec").
    const std::string base = withTrailingSeparator(dir);
    for (const std::string& name : {std::string(kRecoveryFileName), lowerAscii(kRecoveryFileName)}) {
      const std::string path = base + name;
      if (!fileExists(path) || !seen.insert(path).second) continue;
      notices.push_back(std::string(kRecoveredNotice) + path);
      break;
    }
  }
  return notices;
}

void resetRecoveryState() { recoveryState = RecoveryState{}; }

}  // namespace kavel
