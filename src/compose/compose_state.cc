#include "compose/compose_state.h"

#include <algorithm>

#include "platform/platform.h"
#include "platform/text.h"

namespace kavel {

ComposeState composeState;
bool headerFieldsUtf8 = false;

namespace {

// The small lists take an entry only while more than this much memory is free.
constexpr uint32_t kSmallListReserve = 200;

}  // namespace

LogAction logActionFor(ComposeKind kind) { return static_cast<LogAction>(kind + 3); }

bool addCarbonCopy(CarbonCopyList& list, const CarbonCopy& cc) {
  if (list.entries.size() >= kCarbonCopyMax || freeMemoryBytes() <= kSmallListReserve) {
    return false;
  }
  list.entries.push_back(CarbonCopy{cutTo(cc.name, kNameMax), cc.address});
  return true;
}

bool takeCarbonCopy(CarbonCopyList& list, CarbonCopy& out) {
  if (carbonCopiesEmpty(list)) return false;
  out = list.entries[list.next++];
  return true;
}

bool addCrossPost(CrossPostList& list, AreaPos area) {
  if (list.areas.size() >= kCrossPostMax) return false;
  list.areas.push_back(area);
  return true;
}

bool takeCrossPost(CrossPostList& list, AreaPos& out) {
  if (list.areas.empty()) return false;
  out = list.areas.back();
  list.areas.pop_back();
  return true;
}

bool crossPostHolds(const CrossPostList& list, AreaPos area) {
  return std::find(list.areas.begin(), list.areas.end(), area) != list.areas.end();
}

void resetComposeState() { composeState = ComposeState{}; }

}  // namespace kavel
