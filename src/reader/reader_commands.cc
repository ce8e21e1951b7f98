#include "reader/reader_commands.h"

#include <string_view>

#include "address/aka_list.h"
#include "core/area_table.h"
#include "core/header.h"
#include "msgbase/area_scan.h"
#include "msgbase/last_read.h"
#include "msgbase/msg_list.h"
#include "reader/area_list.h"
#include "reader/marking.h"
#include "reader/navigation.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "ui/dialog_box.h"

namespace kavel {

namespace {

constexpr std::string_view kQuitQuestion = "Quit KAVEL?";
constexpr std::string_view kYesButton = "   Yes    ";
constexpr std::string_view kNoButton = "    No    ";
constexpr std::string_view kScanQuestion = "Scan the areas?";
constexpr std::string_view kAllAreasButton = " All Areas";
constexpr std::string_view kThisAreaButton = " This Area";
constexpr std::string_view kAbortButton = "   Abort  ";

constexpr int kScrollMax = 300;  // topLine never leaves 1..300
constexpr int kPageStep = 11;

bool areaIsEmpty() { return msgListCount() == 0; }

void scrollUp(int steps) {
  ReaderState& s = readerState;
  for (int i = 0; i < steps && s.topLine > 1; ++i) {
    --s.topLine;
    SkipHiddenUp(s.topLine);
  }
  DrawBody(s.topLine);
}

void scrollDown(int steps) {
  ReaderState& s = readerState;
  for (int i = 0; i < steps && s.topLine < kScrollMax; ++i) {
    ++s.topLine;
    SkipHiddenDown(s.topLine);
  }
  DrawBody(s.topLine);
}

// A typed or picked number: backward when it lies below the message shown, else forward.
void goToChosen(uint16_t number) {
  Direction dir =
      number < readerState.currentMsg ? Direction::backward : Direction::forward;
  moveToMessage(number, dir);
}

void redrawCountersAndMark() {
  DrawCounters();
  DrawMarkedIndicator(readerState.currentMsg);
}

}  // namespace

void QuitAskCommand() {
  if (AskDialog({kQuitQuestion}, {kYesButton, kNoButton}) == 1) readerState.quit = true;
}

void QuitCommand() { readerState.quit = true; }

void ScrollUpCommand() {
  if (readerState.topLine > 1) scrollUp(1);
}

void ScrollDownCommand() {
  if (readerState.topLine < kScrollMax) scrollDown(1);
}

void PageUpCommand() { scrollUp(kPageStep); }
void PageDownCommand() { scrollDown(kPageStep); }

void PreviousMessageCommand() {
  const uint16_t m = readerState.currentMsg;
  moveToMessage(m > 0 ? static_cast<uint16_t>(m - 1) : 0, Direction::backward);
}

void NextMessageCommand() {
  // 65535 has no successor; wrapping to 0 would jump to the first message.
  const uint16_t m = readerState.currentMsg;
  moveToMessage(m < 65535 ? static_cast<uint16_t>(m + 1) : 65535, Direction::forward);
}

void FirstMessageCommand() {
  if (!areaIsEmpty()) moveToMessage(1, Direction::forward);
}

void LastMessageCommand() {
  if (areaIsEmpty()) return;
  const AreaRecord* a = areaAt(readerState.currentArea);
  moveToMessage(a ? a->highest : 0, Direction::forward);
}

void ReadOriginalCommand() {
  if (readerState.shown.header.replyTo > 0) ReadOriginal();
}

void ReadReplyCommand() {
  if (readerState.shown.header.nextReply > 0) ReadReply();
}

void GotoCommand() {
  if (readerState.currentMsg == 0) return;
  uint16_t number = 0;
  GotoPrompt(number);
  if (number > 0) goToChosen(number);
}

void GotoDigitCommand(uint8_t digit) {
  if (readerState.currentMsg == 0) return;
  uint16_t number = static_cast<uint16_t>(digit - '0');
  GotoPrompt(number);
  if (number != 0 && number != readerState.currentMsg) goToChosen(number);
}

void MessageListCommand() {
  if (readerState.currentMsg == 0) return;
  uint16_t number = readerState.currentMsg;
  if (MessageList(readerState.currentArea, number)) goToChosen(number);
}

void NextUnreadCommand() {
  NextUnread();
  readerState.direction = Direction::forward;
}

void NextToSysopCommand() {
  NextToSysop();
  readerState.direction = Direction::forward;
}

void ChangeAreaCommand() {
  AreaPos area = readerState.currentArea;
  AreaList(area, kAreaListChange);
  if (area && area != readerState.currentArea) enterAreaRequest(area);
}

void ScanAreasCommand() {
  uint8_t answer =
      AskDialog({kScanQuestion}, {kAllAreasButton, kThisAreaButton, kAbortButton});
  if (answer == 1) {
    // The count scan re-reads the pointer from the file, so the one in memory goes there first.
    WriteLastRead(readerState.currentArea);
    ScanAllAreas();
    // The scan may have found the current message gone; the reload re-positions.
    requestReload();
    DrawCounters();
  } else if (answer == 2) {
    readerState.enterArea = true;
    readerState.direction = Direction::forward;
  }
}

void MarkCommand() {
  ToggleMark(readerState.currentMsg);
  redrawCountersAndMark();
}

void GroupMarkCommand() {
  GroupMark(readerState.currentArea);
  redrawCountersAndMark();
}

void NextMarkedCommand() {
  uint16_t next = NextMarked(readerState.currentArea, readerState.currentMsg);
  if (next != readerState.currentMsg) moveToMessage(next, Direction::forward);
}

void AkaListCommand() {
  AkaList();
  // The own-address texts of the bottom bar and the header panel follow the address in force.
  readerState.redrawBottomBar = true;
  readerState.redrawHeader = true;
}

void ToggleRowsCommand() { ToggleRowCount(); }
void ToggleKludgesCommand() { ToggleKludges(); }

}  // namespace kavel
