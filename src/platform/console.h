// Console lines written before the screen is taken over ("Reading ...", "ERROR: ...").
// They go to standard output; tests capture them instead.
#pragma once

#include <string>
#include <string_view>

namespace kavel {

// Writes text and a line end. A failed write to standard output is fatal.
void consoleLine(std::string_view text);
// While capture is set, console lines are appended to it (each followed by "\n") instead.
void setConsoleCapture(std::string* capture);

}  // namespace kavel

namespace kavel {

// A run-time input/output error that ends the program (a failed write to the log or to
// standard output; a KAVEL.OUT that cannot be written is left out and the exit code kept):
// the registered cleanup gives the terminal back, the message goes to standard error and the
// process ends with kFatalExitCode.
// The exit code has every area bit set, so a batch job that acts on bits still tosses.
constexpr int kFatalExitCode = 255;
using FatalCleanupFn = void (*)();
void setFatalCleanup(FatalCleanupFn fn);
[[noreturn]] void fatalIoError(std::string_view what);

}  // namespace kavel
