#include "msgbase/msg_list.h"

#include <algorithm>

#include "core/area_table.h"
#include "msgbase/area_scan.h"

namespace kavel {

MsgList msgList;

namespace {

AreaRecord* listAreaRecord(AreaPos area) {
  return msgList.area == area ? areaAt(area) : nullptr;
}

std::vector<MsgEntry>::iterator lowerBound(uint16_t number) {
  return std::lower_bound(msgList.entries.begin() + 1, msgList.entries.end(), number,
                          [](const MsgEntry& e, uint16_t n) { return e.number < n; });
}

// Brings the counters that follow from the list into step with it.
void takeCountsFromList(AreaRecord& a) {
  a.total = msgListCount();
  a.highest = a.total > 0 ? msgList.entries.back().number : 0;
}

uint16_t decrement(uint16_t v) { return v > 0 ? static_cast<uint16_t>(v - 1) : 0; }
uint16_t increment(uint16_t v) { return v < 65535 ? static_cast<uint16_t>(v + 1) : v; }

}  // namespace

int msgListIndexOf(uint16_t number) {
  if (number == 0) return 0;
  auto it = lowerBound(number);
  if (it == msgList.entries.end() || it->number != number) return 0;
  return static_cast<int>(it - msgList.entries.begin());
}

void MarkRead(AreaPos area, uint16_t number) {
  AreaRecord* a = areaAt(area);
  if (a == nullptr) return;
  if (msgList.area == area) {
    if (int i = msgListIndexOf(number); i > 0 && msgList.entries[i].unreadFlag) {
      msgList.entries[i].unreadFlag = false;
      a->unread = decrement(a->unread);
    }
  }
  a->lastRead = number;
}

void SnapToMessage(uint16_t& number, bool forward, AreaPos area) {
  const AreaRecord* a = areaAt(area);
  uint16_t highest = a != nullptr ? a->highest : 0;
  if (number > highest) number = highest;
  if (msgListCount() == 0) {
    number = 0;
    return;
  }
  if (forward) {
    auto it = lowerBound(number);
    number = it == msgList.entries.end() ? msgList.entries.back().number : it->number;
  } else {
    auto it = std::upper_bound(msgList.entries.begin() + 1, msgList.entries.end(), number,
                               [](uint16_t n, const MsgEntry& e) { return n < e.number; });
    number = it == msgList.entries.begin() + 1 ? msgList.entries[1].number : (it - 1)->number;
  }
}

void SortList(AreaPos area) {
  AreaRecord* a = listAreaRecord(area);
  if (a == nullptr) return;
  msgList.entries[0] = MsgEntry{};
  std::stable_sort(msgList.entries.begin() + 1, msgList.entries.end(),
                   [](const MsgEntry& x, const MsgEntry& y) { return x.number < y.number; });
  takeCountsFromList(*a);
}

void ListAdd(uint16_t number, AreaPos area, bool unreadFlag) {
  AreaRecord* a = listAreaRecord(area);
  if (a == nullptr) {
    CountAdded(number, area);
    return;
  }
  a->written = true;
  if (number == 0) return;
  auto it = lowerBound(number);
  if (it != msgList.entries.end() && it->number == number) return;  // counted already
  msgList.entries.insert(it, MsgEntry{number, unreadFlag, false});
  if (unreadFlag) a->unread = increment(a->unread);
  takeCountsFromList(*a);
}

void CountAdded(uint16_t number, AreaPos area) {
  AreaRecord* a = areaAt(area);
  if (a == nullptr) return;
  if (msgList.area == area) {
    ListAdd(number, area, number > a->lastRead);  // keeps the list in step with the counters
    return;
  }
  a->written = true;
  if (number > a->highest) {
    a->highest = number;
    a->total = increment(a->total);
    if (number > a->lastRead) a->unread = increment(a->unread);
  }
}

void ListRemove(uint16_t number, AreaPos area) {
  AreaRecord* a = areaAt(area);
  if (a == nullptr || a->total == 0) return;
  if (msgList.area != area) {
    if (a->scanned) ScanArea(area, false);  // no list to take it from: count afresh
    return;
  }
  int i = msgListIndexOf(number);
  if (i == 0) return;
  const MsgEntry gone = msgList.entries[i];
  msgList.entries.erase(msgList.entries.begin() + i);
  if (gone.unreadFlag) a->unread = decrement(a->unread);
  if (gone.markedFlag) a->marked = decrement(a->marked);
  takeCountsFromList(*a);
}

void resetMsgList() { msgList = MsgList{}; }

}  // namespace kavel
