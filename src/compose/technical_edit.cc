#include "compose/technical_edit.h"

#include <array>
#include <string>
#include <string_view>

#include "core/area_table.h"
#include "core/header.h"
#include "msgbase/message_base.h"
#include "msgbase/msg_maintenance.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui/buttons.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/dos_error.h"
#include "ui/keys.h"
#include "ui/line_input.h"
#include "ui/screen.h"

namespace kavel {

namespace {

constexpr std::string_view kTitle = " Technical Edit (FTS-Head) ";

// The sixteen attribute bits: key A is bit 0x0001, B 0x0002, ... P 0x8000.
constexpr std::array<std::string_view, 16> kFlagTexts = {
    "A - Private",    "B - Crash",       "C - Received",     "D - Sent",
    "E - FileAttach", "F - InTransit",   "G - Orphan",       "H - KillSent",
    "I - Local",      "J - Hold",        "K - (unused)",     "L - FileRequest",
    "M - RetRecReq",  "N - IsRetReceipt", "O - AuditRequest", "P - FileUpdReq",
};

struct NumberItem {
  std::string_view text;
  uint16_t HeaderWords::*field;
  bool isSigned;  // nets and nodes are shown with their sign
};
constexpr std::array<NumberItem, 7> kNumbers = {{
    {"1 - DestNet", &HeaderWords::destNet, true},
    {"2 - DestNode", &HeaderWords::destNode, true},
    {"3 - OrigNet", &HeaderWords::origNet, true},
    {"4 - OrigNode", &HeaderWords::origNode, true},
    {"5 - Cost", &HeaderWords::cost, false},
    {"6 - ReplyTo", &HeaderWords::replyTo, false},
    {"7 - ReplyAt", &HeaderWords::nextReply, false},
}};

constexpr int kLeft = 1, kTop = 5, kRight = 80, kBottom = 15;
constexpr int kFirstItemRow = 7;
constexpr int kFlagColumn1 = 3, kFlagValue1 = 20;   // A..H
constexpr int kFlagColumn2 = 28, kFlagValue2 = 45;  // I..P
constexpr int kNumberColumn = 53, kNumberValue = 67;
constexpr int kNumberWidth = 6;

uint8_t back() { return colorSlot(kSlotWindowBack); }
uint8_t valueFg() { return colorSlot(kSlotWindowText); }

// What a typed number field gives: 0..65535, for nets and nodes also -32768..-1 in their
// 16-bit form (65535 is 65535: the field is not read as a signed word). False for anything
// else (65536, -1 for a cost or a link, letters): no such value is ever stored.
bool fieldValue(const std::string& typed, bool isSigned, uint16_t& value) {
  std::string t = trimBlanks(typed);
  bool negative = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    t.erase(0, 1);
  }
  uint32_t v = 0;
  if (negative) {
    if (!isSigned || !parseUnsigned(t, 32768, v)) return false;
    value = static_cast<uint16_t>(0x10000u - v);
    return true;
  }
  if (!parseUnsigned(t, 65535, v)) return false;
  value = static_cast<uint16_t>(v);
  return true;
}

std::string shownNumber(const HeaderWords& h, const NumberItem& item) {
  uint16_t w = h.*item.field;
  return item.isSigned ? numberToText(static_cast<int16_t>(w)) : numberToText(w);
}

void drawFrame() {
  OpenWindow(kLeft, kTop, kRight, kBottom, colorSlot(kSlotFrame), back(), kFrameSingle);
  WriteCentred(kTop, colorSlot(kSlotFrame), back(), kTitle);
  WriteText(5, 6, valueFg(), back(), "- Flags -");
  WriteText(30, 6, valueFg(), back(), "- Flags -");
  WriteText(55, 6, valueFg(), back(), "- Data -");
  WriteText(53, 14, valueFg(), back(), "ESC - QuitEdit");
  const uint8_t label = colorSlot(kSlotHeading);
  for (int i = 0; i < 8; ++i) {
    WriteText(kFlagColumn1, kFirstItemRow + i, label, back(), kFlagTexts[i]);
    WriteText(kFlagColumn2, kFirstItemRow + i, label, back(), kFlagTexts[i + 8]);
  }
  for (size_t i = 0; i < kNumbers.size(); ++i) {
    WriteText(kNumberColumn, kFirstItemRow + static_cast<int>(i), label, back(), kNumbers[i].text);
  }
}

void drawValues(const HeaderWords& h) {
  const uint16_t attr = h.attributes;
  for (int i = 0; i < 16; ++i) {
    const bool on = (attr & (1u << i)) != 0;
    WriteText(i < 8 ? kFlagValue1 : kFlagValue2, kFirstItemRow + i % 8, valueFg(), back(),
              on ? "ON " : "OFF");
  }
  for (size_t i = 0; i < kNumbers.size(); ++i) {
    WriteText(kNumberValue, kFirstItemRow + static_cast<int>(i), valueFg(), back(),
              padRight(shownNumber(h, kNumbers[i]), kNumberWidth));
  }
}

// Edits number field i; true when it was left with Enter on a number the field takes (the
// buffer then counts as changed, even with the value it had). Anything else is asked again,
// with the text as typed.
bool editNumber(HeaderWords& h, size_t i) {
  const int row = kFirstItemRow + static_cast<int>(i);
  std::string text = numberToText(h.*kNumbers[i].field);
  uint16_t value = 0;
  bool entered = false;
  for (;;) {
    ShowCursor();
    entered = LineInput(kNumberValue, row, kNumberWidth, colorSlot(kSlotSelectedText),
                        colorSlot(kSlotSelectedBack), false, false, text);
    HideCursor();
    if (!entered || fieldValue(text, kNumbers[i].isSigned, value)) break;
  }
  WriteText(kNumberValue, row, valueFg(), back(), repeatChar(' ', kNumberWidth));
  if (!entered) return false;
  h.*kNumbers[i].field = value;
  return true;
}

}  // namespace

bool TechnicalEdit(AreaPos area, uint16_t number) {
  AreaRecord* a = areaAt(area);
  if (a == nullptr || number == 0) return false;
  HeaderWords h;
  // A message that is missing or whose header is cut short has nothing to edit; one that is
  // there but may not be opened (a link of another user) is said.
  if (!messageBase(area).readHeaderWords(area, number, h)) {
    if (int rc = messageBase(area).readProblem(area, number); rc == kDosAccessDenied) showDosError(rc);
    return false;
  }

  drawFrame();
  bool changed = false;
  for (;;) {
    drawValues(h);
    KeyCode key = ReadKeyCode();
    if (key == kEsc || key == kMouseRightButton) break;
    if (key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 'a' + 'A');
    if (key >= 'A' && key <= 'P') {
      const uint16_t bit = static_cast<uint16_t>(1u << (key - 'A'));
      h.attributes ^= bit;
      changed = true;
    } else if (key >= '1' && key <= '7') {
      if (editNumber(h, static_cast<size_t>(key - '1'))) changed = true;
    }
  }

  bool written = false;
  if (changed && askDialog({"Message head is changed.", "Do you wanna save?"},
                           {kSaveButton, kDontSaveButton}) == 1) {
    if (int rc = messageBase(area).patchHeaderWords(area, number, h); rc != 0) {
      showDosError(rc);
    } else {
      a->written = true;  // only once the header is really in the file
      written = true;
    }
  }
  CloseWindow();
  return written;
}

}  // namespace kavel
