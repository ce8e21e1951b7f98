// Console lines written before the screen is taken over ("Reading ...", "ERROR: ...").
// They go to standard output; tests capture them instead (platform/overrides.h).
#pragma once

#include <string>
#include <string_view>

namespace kavel {

// Writes text and a line end. A failed write to standard output is fatal. While a test
// captures the console, the text and "\n" are appended to its string instead.
void consoleLine(std::string_view text);

}  // namespace kavel

namespace kavel {

// A run-time input/output error that ends the program (a failed write to standard output):
// the registered cleanup gives the terminal back and writes what a quit writes, the message
// goes to standard error and the process ends with kFatalExitBit added to the bits the
// cleanup gives (the kinds of areas written before the error), so a batch job still tosses
// what was written and knows the run did not end well.
constexpr int kFatalExitBit = 16;
using FatalCleanupFn = int (*)();
void setFatalCleanup(FatalCleanupFn fn);
[[noreturn]] void fatalIoError(std::string_view what);

}  // namespace kavel
