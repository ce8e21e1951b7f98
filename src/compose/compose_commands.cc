#include "compose/compose_commands.h"

#include "compose/compose_state.h"
#include "compose/maintenance_commands.h"
#include "compose/reply_flows.h"
#include "reader/reader_state.h"

namespace kavel {

namespace {

// The flows overwrite the text buffer (quoting, the editor) and the status bar: once they went
// that far the message shown is read again and the whole screen drawn; the header panel and
// the counters are drawn again in every case.
void afterFlow(bool done) {
  ReaderState& s = readerState;
  if (done) {
    requestFreshLoad();
    s.redrawScreen = true;
  }
  s.redrawHeader = true;
  s.redrawCounters = true;
}

void runNew(bool another) {
  afterFlow(NewMessage(readerState.currentArea, another));
}

void runReply(ComposeKind kind) {
  ComposeOutcome outcome;
  const bool done = ReplyMessage(kind, readerState.currentArea, readerState.currentMsg, &outcome);
  afterFlow(done);
  // The answered message may be killed only once its answer is safely written.
  if (outcome.saved) OfferKillAfterReply();
}

}  // namespace

void NewCommand() { runNew(false); }
void AnotherCommand() { runNew(true); }
void ReplyCommand() { runReply(kComposeReply); }
void CrossReplyCommand() { runReply(kComposeCrossReply); }

}  // namespace kavel
