#include "compose/forward_commands.h"

#include "compose/forward.h"
#include "compose/maintenance_commands.h"
#include "reader/reader_state.h"

namespace kavel {

namespace {

// The message shown lost its control lines to the save: it is read again.
void forward(ComposeKind kind) {
  if (ForwardMessage(readerState.currentArea, kind)) requestFreshLoad();
}

}  // namespace

void ForwardCommand() { forward(kComposeForward); }

void ReSendCommand() { forward(kComposeReSend); }

void CopyCommand() {
  bool saved = false;
  if (!ForwardMessage(readerState.currentArea, kComposeCopy, &saved)) return;
  // A copy that failed, or was never made, leaves the original as the only one: no kill offer.
  if (saved) {
    OfferKillAfterCopy();
  } else {
    requestFreshLoad();
  }
}

}  // namespace kavel
