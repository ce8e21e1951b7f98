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
void afterFlow(ReaderState& s, bool done) {
  if (done) {
    requestFreshLoad(s);
    s.redrawScreen = true;
  }
  s.redrawHeader = true;
  s.redrawCounters = true;
}

void runNew(ReaderState& s, bool another) {
  afterFlow(s, NewMessage(s, s.currentArea, another));
}

void runReply(ReaderState& s, ComposeKind kind) {
  ComposeOutcome outcome;
  const bool done = ReplyMessage(s, kind, s.currentArea, s.currentMsg, &outcome);
  afterFlow(s, done);
  // The answered message may be killed only once its answer is safely written.
  if (outcome.saved) offerKillAfterReply(s);
}

}  // namespace

void newCommand(ReaderState& s) { runNew(s, false); }
void anotherCommand(ReaderState& s) { runNew(s, true); }
void replyCommand(ReaderState& s) { runReply(s, kComposeReply); }
void crossReplyCommand(ReaderState& s) { runReply(s, kComposeCrossReply); }

}  // namespace kavel
