#include "compose/maintenance_commands.h"

#include "compose/kill_delete.h"
#include "compose/technical_edit.h"
#include "core/area_table.h"
#include "core/header.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "ui/keys.h"

namespace kavel {

void killCommand(ReaderState& s) {
  if (!KillMessage(s, s.currentArea, s.currentMsg)) return;
  // The loop snaps onto the next message in the direction of travel and loads it.
  requestReload(s);
  s.redrawCounters = true;
}

void deleteCommand(ReaderState& s) {
  if (!DeleteMessages(s.currentArea, s.currentMsg)) return;
  requestReload(s);
  s.redrawCounters = true;
}

void technicalEditCommand(ReaderState& s) {
  if (TechnicalEdit(s.currentArea, s.currentMsg)) requestFreshLoad(s);
}

void offerKillAfterReply(ReaderState& s) {
  const AreaRecord* a = areaAt(s.currentArea);
  if (a != nullptr && a->kind != kAreaEcho) s.pendingKey = kF2;
}

void offerKillAfterCopy(ReaderState& s) {
  DrawHeader(s.shown.header, s.currentArea, s.currentMsg, messageDecoding(s.shown.text));
  const bool killed = KillMessage(s, s.currentArea, s.currentMsg);
  requestReload(s);
  if (!killed) s.lastShown = 0;
  s.redrawCounters = true;
}

}  // namespace kavel
