// The one reset of the whole program and the one place where the hooks are installed: every
// subsystem back to its start-up state, and the emergency paths (a fatal error, a hang-up)
// wired or removed. Everything else a lower layer needs is handed to it as a parameter.
#pragma once

namespace kavel {

// Every subsystem's state back to start-up values (the hooks are left as they are: wiring).
// What a test put in place of the machine (platform/overrides.h) stays: a run keeps it.
void resetProgramState();
// resetProgramState, and every test override cleared: the reset between tests.
void resetAllState();
// The hooks as the running program has them.
void installProgramHooks();
// No hook installed anywhere: what a fresh process has before the main sequence runs.
void removeAllHooks();

}  // namespace kavel
