#include "core/area_table.h"

#include <algorithm>
#include <numeric>

#include "core/config.h"
#include "platform/text.h"

namespace kavel {

AreaTable areaTable;

void resetAreaState() { areaTable = AreaTable{}; }

uint16_t areaCount() { return static_cast<uint16_t>(areaTable.areas.size()); }

AreaRecord* areaAt(AreaPos position) {
  if (!position || position.value > areaTable.areas.size()) return nullptr;
  return &areaTable.areas[position.value - 1];
}

void sortAreas() {
  std::vector<AreaRecord>& a = areaTable.areas;
  const size_t n = a.size();
  if (n < 2) return;
  std::vector<uint16_t> key(n);
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) key[i] = a[i].number;
  std::iota(order.begin(), order.end(), 0u);

  std::vector<uint16_t> sorted = key;
  std::sort(sorted.begin(), sorted.end());
  bool distinct = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
  if (distinct) {
    // Without equal numbers every sort gives the same order; this one is O(n log n).
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return key[x] < key[y]; });
  } else {
    // Equal numbers end up where the exchange sort leaves them, so keep it exactly.
    for (size_t i = 0; i + 1 < n; ++i) {
      for (size_t j = i + 1; j < n; ++j) {
        if (key[j] < key[i]) {
          std::swap(key[i], key[j]);
          std::swap(order[i], order[j]);
        }
      }
    }
  }

  std::vector<AreaRecord> result;
  result.reserve(n);
  AreaPos newStore;
  for (size_t i = 0; i < n; ++i) {
    if (config.storeArea && order[i] + 1 == config.storeArea.value) newStore = AreaPos(static_cast<uint16_t>(i + 1));
    result.push_back(std::move(a[order[i]]));
  }
  a = std::move(result);
  if (config.storeArea) config.storeArea = newStore;
}

AreaPos findNetmailArea() {
  for (size_t i = 0; i < areaTable.areas.size(); ++i) {
    const AreaRecord& r = areaTable.areas[i];
    if (r.kind == kAreaNetmail && r.name != kStoreAreaName) return AreaPos(static_cast<uint16_t>(i + 1));
  }
  return kNoArea;
}

AreaPos findAreaByTag(std::string_view tag) {
  // No area is named by an empty tag (netmail and local areas have none).
  if (tag.empty()) return kNoArea;
  std::string want = upperCase(tag);
  for (size_t i = 0; i < areaTable.areas.size(); ++i) {
    if (upperCase(areaTable.areas[i].echoTag) == want) return AreaPos(static_cast<uint16_t>(i + 1));
  }
  return kNoArea;
}

std::string_view areaKindName(uint8_t kind) {
  switch (kind) {
    case kAreaNetmail: return "MATRIX";
    case kAreaEcho: return "ECHO";
    default: return "LOCAL";
  }
}

}  // namespace kavel
