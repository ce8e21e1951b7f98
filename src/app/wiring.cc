#include "app/wiring.h"

#include "app/main_sequence.h"
#include "compose/compose_state.h"
#include "editor/editor_state.h"
#include "address/address_state.h"
#include "core/area_table.h"
#include "core/config.h"
#include "msgbase/activity_log.h"
#include "msgbase/area_scan.h"
#include "msgbase/area_settings.h"
#include "msgbase/msgfile.h"
#include "output/export_options.h"
#include "platform/console.h"
#include "platform/overrides.h"
#include "platform/platform.h"
#include "reader/read_loop.h"
#include "reader/reader_state.h"
#include "reader/translation_commands.h"
#include "startup/config_reader.h"
#include "startup/macros.h"
#include "translate/translate.h"
#include "ui/dialog_box.h"
#include "ui/help_viewer.h"
#include "ui/line_input.h"
#include "ui/screen.h"
#include "ui/terminal.h"

namespace kavel {

namespace {

// A fatal I/O error ends the program at once: the typed text, the reading position and the
// exit report are still written, and the exit code keeps the bits of what was written.
int stopTerminalForFatal() {
  const int written = endRunEarly();
  terminalStop();
  return written;
}


}  // namespace

void resetProgramState() {
  mainState = MainState{};
  resetCoreState();
  resetTranslateState();
  resetUiState();
  resetDialogState();
  resetConfigReaderState();
  resetMacroState();
  resetAreaState();
  resetActivityLogState();
  resetMsgbaseState();
  resetTranslationCommands();
  resetAddressState();
  resetHelpViewerState();
  resetOutputState();
  resetComposeState();
  resetEditorState();
}

void resetAllState() {
  resetPlatformOverrides();
  resetProgramState();
}

void installProgramHooks() {
  setFatalCleanup(stopTerminalForFatal);
}

void removeAllHooks() {
  setFatalCleanup(nullptr);
  setLogFailureHook(nullptr);
  setEmergencyHandler(nullptr);
  setHelpHook(nullptr);
  clearEditorHooks();
}

}  // namespace kavel
