// One reset for everything up to and including start-up: platform, core, translation tables,
// screen and dialogs, the configuration readers, macros, the area table and the activity log.
#pragma once

namespace kavel {

void resetStartupState();

}  // namespace kavel
