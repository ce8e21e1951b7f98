// The message list of the area being read: its message numbers ascending, each with its unread
// and marked flag, kept in step with the area's counters by every operation here.
#pragma once

#include <cstdint>
#include <vector>

#include "core/area_pos.h"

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
  AreaPos area;  // the area whose list this is; kNoArea = none built yet
};
extern MsgList msgList;

// Number of entries after entry 0.
inline uint16_t msgListCount() { return static_cast<uint16_t>(msgList.entries.size() - 1); }
// Position (1..count) of the entry holding `number`, or 0 when the list has none.
int msgListIndexOf(uint16_t number);

// Message `number` is being shown: its unread flag goes (and `unread` with it), lastRead :=
// number, also when that moves the pointer back.
void MarkRead(AreaPos area, uint16_t number);

// Moves `number` onto an existing message of the list: forward = the first at or above it,
// backward = the last at or below it, clamped to the first and last message; 0 in an empty list.
void SnapToMessage(uint16_t& number, bool forward, AreaPos area);

// A message was saved into the area being read / into another area.
void ListAdd(uint16_t number, AreaPos area, bool unreadFlag);
void CountAdded(uint16_t number, AreaPos area);
// A message of the area being read was deleted: its entries leave the list and the counters.
void ListRemove(uint16_t number, AreaPos area);
// Orders the list ascending by number and sets `highest` from it.
void SortList(AreaPos area);

void resetMsgList();

}  // namespace kavel
