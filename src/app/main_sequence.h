// The program's main sequence: banner, start-up steps, the screen taken over around the read
// loop, the exit report KAVEL.OUT and the exit code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/reader_state.h"

namespace kavel {

constexpr std::string_view kBannerLine1 = "KAVEL Version 3.00";
constexpr std::string_view kBannerLine2 = "FidoNet *.MSG reader and editor for Linux terminals";
constexpr std::string_view kExitReportName = "KAVEL.OUT";
// Free memory that loading areas and the nodelist index must leave.
constexpr uint32_t kHeapReserve = 30000;

// The exit code: bits 0-2 name the kinds of areas written (1 local, 2 echomail, 4 netmail);
// a start that failed, usage errors included, gives 8 alone; a fatal error during the run
// adds 16 to the bits of what was written before it (kFatalExitBit).
constexpr uint8_t kExitLocal = 1, kExitEcho = 2, kExitNetmail = 4;
constexpr uint8_t kExitStartupFailed = 8;

struct MainState {
  uint8_t exitCode = 0;
  bool runStarted = false;  // the screen is taken over and no exit report is written yet
  uint8_t startupError = 0;
  bool startedTall = false;
  uint8_t startCursorRow = 1;
  std::string programDir;  // directory of the running executable, ending in '/'
};
extern MainState mainState;

// The start-up steps in order; 0 or the code of the first that failed.
uint8_t Startup(const std::vector<std::string>& args);

void ScreenTakeOver();
void ScreenGiveBack();

// The exit code from the written flags of the areas; writes KAVEL.OUT into dir (the current
// directory when empty) when an echo area was written, else removes it. A report that cannot
// be written, or a stale one that cannot be removed, is said in *problem (else it is cleared).
uint8_t WriteExitReport(const std::string& dir = "", std::string* problem = nullptr);
// The report's bytes: one line per written echo area with a tag, each ended by CR CR LF.
std::string exitReportText();

// A run that ends before its quit (hang-up, terminate, fatal error): the text being edited or
// waiting to be saved goes to the recovery file, the reading position is kept, the exit report
// is written and whatever it could not do is said on standard error. Gives the bits of what
// was written; 0, doing nothing, when the run has not started or has ended already.
int endRunEarly();

// Before the screen closes at a quit: a box naming the areas whose last-read pointer could not
// be written (nothing when every one is on disk).
void showUnsavedLastReads();

// The whole program: args are the parameters without the program name. Gives the exit code.
int runKavel(const std::vector<std::string>& args);
// The same with the reader's state given (tests look at it afterwards).
int runKavel(ReaderState& reader, const std::vector<std::string>& args);

// Texts of --help and --version (printed without touching the screen).
std::string usageText();
std::string versionText();

}  // namespace kavel
