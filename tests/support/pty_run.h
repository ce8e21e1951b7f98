// A child process on a pseudo-terminal of its own, for the tests that need a real terminal
// (the terminal backend, the editor on it, the shell's foreground): what the child draws is
// collected, keys are typed into it, and the child reports on a pipe what it found.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace kavel::testing {

struct PtyRun {
  pid_t pid = -1;       // below 0: no pseudo-terminal could be had (the test skips)
  int master = -1;      // the terminal's other end
  int results = -1;     // the read end of the child's report pipe
  std::string output;   // what the child sent to the terminal
  std::string reported; // what the child reported
};

// Runs body in a child on a new pseudo-terminal of cols x rows, as an xterm in a UTF-8 locale
// without mouse reports, the program reset as a fresh process has it; body gets the write end
// of the report pipe, and the child ends with 0 when body returns.
PtyRun startInPty(int cols, int rows, const std::function<void(int report)>& body);
// From the child: text on its report pipe.
void report(int fd, std::string_view text);

// Collects output and reports until cond holds; false when it does not within 20 seconds, or
// when the child has closed both ends without it (never hangs).
bool waitUntil(PtyRun& run, const std::function<bool()>& cond);
// Types bytes on the terminal.
void send(PtyRun& run, std::string_view bytes);
// Waits for the child's end (killed when it has not ended within 20 seconds), collects the
// rest of its output and reports, closes both ends; gives its wait status.
int finish(PtyRun& run);

}  // namespace kavel::testing
