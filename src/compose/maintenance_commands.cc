#include "compose/maintenance_commands.h"

#include "compose/kill_delete.h"
#include "compose/technical_edit.h"
#include "core/area_table.h"
#include "core/header.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "ui/keys.h"

namespace kavel {

void KillCommand() {
  ReaderState& s = readerState;
  if (!KillMessage(s.currentArea, s.currentMsg)) return;
  // The loop snaps onto the next message in the direction of travel and loads it.
  requestReload();
  s.redrawCounters = true;
}

void DeleteCommand() {
  ReaderState& s = readerState;
  if (!DeleteMessages(s.currentArea, s.currentMsg)) return;
  requestReload();
  s.redrawCounters = true;
}

void TechnicalEditCommand() {
  ReaderState& s = readerState;
  if (TechnicalEdit(s.currentArea, s.currentMsg)) requestFreshLoad();
}

void OfferKillAfterReply() {
  const AreaRecord* a = areaAt(readerState.currentArea);
  if (a != nullptr && a->kind != kAreaEcho) readerState.pendingKey = kF2;
}

void OfferKillAfterCopy() {
  ReaderState& s = readerState;
  DrawHeader(readerState.shown.header, s.currentArea, s.currentMsg);
  const bool killed = KillMessage(s.currentArea, s.currentMsg);
  requestReload();
  if (!killed) s.lastShown = 0;
  s.redrawCounters = true;
}

}  // namespace kavel
