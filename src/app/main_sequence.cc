#include "app/main_sequence.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "address/nodelist.h"
#include "address/user_list.h"
#include "app/commands.h"
#include "app/wiring.h"
#include "editor/recovery.h"
#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "platform/text.h"
#include "msgbase/area_scan.h"
#include "platform/config_location.h"
#include "platform/data_files.h"
#include "platform/platform.h"
#include "reader/read_loop.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "msgbase/activity_log.h"
#include "msgbase/last_read.h"
#include "ui/dialog_box.h"
#include "core/area_table.h"
#include "startup/config_reader.h"
#include "platform/console.h"
#include "startup/macros.h"
#include "translate/tlt_file.h"
#include "translate/translate.h"
#include "ui/buttons.h"
#include "ui/colors.h"
#include "ui/screen.h"
#include "ui/terminal.h"

namespace kavel {

MainState mainState;

namespace {

// The reader of the run in progress, for the emergency end: it saves that reader's position.
// Set while the screen is taken over.
ReaderState* gRunning = nullptr;

constexpr std::string_view kErrorPrefix = "ERROR: ";
constexpr std::string_view kVersion = "3.00";
// Start-up needs more than the reserve plus the text buffer and a margin free.
constexpr uint32_t kStartupMemory = kHeapReserve + 25500;
constexpr int kScreenSlot = 1;


// One line on standard error, after the screen is given back.
void errorLine(std::string_view text) {
  std::string line = "KAVEL: " + std::string(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// Said once, over the screen, when the log could not take an entry.
void showLogFailure(const std::string&) {
  const std::string& path = config.logFile;
  askDialog({"Can't write logfile", path.size() <= kDialogTextMax ? path : fileNameOf(path),
             "No further entries this run."},
            {kOkButton});
}

// The end of every run that got going: the log closed, the exit report written, then on
// standard error each thing the run could not write. Gives the exit code's area bits.
uint8_t finishRun() {
  closeLog();
  std::string reportProblem;
  const uint8_t code = WriteExitReport("", &reportProblem);
  for (const std::string& line : unsavedLastReadLines()) errorLine(line);
  if (!logFailure().empty()) errorLine(logFailure());
  if (!reportProblem.empty()) errorLine(reportProblem);
  return code;
}

void printLine(std::string_view text) { consoleLine(text); }

}  // namespace

uint8_t Startup(const std::vector<std::string>& args) {
  // A run starts from nothing: default settings, empty headers.
  resetConfig();
  resetHeaderState();
  // The data files and the default configuration are looked for beside the program.
  mainState.programDir = programDirectory();
  resetAreaState();
  // Refused before anything is read when the text buffer and its reserve would not fit.
  if (freeMemoryBytes() <= kStartupMemory) return kErrNoMemory;
  // The command line may name another configuration than KAVEL.CFG beside the program.
  configFileName = findDefaultConfig(mainState.programDir, kDefaultConfigName).path;
  readCommandLine(args);
  // Default colours first: COLORS lines in the configuration change them.
  SetDefaultColors();
  // KAVEL.TLT is read once, here, so that a switch later never fails half-way. Without one,
  // the identity tables named "none" are all there is.
  loadTranslations(findDataFile(kTranslationFileName));
  setCurrentTranslation(identityTranslation());
  // KAVEL.CFG, and the BINKLEY.CFG and AREAS.BBS it names (or BINKLEY.CFG alone).
  if (uint8_t code = readConfiguration()) return code;
  // What a run cannot do without (a sysop, a system name, an address, a point's net, the
  // netmail area, a translation that exists); each has its own exit code.
  if (uint8_t check = checkConfiguration()) return static_cast<uint8_t>(check + kCheckCodeOffset);
  // The nodelist, the user list and the nodelist index; the index is held in memory whole.
  if (uint8_t code = openNodelist()) return code;
  if (uint8_t code = checkUserListAtStartup()) return code;
  if (uint8_t code = loadNodelistIndex()) return code;
  // The log opens last: a start that failed above leaves no entry.
  if (!OpenLog()) return kErrLogFile;
  // The configured translation in force (0, the identity, when none is loaded).
  if (config.translation > translateState.lastTranslation) config.translation = 0;
  switchTranslation(config.translation);
  translateState.activeIndex = config.translation;
  translateState.areaIndex = config.translation;
  // The SYSTEM name as configured, which the AKA list offers back after a switch.
  configSystemName = config.systemName;
  return 0;
}

void ScreenTakeOver() {
  mainState.startedTall = ScreenRows() > kNormalRows;
  mainState.startCursorRow = static_cast<uint8_t>(CursorRow());
  SaveScreen(kScreenSlot);
  HideCursor();
  if (HasEgaVga()) {
    if (config.screenLines == kScreenLinesEga && ScreenRows() == kNormalRows) {
      SetEgaLines();
    } else if (config.screenLines == kScreenLinesNoEga && ScreenRows() > kNormalRows) {
      SetNormalLines();
    }
  }
  DrawFrame();
  DrawBottomBar();
}

void ScreenGiveBack() {
  if (mainState.startedTall) {
    SetEgaLines();
  } else {
    SetNormalLines();
  }
  RestoreScreen(kScreenSlot);
  releaseScreen(kScreenSlot);
  MoveCursor(1, mainState.startCursorRow);
  ShowCursor();
}

void showUnsavedLastReads() {
  const std::vector<UnsavedLastRead> unsaved = unsavedLastReads();
  if (unsaved.empty()) return;
  std::string where = unsaved[0].label;
  if (unsaved.size() > 1) where += " +" + numberToText(static_cast<int64_t>(unsaved.size() - 1)) + " more";
  askDialog({"Last-read pointer not saved", where, fileErrorText(unsaved[0].error)}, {kOkButton});
}

int endRunEarly() {
  if (!mainState.runStarted) return 0;
  mainState.runStarted = false;
  // A text being edited, or typed and not yet saved, goes to the recovery file first: a
  // dropped ssh session never loses it.
  const AreaRecord* area = gRunning != nullptr ? areaAt(gRunning->currentArea) : nullptr;
  emergencySaveEditorText(area ? area->path : std::string());
  if (gRunning != nullptr) saveReadingPosition(*gRunning);
  terminalStop();
  const uint8_t code = finishRun();
  closeNodelist();
  return code;
}

std::string exitReportText() {
  std::string out;
  for (const AreaRecord& a : areaTable.areas) {
    if (a.written && a.kind == kAreaEcho && !a.echoTag.empty()) {
      out += a.echoTag;
      out += "\r\r\n";
    }
  }
  return out;
}

namespace {

// The written JAM areas, one "base path, highest number" line each, added to echomail.jam and
// netmail.jam in dir (crashmail SCANDOTJAM reads the path of each line and scans that area);
// lines another program put there stay. Gives what could not be written, "" when all was.
std::string writeJamLists(const std::string& dir) {
  std::string said;
  const std::pair<std::string_view, AreaKind> lists[] = {{"echomail.jam", kAreaEcho},
                                                         {"netmail.jam", kAreaNetmail}};
  for (const auto& [name, kind] : lists) {
    std::string lines;
    for (const AreaRecord& a : areaTable.areas) {
      if (a.written && a.kind == kind && a.format == BaseFormat::jam)
        lines += a.path + " " + std::to_string(a.highest) + "\n";
    }
    if (lines.empty()) continue;
    const std::string path = joinNoCase(dir, name);
    std::string old;
    if (!readWholeFile(path, old)) old.clear();
    if (!old.empty() && old.back() != '\n') old += '\n';
    if (int rc = writeFileAtomic(path, old + lines); rc != 0) {
      if (!said.empty()) said += "; ";
      said += path + " not written: " + fileErrorText(rc);
    }
  }
  return said;
}

}  // namespace

uint8_t WriteExitReport(const std::string& dir, std::string* problem) {
  if (problem != nullptr) problem->clear();
  uint8_t code = 0;
  bool echo = false;
  for (const AreaRecord& a : areaTable.areas) {
    if (!a.written) continue;
    switch (a.kind) {
      case kAreaLocal: code |= kExitLocal; break;
      case kAreaEcho: code |= kExitEcho; echo = true; break;
      case kAreaNetmail: code |= kExitNetmail; break;
      default: break;
    }
  }
  // The report already there, whatever the case of its name.
  std::string path = joinNoCase(dir, kExitReportName);
  std::string said = writeJamLists(dir);
  // Written whole or not at all; a stale report from an earlier run must not stay behind
  // instead (the exit code still says that echomail was written).
  if (echo) {
    if (int rc = writeFileAtomic(path, exitReportText()); rc != 0) {
      if (!said.empty()) said += "; ";
      said += std::string(kExitReportName) + " not written in " + path + ": " + fileErrorText(rc) +
             " (the exit code still tells what was written)";
    } else {
      if (problem != nullptr) *problem = said;
      return code;
    }
  }
  // A report that is not there is what a run without echomail leaves.
  if (int rc = removeFile(path); rc != 0 && rc != kDosFileNotFound && rc != kDosPathNotFound) {
    if (!said.empty()) said += "; ";
    said += "the stale " + path + " of an earlier run could not be removed: " + fileErrorText(rc);
  }
  if (problem != nullptr) *problem = said;
  return code;
}

std::string usageText() {
  return "Usage: kavel [-C <config file>] [-L <last-read file name>] [-N <sysop name>]\n"
         "  -C  the configuration file; without it the first of\n" +
         describeConfigLookup(findDefaultConfig(programDirectory(), kDefaultConfigName), "      ") +
         "  -L  the name of the last-read file in each area (default: LASTREAD)\n"
         "  -N  the sysop's name, \"_\" for blanks (John_Smith)\n"
         "      Each value may follow its letter in the same word (-C/fido/kavel.cfg) or in\n"
         "      the next one (-C /fido/kavel.cfg).\n"
         "  -h, --help  this text\n"
         "  --version   the version\n"
         "Exit code, a sum of:\n"
         "  1, 2, 4  local, echomail, netmail areas written (KAVEL.OUT names the echo areas)\n"
         "  8        the start failed (alone; usage errors too): nothing was written\n"
         "  16       a fatal error ended the run; the other bits tell what was written before\n";
}

std::string versionText() { return "KAVEL " + std::string(kVersion) + "\n"; }

int runKavel(const std::vector<std::string>& args) {
  ReaderState reader;
  return runKavel(reader, args);
}

int runKavel(ReaderState& reader, const std::vector<std::string>& args) {
  const CommandLine line = parseCommandLine(args);
  if (line.help || line.version) {
    std::string text = line.help ? usageText() : versionText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : kExitStartupFailed;
  }
  if (!line.error.empty()) {
    const std::string text = "kavel: " + line.error + "\n" + usageText();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    return kExitStartupFailed;
  }

  resetProgramState();
  installProgramHooks();

  printLine(kBannerLine1);
  printLine(kBannerLine2);
  printLine("");

  mainState.startupError = Startup(args);
  if (mainState.startupError != 0) {
    printLine(std::string(kErrorPrefix) + errorText(mainState.startupError));
    mainState.exitCode = kExitStartupFailed;
  } else {
    // Said on the console, in the log, and in a dialog over the first screen (the full screen
    // covers the console at once).
    const std::vector<std::string> recovered = recoveredTextNotices();
    for (const std::string& notice : recovered) {
      printLine(notice);
      logNote(notice);
    }
    if (!recovered.empty()) {
      reader.startNotice = {std::string(trimBlanks(kRecoveredNotice))};
      for (const std::string& notice : recovered)
        reader.startNotice.push_back(notice.substr(kRecoveredNotice.size()));
    }
    std::string terminalError;
    if (!terminalStart(&terminalError)) {
      printLine(std::string(kErrorPrefix) + terminalError);
      mainState.exitCode = kExitStartupFailed;
    } else {
      reapplyColors();
      ScreenTakeOver();
      mainState.runStarted = true;
      gRunning = &reader;
      setEmergencyHandler(endRunEarly);
      setLogFailureHook(showLogFailure);
      // The Begin entry may have failed already.
      if (!logFailure().empty()) showLogFailure(logFailure());
      try {
        if (config.scanAreas) ScanAllAreas();
        ReadLoop(reader, readerCommands());
        showUnsavedLastReads();
        setEmergencyHandler(nullptr);
        mainState.runStarted = false;
        ScreenGiveBack();
        terminalStop();
        mainState.exitCode = finishRun();
      } catch (const std::exception& e) {
        // Whatever was written stays written and is reported, as after a fatal I/O error.
        setEmergencyHandler(nullptr);
        const int written = endRunEarly();
        errorLine(std::string("fatal error: ") + e.what());
        mainState.exitCode = static_cast<uint8_t>(kFatalExitBit | written);
      }
    }
  }
  closeLog();
  closeNodelist();
  gRunning = nullptr;
  removeAllHooks();
  return mainState.exitCode;
}

}  // namespace kavel
