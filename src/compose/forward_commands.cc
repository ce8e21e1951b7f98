#include "compose/forward_commands.h"

#include "compose/forward.h"
#include "compose/maintenance_commands.h"
#include "reader/reader_state.h"

namespace kavel {

namespace {

// The message shown lost its control lines to the save: it is read again.
void forwardAs(ReaderState& s, ComposeKind kind) {
  if (ForwardMessage(s, s.currentArea, kind)) requestFreshLoad(s);
}

}  // namespace

void forwardCommand(ReaderState& s) { forwardAs(s, kComposeForward); }

void reSendCommand(ReaderState& s) { forwardAs(s, kComposeReSend); }

void copyCommand(ReaderState& s) {
  bool saved = false;
  if (!ForwardMessage(s, s.currentArea, kComposeCopy, &saved)) return;
  // A copy that failed, or was never made, leaves the original as the only one: no kill offer.
  if (saved) {
    offerKillAfterCopy(s);
  } else {
    requestFreshLoad(s);
  }
}

}  // namespace kavel
