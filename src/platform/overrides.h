// What tests put in place of the machine around the program: the clock, the free memory, the
// start of another program, the printer, where the help file and the recovery file are, and
// the console. The program itself never sets any of it; the one reset of all state clears it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/printer.h"
#include "platform/process.h"

namespace kavel {

struct PlatformOverrides {
  std::optional<LocalTime> clock;    // localNow gives this; none = the real clock
  int64_t freeMemory = -1;           // freeMemoryBytes gives this; negative = the default
  ProcessRunner process;             // runForeground calls this; empty = a real start
  PrintOverride printer = nullptr;   // printText hands the text to this; null = the port
  std::string helpPath;              // the help file; empty = KAVEL.HLP found beside the program
  std::string recoveryDir;           // where KAVEL.REC goes; empty = the program's directory
  std::string* consoleCapture = nullptr;  // console lines appended here; null = standard output
};
extern PlatformOverrides platformOverrides;

void resetPlatformOverrides();

}  // namespace kavel
