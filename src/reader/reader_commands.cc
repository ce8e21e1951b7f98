#include "reader/reader_commands.h"

#include <string_view>

#include "address/aka_list.h"
#include "core/area_table.h"
#include "core/header.h"
#include "msgbase/message_base.h"
#include "msgbase/area_scan.h"
#include "msgbase/last_read.h"
#include "msgbase/msg_list.h"
#include "reader/area_list.h"
#include "reader/marking.h"
#include "reader/navigation.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "ui/buttons.h"
#include "ui/dialog_box.h"

namespace kavel {

namespace {

constexpr std::string_view kQuitQuestion = "Quit KAVEL?";
constexpr std::string_view kScanQuestion = "Scan the areas?";
constexpr std::string_view kAllAreasButton = " All Areas";
constexpr std::string_view kThisAreaButton = " This Area";

constexpr int kScrollMax = 300;  // topLine never leaves 1..300
constexpr int kPageStep = 11;

bool areaIsEmpty() { return msgListCount() == 0; }

void scrollBodyUp(ReaderState& s, int steps) {
  for (int i = 0; i < steps && s.topLine > 1; ++i) {
    --s.topLine;
    skipHiddenUp(s, s.topLine);
  }
  DrawBody(s, s.topLine);
}

void scrollBodyDown(ReaderState& s, int steps) {
  for (int i = 0; i < steps && s.topLine < kScrollMax; ++i) {
    ++s.topLine;
    skipHiddenDown(s, s.topLine);
  }
  DrawBody(s, s.topLine);
}

// A typed or picked number: backward when it lies below the message shown, else forward.
void goToChosen(ReaderState& s, uint16_t number) {
  Direction dir =
      number < s.currentMsg ? Direction::backward : Direction::forward;
  moveToMessage(s, number, dir);
}

void redrawCountersAndMark(ReaderState& s) {
  DrawCounters(s);
  DrawMarkedIndicator(s.currentMsg);
}

}  // namespace

void quitAskCommand(ReaderState& s) {
  if (askDialog({kQuitQuestion}, {kYesButton, kNoButton}) == 1) s.quit = true;
}

void quitCommand(ReaderState& s) { s.quit = true; }

void scrollUpCommand(ReaderState& s) {
  if (s.topLine > 1) scrollBodyUp(s, 1);
}

void scrollDownCommand(ReaderState& s) {
  if (s.topLine < kScrollMax) scrollBodyDown(s, 1);
}

void pageUpCommand(ReaderState& s) { scrollBodyUp(s, kPageStep); }
void pageDownCommand(ReaderState& s) { scrollBodyDown(s, kPageStep); }

void previousMessageCommand(ReaderState& s) {
  const uint16_t m = s.currentMsg;
  moveToMessage(s, m > 0 ? static_cast<uint16_t>(m - 1) : 0, Direction::backward);
}

void nextMessageCommand(ReaderState& s) {
  // 65535 has no successor; wrapping to 0 would jump to the first message.
  const uint16_t m = s.currentMsg;
  moveToMessage(s, m < 65535 ? static_cast<uint16_t>(m + 1) : 65535, Direction::forward);
}

void firstMessageCommand(ReaderState& s) {
  if (!areaIsEmpty()) moveToMessage(s, 1, Direction::forward);
}

void lastMessageCommand(ReaderState& s) {
  if (areaIsEmpty()) return;
  const AreaRecord* a = areaAt(s.currentArea);
  moveToMessage(s, a ? a->highest : 0, Direction::forward);
}

void readOriginalCommand(ReaderState& s) {
  if (s.shown.header.replyTo > 0) ReadOriginal(s);
}

void readReplyCommand(ReaderState& s) {
  if (s.shown.header.nextReply > 0) ReadReply(s);
}

void gotoCommand(ReaderState& s) {
  if (s.currentMsg == 0) return;
  uint16_t number = 0;
  GotoPrompt(number);
  if (number > 0) goToChosen(s, number);
}

void gotoDigitCommand(ReaderState& s, uint8_t digit) {
  if (s.currentMsg == 0) return;
  uint16_t number = static_cast<uint16_t>(digit - '0');
  GotoPrompt(number);
  if (number != 0 && number != s.currentMsg) goToChosen(s, number);
}

void messageListCommand(ReaderState& s) {
  if (s.currentMsg == 0) return;
  uint16_t number = s.currentMsg;
  if (MessageList(s.currentArea, number)) goToChosen(s, number);
}

void nextUnreadCommand(ReaderState& s) {
  NextUnread(s);
  s.direction = Direction::forward;
}

void nextToSysopCommand(ReaderState& s) {
  NextToSysop(s);
  s.direction = Direction::forward;
}

void changeAreaCommand(ReaderState& s) {
  AreaPos area = s.currentArea;
  AreaList(area, kAreaListChange);
  if (area && area != s.currentArea) enterAreaRequest(s, area);
}

void scanAreasCommand(ReaderState& s) {
  uint8_t answer =
      askDialog({kScanQuestion}, {kAllAreasButton, kThisAreaButton, kAbortButtonRight});
  if (answer == 1) {
    // The count scan re-reads the pointer from the file, so the one in memory goes there first.
    messageBase(s.currentArea).writeLastRead(s.currentArea);
    ScanAllAreas();
    // The scan may have found the current message gone; the reload re-positions.
    requestReload(s);
    DrawCounters(s);
  } else if (answer == 2) {
    s.enterArea = true;
    s.direction = Direction::forward;
  }
}

void markCommand(ReaderState& s) {
  ToggleMark(s, s.currentMsg);
  redrawCountersAndMark(s);
}

void groupMarkCommand(ReaderState& s) {
  GroupMark(s.currentArea);
  redrawCountersAndMark(s);
}

void nextMarkedCommand(ReaderState& s) {
  uint16_t next = NextMarked(s.currentArea, s.currentMsg);
  if (next != s.currentMsg) moveToMessage(s, next, Direction::forward);
}

void akaListCommand(ReaderState& s) {
  AkaList();
  // The own-address texts of the bottom bar and the header panel follow the address in force.
  s.redrawBottomBar = true;
  s.redrawHeader = true;
}

void toggleRowsCommand(ReaderState& s) { toggleRowCount(s); }
void toggleKludgesCommand(ReaderState& s) { toggleKludges(s); }

}  // namespace kavel
