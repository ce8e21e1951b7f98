#include "startup/startup_state.h"

#include "core/config.h"
#include "platform/platform.h"
#include "startup/activity_log.h"
#include "startup/areas.h"
#include "startup/config_reader.h"
#include "startup/macros.h"
#include "translate/translate.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

namespace kavel {

void resetStartupState() {
  resetPlatformState();
  resetCoreState();
  resetTranslateState();
  resetUiState();
  resetDialogState();
  resetConfigReaderState();
  resetMacroState();
  resetAreaState();
  resetActivityLogState();
}

}  // namespace kavel
