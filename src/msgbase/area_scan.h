// Area scan: which messages an area holds (its counters in the AreaRecord) in one pass over its
// directory, the message list rebuilt for the area being read, and the count scan of every area.
#pragma once

#include <cstdint>

#include "core/area_pos.h"

namespace kavel {

// Counts the messages of `area` (highest, total, unread; marked reset; lastRead re-read from
// its file). With buildList the message list is rebuilt for it (marks cleared). A count scan of
// the area being read first saves its last-read pointer and keeps its list in step with the
// new counters (marks kept). Shows "Scanning Area # " in the status box.
void ScanArea(AreaPos area, bool buildList);

// Count-scans every area in table order except those marked dontScan and the store area
// ("KAVEL_STORE"); Esc stops it (other keys are dropped). Gives false when stopped by Esc.
bool ScanAllAreas();

// Message list, origin cache and what the scans learnt of the areas' files back to start-up
// values. The installed hooks stay: they are wiring, not state.
void resetMsgbaseState();

}  // namespace kavel
