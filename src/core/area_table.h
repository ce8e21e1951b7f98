// The area table: every configured message area, sorted by area number. Every other subsystem
// names an area by its position in the table, counting from 1 (an AreaPos, a type of its own so
// that an area position and a message number cannot be swapped by accident).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/area_pos.h"
#include "core/header.h"  // AreaKind

namespace kavel {

constexpr size_t kAreaNameMax = 30;
// Positions stay 16-bit, so this is the most areas the table takes.
constexpr size_t kMaxAreas = 65535;
constexpr std::string_view kStoreAreaName = "KAVEL_STORE";
constexpr std::string_view kNetmailDefaultName = "Matrix Mail";


// How an area's messages are stored; the message base has one implementation per format.
enum class BaseFormat : uint8_t {
  msg = 0,  // one *.MSG file per message (FTS-0001)
  jam,      // a JAM base: path names its four files without their extensions
  squish,   // a Squish base: listed, but its messages cannot be read here
};

struct AreaRecord {
  uint16_t number = 0;   // as configured or counted; the sort key
  std::string name;      // at most 30: what the user sees
  std::string path;      // the directory as a Linux path, always ending in '/', never cut
                         // (JAM and Squish: the base's path without extension, no '/')
  std::string echoTag;   // kept whole: a cut tag in KAVEL.OUT names an area the tosser lacks
  AreaKind kind = kAreaLocal;
  BaseFormat format = BaseFormat::msg;
  bool scanned = false;
  bool dontScan = false;  // "-" in the kind field of an AREA line
  uint16_t lastRead = 0;
  uint16_t highest = 0;
  uint16_t unread = 0;
  uint16_t total = 0;
  bool written = false;   // a message was added or changed in the area during this run
  uint16_t marked = 0;
};

struct AreaTable {
  std::vector<AreaRecord> areas;  // position p is areas[p - 1]
  uint16_t counter = 0;           // highest area number seen so far
};

extern AreaTable areaTable;

void resetAreaState();

// Number of areas in the table.
uint16_t areaCount();
// The area at a position from 1 to areaCount(); nullptr outside.
AreaRecord* areaAt(AreaPos position);
// The position of the last area in the table (kNoArea when it is empty).
inline AreaPos lastAreaPos() { return AreaPos{areaCount()}; }

// Sorts the table by number (equal numbers end up where the classic exchange sort leaves
// them); config.storeArea goes on designating the same area.
void sortAreas();

// Position of the first netmail area that is not the store area, kNoArea when there is none.
AreaPos findNetmailArea();
// Position of the first area whose echo tag equals tag ignoring case, kNoArea when none.
AreaPos findAreaByTag(std::string_view tag);
// "LOCAL", "MATRIX", "ECHO" (anything else: "LOCAL").
std::string_view areaKindName(uint8_t kind);

}  // namespace kavel
