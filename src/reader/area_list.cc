#include "reader/area_list.h"

#include <algorithm>
#include <string>

#include "platform/text.h"
#include "core/area_table.h"
#include "reader/reader_screen.h"
#include "ui/colors.h"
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
constexpr int kRowColumn = 3;
constexpr size_t kNameAt = 13, kNameWidth = 28;   // in the row text
constexpr size_t kTagAt = 42, kTagWidth = 14;

// One row of the list from column 3: markers, number, kind, name, echo tag and counters; the
// name and the echo tag as blanks, written over by drawAreaRow.
std::string areaRowText(const AreaRecord& a, bool selected) {
  std::string row;
  row.reserve(76);
  row += selected ? kMarkerLeft : ' ';
  row += padRight(numberToText(a.number), 5);
  row += padRight(areaKindName(a.kind), 7);
  row += std::string(kNameWidth + 1, ' ');
  row += std::string(kTagWidth + 1, ' ');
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

// The row, its name and echo tag decoded as the names of a message are (they were typed into
// AREAS.BBS or KAVEL.CFG in some set too) and cut to their columns.
void drawAreaRow(int row, const AreaRecord& a, bool selected, int fg, int bg) {
  WriteText(kRowColumn, row, fg, bg, areaRowText(a, selected));
  const TextDecoding decoding = namesDecoding({a.name, a.echoTag});
  WriteMessageText(kRowColumn + static_cast<int>(kNameAt), row, fg, bg, kNameWidth, a.name, decoding);
  WriteMessageText(kRowColumn + static_cast<int>(kTagAt), row, fg, bg, kTagWidth, a.echoTag, decoding);
}

char hotLetter(const AreaRecord& a) { return a.name.empty() ? 0 : upperChar(a.name[0]); }

// The first area from `from` on whose name begins with letter (upper case), 0 when none.
uint16_t findByLetter(char letter, uint32_t from, uint16_t count) {
  for (uint32_t i = from; i <= count; ++i) {
    if (hotLetter(*areaAt(AreaPos(static_cast<uint16_t>(i)))) == letter) return static_cast<uint16_t>(i);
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

bool GotoAreaPrompt(uint8_t firstDigit, AreaPos& area) {
  OpenWindow(kGotoLeft, kGotoTop, kGotoRight, kGotoBottom, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack),
             kFrameSingle);
  WriteText(kGotoLabelColumn, kGotoRow, colorSlot(kSlotHeading), colorSlot(kSlotWindowBack), kGotoAreaLabel);
  ShowCursor();
  std::string text;
  if (firstDigit >= '0' && firstDigit <= '9') text.assign(1, static_cast<char>(firstDigit));
  bool entered = LineInput(kGotoFieldColumn, kGotoRow, kAreaFieldWidth, colorSlot(kSlotSelectedText),
                           colorSlot(kSlotSelectedBack), false, false, text);
  CloseWindow();
  HideCursor();
  if (!entered) return false;
  uint32_t wanted = 0;
  // "0" is a number (a malformed AREA number gives an area 0); an empty or odd text is not.
  if (!parseUnsigned(trimBlanks(text), 65535, wanted)) return false;
  const uint16_t count = areaCount();
  for (uint32_t i = 1; i <= count; ++i) {
    if (areaAt(AreaPos(static_cast<uint16_t>(i)))->number == wanted) {
      area = AreaPos(static_cast<uint16_t>(i));
      return true;
    }
  }
  return false;
}

void AreaList(AreaPos& area, AreaListMode mode) {
  const uint16_t count = areaCount();
  if (count == 0) {
    area = kNoArea;
    return;
  }
  const int rows = ScreenRows();
  const int frame = colorSlot(kSlotFrame), back = colorSlot(kSlotWindowBack), head = colorSlot(kSlotHeading);

  OpenWindow(2, 2, 79, rows - 1, frame, back, kFrameSingle);
  WriteCentred(2, frame, back, areaListTitle(mode));
  WriteChars(2, rows - 3, "\xC3" + repeatChar('\xC4', 76) + "\xB4");
  WriteText(4, 3, head, back, kHeadingLeft);
  WriteText(45, 3, head, back, kHeadingRight);
  WriteCentred(rows - 2, head, back, kListHint);

  const uint16_t visible = static_cast<uint16_t>(std::min<int>(rows - 7, count));
  uint16_t sel = std::clamp<uint16_t>(area.value, 1, count);
  uint16_t first = areaListFirstVisible(sel, visible, count);

  bool done = false;
  while (!done) {
    for (uint16_t i = 0; i < visible; ++i) {
      const uint16_t pos = static_cast<uint16_t>(first + i);
      const bool selected = pos == sel;
      drawAreaRow(kFirstListRow + i, *areaAt(AreaPos(pos)), selected,
                  selected ? colorSlot(kSlotSelectedText) : colorSlot(kSlotWindowText),
                  selected ? colorSlot(kSlotSelectedBack) : back);
    }

    KeyCode key = ReadKeyCode();
    int want = sel;
    bool moved = true;
    switch (key) {
      case kUp: case kMouseUp: want = sel - 1; break;
      case kDown: case kMouseDown: want = sel + 1; break;
      case kHome: want = 1; break;
      case kEnd: want = count; break;
      case kPgUp: want = sel > 10 ? sel - 10 : 1; break;
      case kPgDn: want = sel + 10; break;
      case kEnter: case kMouseLeftButton: done = true; moved = false; break;
      case kEsc: case kMouseRightButton: sel = 0; done = true; moved = false; break;
      default:
        moved = false;
        if ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z')) {
          const char letter = upperChar(static_cast<char>(key));
          const uint32_t from = hotLetter(*areaAt(AreaPos(sel))) == letter ? sel + 1u : 1u;
          if (uint16_t hit = findByLetter(letter, from, count); hit != 0) {
            want = hit;
            moved = true;
          }
        } else if (key >= '0' && key <= '9') {
          AreaPos typed(sel);
          if (GotoAreaPrompt(key, typed)) {
            sel = typed.value;
            done = true;
          }
        }
        break;
    }
    if (moved) {
      sel = static_cast<uint16_t>(std::clamp(want, 1, static_cast<int>(count)));
      if (sel < first) first = sel;
      if (sel > first + visible - 1) first = static_cast<uint16_t>(sel - visible + 1);
    }
  }
  CloseWindow();
  area = AreaPos(sel);
}

}  // namespace kavel
