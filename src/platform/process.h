// Running another program in the foreground (the shell escape) and the memory figure shown
// before it. Tests replace the run with a ProcessRunner (platform/overrides.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kavel {

struct ProcessOutcome {
  bool started = false;  // false: it could not be started, error says why
  int error = 0;         // the errno of a failed start
  int exitCode = 0;      // when it ended by itself
  int signal = 0;        // the signal that ended it; 0 when it ended by itself
};

// The user's command interpreter: $SHELL when it is set and not blank, else "/bin/sh".
std::string userShell();

// Runs program (looked up in PATH when it has no "/") with args after its name, in the current
// directory, with this process's environment, every signal at its default action and none
// blocked, and waits until it ends. Meanwhile:
// - interrupt and quit signals are the program's (the keys typed at it): we ignore them;
// - a hang-up or terminate signal sent to us is passed on to the program as a hang-up (an
//   interactive shell ignores SIGTERM), and raised again here once it ended, so that the
//   handlers in place act on it as they would have.
// Afterwards the terminal's foreground belongs to our process group again, even when the
// program took it and was killed before it could give it back.
ProcessOutcome runForeground(const std::string& program,
                             const std::vector<std::string>& args = {});

// What a test runs in place of starting a program.
using ProcessRunner =
    std::function<ProcessOutcome(const std::string& program, const std::vector<std::string>& args)>;

// The resident size of this process in bytes; 0 when the system does not tell.
uint64_t residentMemoryBytes();

}  // namespace kavel
