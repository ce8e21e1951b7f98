#include "compose/kill_delete.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/area_table.h"
#include "core/header.h"
#include "msgbase/message_base.h"
#include "msgbase/area_scan.h"
#include "msgbase/msg_list.h"
#include "msgbase/msg_maintenance.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "reader/reader_state.h"
#include "ui/buttons.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/dos_error.h"
#include "ui/keys.h"
#include "ui/line_input.h"
#include "ui/screen.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

constexpr std::string_view kKillStatus = "Kill Message";
constexpr std::string_view kDeleteStatus = "Delete Messages";

constexpr int kFieldWidth = 5;  // message numbers reach 65 535

// The range window (X->Y and First->X).
constexpr int kRangeLeft = 21, kRangeTop = 10, kRangeRight = 60, kRangeBottom = 17;
constexpr int kPromptRow = 12, kLabelRow = 14, kFieldRow = 15;
constexpr int kFirstColumn = 35, kLastColumn = 42;
// The keep window.
constexpr int kKeepBottom = 15, kKeepRow = 14, kKeepLabelColumn = 35, kKeepFieldColumn = 42;
// The progress window.
constexpr int kProgressLeft = 21, kProgressTop = 11, kProgressRight = 60, kProgressBottom = 15;
constexpr int kProgressRow = 13, kProgressLabelColumn = 30, kProgressNumberColumn = 49;

// The choices of the Delete Messages question, in the order of its buttons.
enum class DeleteChoice : uint8_t { range = 1, firstTo = 2, keep = 3, marked = 4, unmarked = 5 };

uint8_t windowFg() { return colorSlot(kSlotWindowText); }
uint8_t headingFg() { return colorSlot(kSlotHeading); }
uint8_t windowBg() { return colorSlot(kSlotWindowBack); }

void openFramedWindow(int left, int top, int right, int bottom) {
  OpenWindow(left, top, right, bottom, colorSlot(kSlotFrame), windowBg(), kFrameSingle);
}

// A message number typed into a field: digits only, 1..65535 or 0; blanks around are allowed.
// False when the text is no number at all.
bool fieldNumber(const std::string& text, uint16_t& value) {
  uint32_t v = 0;
  if (!parseUnsigned(trimBlanks(text), 65535, v)) return false;
  value = static_cast<uint16_t>(v);
  return true;
}

void writeField(int column, int row, uint16_t value) {
  WriteText(column, row, windowFg(), windowBg(), padRight(numberToText(value), kFieldWidth));
}

// Edits a number field in place; false when left with Esc. Text that is no number reads as 0.
bool editField(int column, int row, uint16_t& value) {
  std::string text = numberToText(value);
  ShowCursor();
  bool entered = LineInput(column, row, kFieldWidth, colorSlot(kSlotSelectedText),
                           colorSlot(kSlotSelectedBack), false, false, text);
  HideCursor();
  if (!entered) return false;
  if (!fieldNumber(text, value)) value = 0;
  return true;
}

void writeRangePrompt(std::string_view prompt) {
  // The LAST prompt is shorter than the FIRST one: the row inside the frame is cleared first.
  WriteText(kRangeLeft + 1, kPromptRow, headingFg(), windowBg(),
            repeatChar(' ', kRangeRight - kRangeLeft - 1));
  WriteCentred(kPromptRow, headingFg(), windowBg(), prompt);
}

// The range window: with askFirst both numbers are asked, else only the last (first is given).
// False when it was left without a usable range.
bool askRange(bool askFirst, uint16_t& first, uint16_t& last) {
  openFramedWindow(kRangeLeft, kRangeTop, kRangeRight, kRangeBottom);
  WriteText(kFirstColumn, kLabelRow, headingFg(), windowBg(), "First");
  WriteText(kLastColumn, kLabelRow, headingFg(), windowBg(), "Last");
  writeField(kFirstColumn, kFieldRow, first);
  writeField(kLastColumn, kFieldRow, last);
  bool ok = true;
  if (askFirst) {
    writeRangePrompt(" Enter FIRST Message To Delete ");
    ok = editField(kFirstColumn, kFieldRow, first) && first != 0;
    if (ok) writeField(kFirstColumn, kFieldRow, first);
  }
  if (ok) {
    writeRangePrompt(" Enter LAST Message To Delete ");
    ok = editField(kLastColumn, kFieldRow, last) && last >= first;
    if (ok) writeField(kLastColumn, kFieldRow, last);
  }
  CloseWindow();
  return ok;
}

// The keep window: how many of the newest messages stay. False unless a number below the
// limit was typed (the preset, the limit itself, deletes nothing).
bool askKeep(int limit, int& keep) {
  openFramedWindow(kRangeLeft, kRangeTop, kRangeRight, kKeepBottom);
  WriteCentred(kPromptRow, headingFg(), windowBg(), "Enter The Number Of Message To Keep");
  WriteText(kKeepLabelColumn, kKeepRow, headingFg(), windowBg(), "Keep :");
  std::string text = numberToText(limit);
  WriteText(kKeepFieldColumn, kKeepRow, windowFg(), windowBg(), text);
  ShowCursor();
  bool entered = LineInput(kKeepFieldColumn, kKeepRow, kFieldWidth, colorSlot(kSlotSelectedText),
                           colorSlot(kSlotSelectedBack), false, false, text);
  HideCursor();
  CloseWindow();
  uint16_t k = 0;
  // A typing slip must not read as "keep 0", which would delete everything.
  if (!entered || limit <= 0 || !fieldNumber(text, k) || k >= limit) return false;
  keep = k;
  return true;
}

// Which entries a choice deletes.
struct Selection {
  DeleteChoice choice = DeleteChoice::range;
  uint16_t first = 0, last = 0;
  bool spareFirstMessage = false;  // message 1 of an echo area

  bool takes(const MsgEntry& e) const {
    if (spareFirstMessage && e.number == 1) return false;
    switch (choice) {
      case DeleteChoice::marked: return e.markedFlag;
      case DeleteChoice::unmarked: return !e.markedFlag;
      default: return e.number >= first && e.number <= last;
    }
  }
};

size_t countTaken(const std::vector<MsgEntry>& entries, const Selection& sel) {
  size_t n = 0;
  for (size_t i = 1; i < entries.size(); ++i) n += sel.takes(entries[i]) ? 1 : 0;
  return n;
}

// Deletes the entries the selection takes, in list order, showing each number first. A file
// that cannot be deleted is skipped and the rest go on. `gone` gets every number whose file is
// no longer there (another program may have removed it meanwhile: it is gone either way).
struct DeleteOutcome {
  size_t gone = 0;
  size_t failed = 0;  // files that could not be deleted
  int error = 0;      // the DOS code of the first of them
};
DeleteOutcome deleteTaken(AreaPos area, const std::vector<MsgEntry>& entries,
                          const Selection& sel, std::vector<bool>& gone) {
  DeleteOutcome out;
  openFramedWindow(kProgressLeft, kProgressTop, kProgressRight, kProgressBottom);
  WriteText(kProgressLabelColumn, kProgressRow, headingFg(), windowBg(), "Deleting Message :");
  for (size_t i = 1; i < entries.size(); ++i) {
    if (!sel.takes(entries[i])) continue;
    const uint16_t n = entries[i].number;
    writeField(kProgressNumberColumn, kProgressRow, n);
    updateScreenSoon();  // the terminal sees a few numbers a second, not every one
    int rc = messageBase(area).remove(area, n);
    if (rc == 0 || rc == kDosFileNotFound) {
      ++out.gone;
      gone[n] = true;
    } else if (out.failed++ == 0) {
      out.error = rc;
    }
  }
  CloseWindow();
  return out;
}

// The links of every message of the list, read before any of them is deleted.
void readListLinks(AreaPos area, const std::vector<MsgEntry>& entries, AreaLinks& links) {
  std::vector<uint16_t> numbers;
  numbers.reserve(entries.size());
  for (size_t i = 1; i < entries.size(); ++i) numbers.push_back(entries[i].number);
  messageBase(area).readLinks(area, numbers, links);
}

// The "DOS ERROR" box of a delete: the error, and how many were deleted and how many not when
// some of several could not be.
void showDeleteError(int error, size_t deleted, size_t failed) {
  if (error == 0) return;
  if (deleted == 0 && failed <= 1) {
    showDosError(error);
    return;
  }
  const std::string done = numberToText(static_cast<int64_t>(deleted)) + " deleted, " +
                           numberToText(static_cast<int64_t>(failed)) + " could not be";
  askDialog({"DOS ERROR", fileErrorText(error), done}, {kOkButton});
}

// The links into the deleted messages made good; a link that could not be repaired is said.
void repairLinks(AreaPos area, const AreaLinks& links, const std::vector<bool>& gone) {
  const LinkRepair repair = messageBase(area).unlinkDeleted(area, links, gone);
  showDosError(repair.error);
}

}  // namespace

bool KillMessage(ReaderState& s, AreaPos area, uint16_t number) {
  if (number == 0) return false;
  AreaRecord* a = areaAt(area);
  if (a == nullptr) return false;
  StatusText(kKillStatus);
  const std::string n = numberToText(number);
  if (!messageBase(area).exists(area, number)) {
    askDialog({"Message # " + n, "in area " + a->name, "doesn't exist !"}, {kOkButton});
    return false;
  }
  if (askDialog({"Delete Message # " + n, "in area " + a->name + " ?"}, {kYesButton, kNoButton}) !=
      1) {
    return false;
  }

  // The links come from the files themselves: another program may have linked a reply since
  // the message was shown. Without a readable header, the message on screen says what it knew.
  AreaLinks links;
  readListLinks(area, msgList.area == area ? msgList.entries : std::vector<MsgEntry>{}, links);
  messageBase(area).readLinks(area, {number}, links);
  if (!links.known[number] && area == s.currentArea &&
      number == s.currentMsg) {
    links.known[number] = true;
    links.replyTo[number] = s.shown.header.replyTo;
    links.nextReply[number] = s.shown.header.nextReply;
  }

  if (int rc = messageBase(area).remove(area, number); rc != 0) {
    showDosError(rc);
    return false;  // the message is still there: its neighbours keep their links to it
  }
  ListRemove(number, area);
  std::vector<bool> gone(links.present.size(), false);
  gone[number] = true;
  repairLinks(area, links, gone);
  return true;
}

bool DeleteMessages(AreaPos area, uint16_t current) {
  if (current == 0) return false;
  AreaRecord* a = areaAt(area);
  if (a == nullptr || msgList.area != area || msgListCount() == 0) return false;
  StatusText(kDeleteStatus);
  const uint8_t answer = askDialog(
      {"Delete Messages in area", a->name + " ?"},
      {"   X->Y   ", " First->X ", "  Keep #  ", kMarkedButton, kUnMarkedButton, kAbortButton});
  if (answer < 1 || answer > 5) return false;

  Selection sel;
  sel.choice = static_cast<DeleteChoice>(answer);
  const bool echo = a->kind == kAreaEcho;
  const uint16_t lowest = msgList.entries[1].number;
  const uint16_t start = echo ? 2 : lowest;
  sel.spareFirstMessage = echo && sel.choice != DeleteChoice::range;

  switch (sel.choice) {
    case DeleteChoice::range:
      sel.first = sel.last = current;
      if (!askRange(true, sel.first, sel.last)) return false;
      break;
    case DeleteChoice::firstTo:
      sel.first = start;
      sel.last = current;
      if (!askRange(false, sel.first, sel.last)) return false;
      break;
    case DeleteChoice::keep: {
      // The limit counts the entries that may go, whatever their numbers: an area numbered
      // from 101 keeps the newest k as one numbered from 1 does.
      const int total = msgListCount();
      int limit = 0;
      for (int i = 1; i <= total; ++i) limit += msgList.entries[i].number >= start ? 1 : 0;
      int keep = 0;
      if (!askKeep(limit, keep)) return false;
      sel.first = start;
      sel.last = msgList.entries[total - keep].number;
      break;
    }
    case DeleteChoice::marked:
    case DeleteChoice::unmarked:
      sel.first = lowest;
      sel.last = a->highest;
      break;
  }

  // What the user confirms is what the list holds now; later arrivals are never touched.
  const std::vector<MsgEntry> entries = msgList.entries;
  std::string what;
  if (sel.choice == DeleteChoice::marked || sel.choice == DeleteChoice::unmarked) {
    const size_t count = countTaken(entries, sel);
    if (count == 0) {
      ReadKeyCode();
      return false;
    }
    what = numberToText(static_cast<int64_t>(count)) +
           (sel.choice == DeleteChoice::marked ? " Marked Messages." : " UnMarked Messages.");
  } else {
    if (sel.last < sel.first) return false;
    what = "Message " + numberToText(sel.first) + " To " + numberToText(sel.last);
  }
  if (askDialog({"About to delete", what}, {kContinueButton, kAbortButton}) != 1) return false;

  AreaLinks links;
  readListLinks(area, entries, links);
  std::vector<bool> gone(links.present.size(), false);
  const DeleteOutcome out = deleteTaken(area, entries, sel, gone);
  showDeleteError(out.error, out.gone, out.failed);
  if (out.gone == 0) return false;  // nothing changed: the list and its marks stay as they are
  repairLinks(area, links, gone);

  messageBase(area).scan(area, true);
  // The rebuilt list has no marks: the messages that remain get theirs back (after UnMarked,
  // that is every message the user chose to keep).
  uint16_t marked = 0;
  for (size_t i = 1; i < entries.size(); ++i) {
    if (!entries[i].markedFlag) continue;
    if (int j = msgListIndexOf(entries[i].number); j > 0) {
      msgList.entries[static_cast<size_t>(j)].markedFlag = true;
      ++marked;
    }
  }
  a->marked = marked;
  return true;
}

}  // namespace kavel
