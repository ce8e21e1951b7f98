// Area scan: which messages an area holds (its counters in the AreaRecord), the message list of
// the area being read, the per-area last-read pointer file and the optional per-area ORIGIN and
// CHARSET files. Areas are named by their position in the area table, from 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavel {

struct MsgEntry {
  uint16_t number = 0;
  bool unreadFlag = false;
  bool markedFlag = false;
};

// The messages of the area being read, ascending by number. entries[0] always exists and holds
// number 0; entries[1..n] are the messages, and n equals the `total` of `area` at all times
// (every operation here keeps both in step). Not capped: up to the 65 535 possible numbers.
struct MsgList {
  std::vector<MsgEntry> entries{MsgEntry{}};
  uint16_t area = 0;  // area position whose list this is; 0 = none built yet
};
extern MsgList msgList;

// Number of entries after entry 0.
inline uint16_t msgListCount() { return static_cast<uint16_t>(msgList.entries.size() - 1); }
// Position (1..count) of the entry holding `number`, or 0 when the list has none.
int msgListIndexOf(uint16_t number);

// The ORIGIN line of the area last asked for (LoadAreaOrigin); the echomail trailer uses it.
struct AreaOriginState {
  std::string areaOrigin;   // at most 80 characters; empty = none
  uint16_t originArea = 0;  // the area whose ORIGIN file areaOrigin holds; 0 = none
};
extern AreaOriginState originState;

// Counts the messages of `area` (highest, total, unread; marked reset; lastRead re-read from
// its file). With buildList the message list is rebuilt for it (marks cleared). A count scan of
// the area being read first saves its last-read pointer and keeps its list in step with the
// new counters (marks kept). Shows "Scanning Area # " in the status box.
void ScanArea(uint16_t area, bool buildList);

// The last-read file of `area`: missing, empty or unreadable reads as 0.
uint16_t ReadLastRead(uint16_t area);
// Replaces the last-read file of `area` (atomically) with its lastRead; 0 writes an empty file.
// Silently skipped when it cannot be written or when the area was never scanned.
void WriteLastRead(uint16_t area);

// Message `number` is being shown: its unread flag goes (and `unread` with it), lastRead :=
// number, also when that moves the pointer back.
void MarkRead(uint16_t area, uint16_t number);

// Moves `number` onto an existing message of the list: forward = the first at or above it,
// backward = the last at or below it, clamped to the first and last message; 0 in an empty list.
void SnapToMessage(uint16_t& number, bool forward, uint16_t area);

// A message was saved into the area being read / into another area.
void ListAdd(uint16_t number, uint16_t area, bool unreadFlag);
void CountAdded(uint16_t number, uint16_t area);
// A message of the area being read was deleted: its entries leave the list and the counters.
void ListRemove(uint16_t number, uint16_t area);
// Orders the list ascending by number and sets `highest` from it.
void SortList(uint16_t area);

// True when originState.areaOrigin holds the first line of the area's ORIGIN file.
bool LoadAreaOrigin(uint16_t area);

// Applies the area's CHARSET file on entering it; writes the translation in force into it
// (after asking). Both do nothing unless more than one translation is loaded.
void LoadAreaCharset(uint16_t area);
void StampAreaCharset(uint16_t area);

// Putting a translation in force (reading its tables, the notice window when asked) belongs to
// the translation subsystem; it installs it here. Gives 0 or an error code; without it an
// area's CHARSET file cannot change the translation in force.
using SwitchTranslationFn = int (*)(uint8_t index, bool notice);
void setSwitchTranslationHook(SwitchTranslationFn fn);

// Count-scans every area in table order except those marked dontScan and the store area
// ("KAVEL_STORE"); Esc stops it (other keys are dropped). Gives false when stopped by Esc.
bool ScanAllAreas();

// Message list, origin cache and what the scans learnt of the areas' files back to start-up
// values. The installed hooks stay: they are wiring, not state.
void resetMsgbaseState();

}  // namespace kavel
