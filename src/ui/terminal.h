// The real terminal (ncursesw): the mirror of the screen memory and the source of keys.
// Only terminal.cc includes curses.
#pragma once

#include <string>

namespace kavel {

// Takes over the terminal: raw keys without flow control or signal keys, short Esc delay,
// colours, mouse where it reports one, the screen rows (25, 43 or 50, the largest it shows).
// Restores it on exit, on SIGINT/SIGTERM/SIGHUP and on a fatal error. False (with a message
// in error) when standard input/output is not a terminal it can use.
bool terminalStart(std::string* error = nullptr);
// Gives the terminal back as it was found. Nothing when it was not started.
void terminalStop();
bool terminalActive();
// Around a shell: the terminal in its normal mode on a cleared screen, then taken over again
// and redrawn.
void terminalSuspend();
void terminalResume();

// Called once when a hang-up or terminate signal is noticed (by the key reader, a pause or a
// key poll), before the terminal is restored. The main sequence registers one that writes the
// last-read pointer and the exit report. It gives the exit code to end with, or a negative
// number to end by the signal itself.
using EmergencyHandler = int (*)();
void setEmergencyHandler(EmergencyHandler handler);

// Cells sent to the terminal since the start (only changed cells are sent).
long terminalCellsWritten();

// Set by the signal handlers; the key reader acts on it. Exposed for tests of the emergency path.
int pendingTerminationSignal();

}  // namespace kavel
