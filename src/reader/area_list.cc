#include "reader/area_list.h"

#include <algorithm>
#include <string>

#include "core/text.h"
#include "startup/areas.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/line_input.h"
#include "ui/screen.h"

namespace kavel {

namespace {

constexpr std::string_view kHeadingLeft = "Nr   Type   Name";
constexpr std::string_view kHeadingRight = "EchoName       High  Total UnRead";
constexpr std::string_view kListHint = " Move highlighted bar and press ENTER to choose area ";
constexpr std::string_view kNotScanned1 = "(Area ";
constexpr std::string_view kNotScanned2 = "not sc";
constexpr std::string_view kNotScanned3 = "anned)";
constexpr char kMarkerLeft = '\x10';   // right-pointing triangle
constexpr char kMarkerRight = '\x11';  // left-pointing triangle

constexpr std::string_view kGotoAreaLabel = "Goto Area : ";
constexpr int kGotoLeft = 19, kGotoTop = 19, kGotoRight = 60, kGotoBottom = 21;
constexpr int kGotoLabelColumn = 32, kGotoFieldColumn = 44, kGotoRow = 20;
constexpr int kAreaFieldWidth = 5;  // area numbers reach 65 535

constexpr int kFirstListRow = 4;

// One row of the list from column 3: markers, number, kind, name, echo tag and counters.
std::string areaRowText(const AreaRecord& a, bool selected) {
  std::string row;
  row.reserve(76);
  row += selected ? kMarkerLeft : ' ';
  row += padRight(numberToText(a.number), 5);
  row += padRight(areaKindName(a.kind), 7);
  row += padRight(a.name, 28);
  row += ' ';
  row += padRight(a.echoTag, 14);
  row += ' ';
  if (a.scanned) {
    row += padRight(numberToText(a.highest), 6);
    row += padRight(numberToText(a.total), 6);
    row += padRight(numberToText(a.unread), 6);
  } else {
    row += kNotScanned1;
    row += kNotScanned2;
    row += kNotScanned3;
  }
  row += selected ? kMarkerRight : ' ';
  return row;
}

char hotLetter(const AreaRecord& a) { return a.name.empty() ? 0 : upperChar(a.name[0]); }

// The first area from `from` on whose name begins with letter (upper case), 0 when none.
uint16_t findByLetter(char letter, uint32_t from, uint16_t count) {
  for (uint32_t i = from; i <= count; ++i) {
    if (hotLetter(*areaAt(static_cast<uint16_t>(i))) == letter) return static_cast<uint16_t>(i);
  }
  return 0;
}

}  // namespace

const char* areaListTitle(AreaListMode mode) {
  switch (mode) {
    case kAreaListChange: return " Change Area ";
    case kAreaListForward: return " Forward message in area ";
    case kAreaListReSend: return " Re-Send message in area ";
    case kAreaListCopy: return " Copy message into area ";
    case kAreaListCrossReply: return " Cross-Reply in area ";
    default: return "";
  }
}

uint16_t areaListFirstVisible(uint16_t area, uint16_t visible, uint16_t count) {
  int first = static_cast<int>(area) - visible / 2;
  if (first + visible - 1 > count) first = static_cast<int>(count) - visible + 1;
  return static_cast<uint16_t>(std::max(first, 1));
}

bool GotoAreaPrompt(uint8_t firstDigit, uint16_t& area) {
  OpenWindow(kGotoLeft, kGotoTop, kGotoRight, kGotoBottom, colorSlot(4), colorSlot(5),
             kFrameSingle);
  WriteText(kGotoAreaLabelColumnFix(), kGotoRow, colorSlot(6), colorSlot(5), kGotoAreaLabel);
  return false;
}

}  // namespace kavel
