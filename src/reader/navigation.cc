/*
 * Chooses the message the reader goes to next: along reply links, by unread flag, by addressee, by
 * a typed number or from a scrolling list. The search commands try the current area first, then
 * ask, then request an area and leave their own key pending, so that the same command runs again
 * there. FirstUnread, NextUnread and MessageList read the shared msgList, which must hold the list
 * of the area they work on; its entries count from 1. GotoPrompt and MessageList share one input
 * field and hand a number back to their caller without touching the ReaderState.
 */
#include "reader/navigation.h"
#include "reader/reader_screen.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/config.h"
#include "core/header.h"
#include "platform/text.h"
#include "msgbase/message_base.h"
#include "msgbase/area_files.h"
#include "msgbase/msg_list.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"
#include "reader/reader_state.h"
#include "core/area_table.h"
#include "translate/translate.h"
#include "ui/buttons.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/status_box.h"
#include "ui/keys.h"
#include "ui/line_input.h"
#include "ui/screen.h"

namespace kavel {

namespace {

constexpr std::string_view kNextUnreadStatus = "Next UnRead";
constexpr std::string_view kNoUnreadInArea = "No more unread messages in area";
constexpr std::string_view kNoUnread = "No more unread messages";
constexpr std::string_view kNextToSysopStatus = "Next To Sysop";
constexpr std::string_view kNoToYouInArea = "No more messages to you in area";
constexpr std::string_view kNoToYou = "No more messages to you";
constexpr std::string_view kChangeArea = "Change to next area?";
constexpr std::string_view kInLastArea = "found in last area.";
constexpr std::string_view kButtonOk = "   Ok    ";
constexpr std::string_view kSearchingText = "Searching message # ";
constexpr std::string_view kSysopWord = "SYSOP";

constexpr std::string_view kGotoStatus = "Goto Message #";
constexpr std::string_view kGotoLabel = "Goto Message : ";
constexpr int kGotoLeft = 19, kGotoTop = 19, kGotoRight = 60, kGotoBottom = 21;
constexpr int kGotoLabelColumn = 31, kGotoFieldColumn = 46, kGotoRow = 20;
constexpr int kNumberFieldWidth = 5;  // message numbers reach 65 535

constexpr std::string_view kListTitle = " List Messages ";
constexpr std::string_view kListHint =
    "[Enter/#]-Get Message   [ESC]-Quit   [Up/PgUp/Home/Down/PgDn/End]-Scroll";
constexpr std::string_view kLastMessage = " Last Message in area ";
constexpr std::string_view kFromLabel = "From: ";
constexpr std::string_view kToLabel = "To: ";
constexpr std::string_view kSubjLabel = "Subj: ";
constexpr std::string_view kRecvdText = "Recvd";
constexpr std::string_view kPvtText = "Pvt";
constexpr size_t kListSubjectWidth = 31;
constexpr size_t kListNameWidth = 27;  // columns 15 to 41, up to the date and the subject label

std::string withNumber(std::string_view text, uint32_t n) {
  return std::string(text) + numberToText(n);
}

// Both conditions must hold: an own destination address and a matching name. A message to the
// sysop's name at another address is turned down before the name is looked at.
bool headerIsToSysop(const MsgHeader& h) {
  if (!isToUs(h)) return false;
  // An empty sysop name must not make every message without an addressee "to the sysop".
  return equalsNoCase(h.toName, kSysopWord) ||
         (!config.sysopName.empty() && equalsNoCase(h.toName, config.sysopName));
}

// The check of IsToSysop without its status box, on the header alone (no body read): Alt-F8 runs
// it for every message of an area.
bool storedIsToSysop(uint16_t number, AreaPos area) {
  MsgHeader h;
  if (!messageBase(area).readHeader(area, number, h)) return false;
  return headerIsToSysop(h);
}

// The number window of GotoPrompt and the message list. True when left with Enter.
bool editGotoField(std::string& text) {
  OpenWindow(kGotoLeft, kGotoTop, kGotoRight, kGotoBottom, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack),
             kFrameSingle);
  WriteText(kGotoLabelColumn, kGotoRow, colorSlot(kSlotHeading), colorSlot(kSlotWindowBack), kGotoLabel);
  ShowCursor();
  bool entered = LineInput(kGotoFieldColumn, kGotoRow, kNumberFieldWidth, colorSlot(kSlotSelectedText),
                           colorSlot(kSlotSelectedBack), false, false, text);
  // The window goes away on both outcomes, because MessageList stays open after Esc or a refused
  // number and does not redraw its page.
  CloseWindow();
  HideCursor();
  return entered;
}

// A cross-area search goes on in the next area after the loop has entered (and scanned) it.
void continueInArea(ReaderState& s, AreaPos area, KeyCode key) {
  enterAreaRequest(s, area);
  s.pendingKey = key;
}

// ---- Message list ----

struct ListView {
  AreaPos area;
  int first = 1;  // entry positions in msgList, 1-based
  int last = 1;
  // Seven entries fit 25 rows; MessageList puts in the size for the real screen. Scrolling moves
  // first and last by the same amount, so the number of entries shown stays the same.
  int pageSize = 7;
};

// Position p owns rows 3p to 3p + 2, so position 1 starts at row 3, below the title. The 78 blanks
// cover columns 2 to 79 and leave the frame alone.
void clearListEntryRows(int position) {
  for (int r = 3 * position; r <= 3 * position + 2; ++r) {
    WriteText(2, r, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack), repeatChar(' ', 78));
  }
}

void drawListEntry(const ListView& v, int entry, int position) {
  clearListEntryRows(position);
  const uint16_t number = msgList.entries[static_cast<size_t>(entry)].number;
  MsgHeader h;
  // A file that cannot be read leaves its three rows blank.
  if (!messageBase(v.area).readHeader(v.area, number, h)) return;
  const AreaRecord* a = areaAt(v.area);
  const int row = 3 * position;
  const int text = colorSlot(kSlotWindowText), back = colorSlot(kSlotWindowBack), label = colorSlot(kSlotHeading);

  WriteText(3, row, text, back, withNumber("#", number));
  WriteText(9, row, label, back, kFromLabel);
  const TextDecoding decoding = headerDecoding(h);
  WriteMessageText(15, row, text, back, kListNameWidth, h.fromName, decoding);
  WriteText(42, row, text, back, h.dateText);
  if (h.attributes & kAttrReceived) WriteText(63, row, text, back, kRecvdText);
  if (h.attributes & kAttrPrivate) WriteText(69, row, text, back, kPvtText);

  WriteText(3, row + 1, text, back, replyLinksText(h.replyTo, h.nextReply));
  WriteText(11, row + 1, label, back, kToLabel);
  if (headerIsToSysop(h)) {
    WriteMessageText(15, row + 1, colorSlot(kSlotSelectedText), colorSlot(kSlotSelectedBack),
                     kListNameWidth, h.toName, decoding);
  } else {
    WriteMessageText(15, row + 1, text, back, kListNameWidth, h.toName, decoding);
  }
  WriteText(42, row + 1, label, back, kSubjLabel);
  WriteMessageText(48, row + 1, text, back, kListSubjectWidth, h.subject, decoding);

  if (a != nullptr && number >= a->highest) {
    WriteCentred(row + 2, colorSlot(kSlotSelectedText), colorSlot(kSlotSelectedBack), kLastMessage);
  }
}

void drawListPage(const ListView& v) {
  for (int p = 1; p <= v.pageSize; ++p) {
    int entry = v.first + p - 1;
    if (entry <= v.last) {
      drawListEntry(v, entry, p);
    } else {
      clearListEntryRows(p);
    }
  }
}

// The rectangle of the entries moves by one entry (three rows). It ends at the last entry's
// row, not at ScreenRows - 2: on 50 rows that row lies below the page and would catch an entry.
void scrollListRows(int direction, int pageSize) {
  // A page of 7 ends at row 23, a page of 15 at row 47. Direction 1 moves the entries down and
  // frees position 1, 0 moves them up and frees the last position; the caller then draws the freed
  // entry.
  const int bottom = 3 * pageSize + 2;
  for (int i = 0; i < 3; ++i) ScrollRect(direction, 2, 2, 79, bottom);
}

}  // namespace

// 0 stands for both a typed zero and unusable text, so callers need one test. The limit given to
// parseUnsigned makes the cast lossless: 65535 passes, 65536 gives 0.
uint16_t parseNumberField(std::string_view text) {
  uint32_t value = 0;
  std::string t = trimBlanks(text);
  if (!parseUnsigned(t, 65535, value)) return 0;
  return static_cast<uint16_t>(value);
}

// The first two and the last two rows are kept for frame, title and key hint. On 25 rows 21 / 3
// gives 7; on 50 rows 46 / 3 gives 15 with one row left over.
int messageListPageSize() { return (ScreenRows() - 4) / 3; }

// The linked message may be gone, so SnapToMessage first changes n to an existing one: with
// messages 3, 7 and 12, a link to 5 leads to 3. If the snap ends on the message already shown, the
// state stays as it is and no reload is requested.
void ReadOriginal(ReaderState& s) {
  uint16_t n = s.shown.header.replyTo;
  if (n == 0) return;
  SnapToMessage(n, false, s.currentArea);
  if (n != s.currentMsg) moveToMessage(s, n, Direction::backward);
}

void ReadReply(ReaderState& s) {
  uint16_t n = s.shown.header.nextReply;
  if (n == 0) return;
  SnapToMessage(n, true, s.currentArea);
  if (n != s.currentMsg) moveToMessage(s, n, Direction::forward);
}

uint16_t FirstUnread(AreaPos area) {
  const AreaRecord* a = areaAt(area);
  if (a == nullptr || a->total == 0 || a->unread == 0) return 0;
  // Slot 0 of msgList is not an entry, hence size() - 1. The smaller of the two counts keeps the
  // index inside the list when the area record counts more messages than were listed.
  const size_t total = std::min<size_t>(a->total, msgList.entries.size() - 1);
  if (total == 0) return 0;
  // The loop leaves out the last entry: the area counts something unread, so if no earlier entry
  // is flagged, the last one is returned without a look at its flag.
  for (size_t i = 1; i < total; ++i) {
    if (msgList.entries[i].unreadFlag) return msgList.entries[i].number;
  }
  return msgList.entries[total].number;
}

void NextUnread(ReaderState& s) {
  StatusText(kNextUnreadStatus);
  const AreaPos here = s.currentArea;
  const AreaRecord* cur = areaAt(here);
  uint16_t a = FirstUnread(here);
  // The message on screen can itself be the first unread one; going to it again would not advance
  // the search, so that case leads to the question too.
  if (a != 0 && a != s.currentMsg && cur != nullptr && cur->unread != 0) {
    moveToMessage(s, a, Direction::forward);
    return;
  }
  if (askDialog({kNoUnreadInArea, kChangeArea}, {kYesButton, kNoButton}) != 1) return;

  // The search starts with the current area itself: it may still count unread messages.
  const uint16_t count = areaCount();
  // The counter is wider than the 16-bit count, so that it can pass a count of 65535 and end the
  // loop. The max skips position 0, as table positions start at 1.
  for (uint32_t i = std::max<uint16_t>(here.value, 1); i <= count; ++i) {
    const AreaPos p(static_cast<uint16_t>(i));
    const AreaRecord* r = areaAt(p);
    // An area not scanned yet has no known count, so it is entered; the pending key repeats the
    // search there.
    if (r->scanned && r->unread == 0) continue;
    continueInArea(s, p, kAltF7);
    return;
  }
  askDialog({kNoUnread, kInLastArea}, {kButtonOk});
}

bool IsToSysop(uint16_t number, AreaPos area) {
  StatusBox(withNumber(kSearchingText, number));
  bool hit = storedIsToSysop(number, area);
  CloseStatusBox();
  return hit;
}

void NextToSysop(ReaderState& s) {
  StatusText(kNextToSysopStatus);
  if (s.currentMsg == 0) return;
  const AreaPos here = s.currentArea;
  const AreaRecord* cur = areaAt(here);
  if (cur == nullptr) return;
  // One status box for the whole search, its number changed in place for each message (the
  // terminal shows it a few times a second): drawing and taking away a box per message would
  // cost as much as reading the headers.
  for (uint32_t n = static_cast<uint32_t>(s.currentMsg) + 1; n <= cur->highest; ++n) {
    StatusBox(withNumber(kSearchingText, n));
    if (storedIsToSysop(static_cast<uint16_t>(n), here)) {
      CloseStatusBox();
      moveToMessage(s, static_cast<uint16_t>(n), Direction::forward);
      return;
    }
  }
  CloseStatusBox();
  if (askDialog({kNoToYouInArea, kChangeArea}, {kYesButton, kNoButton}) != 1) return;
  if (static_cast<uint32_t>(here.value) + 1 > areaCount()) {
    askDialog({kNoToYou, kInLastArea}, {kButtonOk});
    return;
  }
  continueInArea(s, AreaPos(static_cast<uint16_t>(here.value + 1)), kAltF8);
}

void GotoPrompt(uint16_t& number) {
  StatusText(kGotoStatus);
  std::string text = number != 0 ? numberToText(number) : std::string();
  if (!editGotoField(text)) {
    number = 0;
    return;
  }
  number = parseNumberField(text);
}

// `number` is written only when a valid choice is made; Esc and the early returns leave it as it
// came.
bool MessageList(AreaPos area, uint16_t& number) {
  const AreaRecord* a = areaAt(area);
  if (a == nullptr) return false;
  const int total = static_cast<int>(std::min<size_t>(a->total, msgList.entries.size() - 1));
  if (total <= 1) return false;

  const int rows = ScreenRows();
  ListView v;
  v.area = area;
  v.pageSize = messageListPageSize();

  OpenWindow(1, 1, kScreenColumns, rows, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack), kFrameSingle);
  WriteCentred(1, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack), kListTitle);
  WriteText(2, rows - 1, colorSlot(kSlotBarLabel), colorSlot(kSlotBarBack), repeatChar(' ', 78));
  WriteCentred(rows - 1, colorSlot(kSlotBarLabel), colorSlot(kSlotBarBack), kListHint);

  // The page starts at the current message and is filled backwards when it ends early.
  v.first = total;
  // `number` need not be in the list: the first entry at or above it starts the page, and total is
  // the fallback when there is none.
  for (int i = 1; i <= total; ++i) {
    if (msgList.entries[static_cast<size_t>(i)].number >= number) {
      v.first = i;
      break;
    }
  }
  // With 20 entries, a page of 7 and entry 18 as the start, last is 20 and first is drawn back
  // from 18 to 14.
  v.last = std::min(v.first + v.pageSize - 1, total);
  while (v.last - v.first < v.pageSize - 1 && v.first > 1) --v.first;
  drawListPage(v);

  for (;;) {
    KeyCode key = ReadKeyCode();
    switch (key) {
      case kEnter:
      case kMouseLeftButton:
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9': {
        std::string text;
        if (key >= '0' && key <= '9') text.assign(1, static_cast<char>(key));
        if (editGotoField(text)) {
          uint16_t n = parseNumberField(text);
          // 0 or a number above the highest falls through to the break and the list stays open. A
          // number that lies in a gap is accepted.
          if (n >= 1 && n <= a->highest) {
            number = n;
            CloseWindow();
            return true;
          }
        }
        break;
      }
      case kEsc:
      case kMouseRightButton:
        CloseWindow();
        return false;
      case kUp:
      case kMouseUp:
        if (v.first > 1) {
          --v.first;
          --v.last;
          scrollListRows(1, v.pageSize);
          drawListEntry(v, v.first, 1);
        }
        break;
      case kDown:
      case kMouseDown:
        if (v.last < total) {
          ++v.first;
          ++v.last;
          scrollListRows(0, v.pageSize);
          drawListEntry(v, v.last, v.pageSize);
        }
        break;
      case kHome:
        if (v.first > 1) {
          // last must be worked out before first is overwritten: 14 to 20 becomes 1 to 7.
          v.last = v.last - v.first + 1;
          v.first = 1;
          drawListPage(v);
        }
        break;
      case kPgUp:
        if (v.first > 1) {
          int s = std::min(v.first - 1, v.pageSize);
          v.first -= s;
          v.last -= s;
          drawListPage(v);
        }
        break;
      case kEnd:
        if (v.last < total) {
          int s = total - v.last;
          v.first += s;
          v.last += s;
          drawListPage(v);
        }
        break;
      case kPgDn:
        if (v.last < total) {
          // The step is cut at the end so the page stays full: from 8 to 14 of 20 entries it is 6,
          // which gives 14 to 20.
          int s = std::min(total - v.last, v.pageSize);
          v.first += s;
          v.last += s;
          drawListPage(v);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace kavel
