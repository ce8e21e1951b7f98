// Area scan: which messages an area holds (its counters in the AreaRecord) in one pass over its
// directory, the message list rebuilt for the area being read, and the count scan of every area.
#pragma once

#include <cstdint>
#include <functional>

#include "core/area_pos.h"

namespace kavel {

// Counts the messages of `area` (highest, total, unread; marked reset; lastRead re-read from
// its file). With buildList the message list is rebuilt for it (marks cleared). A count scan of
// the area being read first saves its last-read pointer and keeps its list in step with the
// new counters (marks kept). Shows "Scanning Area # " in the status box.
void ScanArea(AreaPos area, bool buildList);

// The same for a format that lists its numbers itself: `list` hands every message number to its
// argument (in any order, repeats ignored) and gives the area's last-read pointer.
using NumberLister = std::function<uint16_t(const std::function<void(uint16_t)>& add)>;
void scanAreaNumbers(AreaPos area, bool buildList, const NumberLister& list);

// Count-scans every area in table order except those marked dontScan and the store area
// ("KAVEL_STORE"); Esc stops it (other keys are dropped). Gives false when stopped by Esc.
// At start-up (before any area has a message list) the netmail area, which the reader enters
// first, gets its message list from this scan.
bool ScanAllAreas();

// True when the message list of `area` was built by ScanAllAreas at start-up and no scan has
// run since: entering that area then needs no second listing of a directory that was listed a
// moment ago (the largest one, often). Asking ends it, whatever the area: only the first entry
// of the session may take the list.
bool takeStartupList(AreaPos area);

// Message list, origin cache and what the scans learnt of the areas' files back to start-up
// values. The installed hooks stay: they are wiring, not state.
void resetMsgbaseState();

}  // namespace kavel
