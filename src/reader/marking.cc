#include "reader/marking.h"

#include <string>
#include <string_view>

#include "platform/text.h"
#include "msgbase/msg_list.h"
#include "reader/reader_state.h"
#include "core/area_table.h"
#include "ui/buttons.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/keys.h"
#include "ui/line_input.h"
#include "ui/screen.h"

namespace kavel {

namespace {

constexpr std::string_view kGroupMarkQuestion = "Mark or UnMark messages?";
constexpr std::string_view kButtonMark = "   Mark   ";
constexpr std::string_view kButtonUnMark = "  UnMark  ";
constexpr std::string_view kButtonInvert = "  Invert  ";
constexpr std::string_view kFirstLabel = "First";
constexpr std::string_view kLastLabel = "Last";
constexpr std::string_view kEnterFirst = " Enter FIRST Message To ";
constexpr std::string_view kEnterLast = " Enter LAST Message To ";

// The window and the fields of the range prompt.
constexpr int kRangeLeft = 21, kRangeTop = 10, kRangeRight = 60, kRangeBottom = 17;
constexpr int kRangePromptRow = 12, kRangeLabelRow = 14, kRangeFieldRow = 15;
constexpr int kFirstColumn = 35, kLastColumn = 42;
constexpr int kRangeFieldWidth = 5;  // message numbers reach 65 535

std::string_view actionWord(GroupMarkAction action) {
  switch (action) {
    case GroupMarkAction::Mark: return "Mark ";
    case GroupMarkAction::UnMark: return "Unmark ";
    case GroupMarkAction::Invert: return "Invert ";
  }
  return "Mark ";
}

// An entry with the number in the current list, or nullptr.
MsgEntry* entryOf(uint16_t number) {
  if (number == 0) return nullptr;
  int i = msgListIndexOf(number);
  return i > 0 ? &msgList.entries[static_cast<size_t>(i)] : nullptr;
}

// Number fields read as unsigned 16-bit; anything else is 0.
uint16_t fieldNumber(const std::string& text) {
  uint32_t v = 0;
  std::string t = trimBlanks(text);
  if (!parseUnsigned(t, 65535, v)) return 0;
  return static_cast<uint16_t>(v);
}

void writeRangeField(int column, uint16_t value) {
  WriteText(column, kRangeFieldRow, colorSlot(kSlotWindowText), colorSlot(kSlotWindowBack), repeatChar(' ', kRangeFieldWidth));
  WriteText(column, kRangeFieldRow, colorSlot(kSlotWindowText), colorSlot(kSlotWindowBack), numberToText(value));
}

void writeRangePrompt(std::string_view prompt, GroupMarkAction action) {
  // The LAST prompt is shorter than the FIRST one: clear the row inside the frame first.
  WriteText(kRangeLeft + 1, kRangePromptRow, colorSlot(kSlotHeading), colorSlot(kSlotWindowBack),
            repeatChar(' ', kRangeRight - kRangeLeft - 1));
  WriteCentred(kRangePromptRow, colorSlot(kSlotHeading), colorSlot(kSlotWindowBack),
               std::string(prompt) + std::string(actionWord(action)));
}

// Edits one range field; false when left with Esc.
bool editRangeField(int column, uint16_t& value) {
  std::string text = numberToText(value);
  ShowCursor();
  bool entered = LineInput(column, kRangeFieldRow, kRangeFieldWidth, colorSlot(kSlotSelectedText), colorSlot(kSlotSelectedBack),
                           false, false, text);
  HideCursor();
  value = entered ? fieldNumber(text) : 0;
  return entered;
}

}  // namespace

void ToggleMark(ReaderState& s, uint16_t number) {
  MsgEntry* e = entryOf(number);
  if (e == nullptr) return;
  AreaRecord* a = areaAt(s.currentArea);
  if (a != nullptr) {
    if (e->markedFlag) {
      if (a->marked > 0) --a->marked;
    } else {
      ++a->marked;
    }
  }
  e->markedFlag = !e->markedFlag;
}

bool IsMarked(uint16_t number) {
  const MsgEntry* e = entryOf(number);
  return e != nullptr && e->markedFlag;
}

void applyGroupMark(AreaPos area, GroupMarkAction action, uint16_t first, uint16_t last) {
  uint16_t marked = 0;
  const size_t n = msgList.entries.size();
  for (size_t i = 1; i < n; ++i) {
    MsgEntry& e = msgList.entries[i];
    if (e.number >= first && e.number <= last) {
      switch (action) {
        case GroupMarkAction::Mark: e.markedFlag = true; break;
        case GroupMarkAction::UnMark: e.markedFlag = false; break;
        case GroupMarkAction::Invert: e.markedFlag = !e.markedFlag; break;
      }
    }
    if (e.markedFlag) ++marked;
  }
  if (AreaRecord* a = areaAt(area)) a->marked = marked;
}

void GroupMark(AreaPos area) {
  AreaRecord* a = areaAt(area);
  if (a == nullptr || a->total == 0) return;

  uint8_t choice = askDialog({kGroupMarkQuestion},
                             {kButtonMark, kButtonUnMark, kButtonInvert, kAbortButton});
  GroupMarkAction action;
  switch (choice) {
    case 1: action = GroupMarkAction::Mark; break;
    case 2: action = GroupMarkAction::UnMark; break;
    case 3: action = GroupMarkAction::Invert; break;
    default: return;
  }

  uint16_t first = 1;
  uint16_t last = a->highest;
  OpenWindow(kRangeLeft, kRangeTop, kRangeRight, kRangeBottom, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack),
             kFrameSingle);
  WriteText(kFirstColumn, kRangeLabelRow, colorSlot(kSlotHeading), colorSlot(kSlotWindowBack), kFirstLabel);
  WriteText(kLastColumn, kRangeLabelRow, colorSlot(kSlotHeading), colorSlot(kSlotWindowBack), kLastLabel);
  writeRangeField(kFirstColumn, first);
  writeRangeField(kLastColumn, last);

  writeRangePrompt(kEnterFirst, action);
  if (!editRangeField(kFirstColumn, first) || first == 0) {
    CloseWindow();
    return;
  }
  writeRangeField(kFirstColumn, first);

  writeRangePrompt(kEnterLast, action);
  if (!editRangeField(kLastColumn, last) || last < first) {
    CloseWindow();
    return;
  }
  writeRangeField(kLastColumn, last);
  CloseWindow();

  applyGroupMark(area, action, first, last);
}

uint16_t NextMarked(AreaPos area, uint16_t number) {
  const AreaRecord* a = areaAt(area);
  if (a == nullptr || a->total == 0 || a->marked == 0) return number;
  const size_t total = msgList.entries.size() - 1;
  if (total == 0) return number;
  int found = msgListIndexOf(number);
  size_t s = found > 0 ? static_cast<size_t>(found) : total;
  for (size_t i = s + 1; i <= total; ++i) {
    if (msgList.entries[i].markedFlag) return msgList.entries[i].number;
  }
  for (size_t i = 1; i < s; ++i) {
    if (msgList.entries[i].markedFlag) return msgList.entries[i].number;
  }
  return number;
}

}  // namespace kavel
