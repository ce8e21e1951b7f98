// The program's main sequence: banner, start-up steps, the screen taken over around the read
// loop, the exit report KAVEL.OUT and the exit code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavel {

constexpr std::string_view kBannerLine1 = "KAVEL Version 3.00";
constexpr std::string_view kBannerLine2 = "FidoNet *.MSG reader and editor for Linux terminals";
constexpr std::string_view kExitReportName = "KAVEL.OUT";
// Free memory that loading areas and the nodelist index must leave.
constexpr uint32_t kHeapReserve = 30000;

struct MainState {
  uint8_t exitCode = 0;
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
// directory when empty) when an echo area was written, else removes it.
uint8_t WriteExitReport(const std::string& dir = "");
// The report's bytes: one line per written echo area with a tag, each ended by CR CR LF.
std::string exitReportText();

// The whole program: args are the parameters without the program name. Gives the exit code.
int runKavel(const std::vector<std::string>& args);

// Texts of --help and --version (printed without touching the screen).
std::string usageText();
std::string versionText();

}  // namespace kavel
