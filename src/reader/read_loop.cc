#include "reader/read_loop.h"

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "platform/text.h"
#include "msgbase/area_scan.h"
#include "msgbase/msgfile.h"
#include "reader/area_list.h"
#include "reader/marking.h"
#include "reader/navigation.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "startup/areas.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/shell.h"
#include "ui/terminal.h"

namespace kavel {

const CommandRow kCommandTable[kCommandRows] = {
    {" Help System      CtrlF1 ", kCtrlF1},
    {" Quit               ALTX ", 173},
    {" Dos Shell      ShiftF10 ", kShiftF10},
    {" ------ Movement ------- ", 0},
    {" Next Msg       RightArr ", kRight},
    {" Prev Msg        LeftArr ", kLeft},
    {" First Msg          Home ", kHome},
    {" Last Msg            End ", kEnd},
    {" Read Original        F7 ", kF7},
    {" Read Reply           F8 ", kF8},
    {" Next UnRead       AltF7 ", kAltF7},
    {" Next To Sysop     AltF8 ", kAltF8},
    {" Next Marked      CtrlF7 ", kCtrlF7},
    {" Goto Msg #           F6 ", kF6},
    {" ---- Area Commands ---- ", 0},
    {" Change Area          F5 ", kF5},
    {" List Messages     AltF6 ", kAltF6},
    {" Scan Areas       CtrlF5 ", kCtrlF5},
    {" --- Create Message ---- ", 0},
    {" New Message          F3 ", kF3},
    {" Reply Message        F4 ", kF4},
    {" Cross-Reply Msg   AltF4 ", kAltF4},
    {" Forward Message ShiftF1 ", kShiftF1},
    {" Re-Send Message ShiftF2 ", kShiftF2},
    {" Another Message ShiftF3 ", kShiftF3},
    {" Copy Message    ShiftF4 ", kShiftF4},
    {" Store Message   ShiftF5 ", kShiftF5},
    {" ----- Maintenance ----- ", 0},
    {" Kill Msg             F2 ", kF2},
    {" Delete Messages   AltF2 ", kAltF2},
    {" Change Message    AltF3 ", kAltF3},
    {" Technical Edit   AltF10 ", kAltF10},
    {" --- Message Marking --- ", 0},
    {" Mark Message         F9 ", kF9},
    {" Group Mark       CtrlF9 ", kCtrlF9},
    {" ---- Investigation ---- ", 0},
    {" Message Info      AltF5 ", kAltF5},
    {" Search String     AltF9 ", kAltF9},
    {" ---- Miscellanous ----- ", 0},
    {" Change Translate CtrlF2 ", kCtrlF2},
    {" Stamp Translate ShiftF6 ", kShiftF6},
    {" Toggle EGALines  CtrlF3 ", kCtrlF3},
    {" Toggle KludgeOn  CtrlF4 ", kCtrlF4},
    {" Aka Pick List    CtrlF6 ", kCtrlF6},
    {" Decrypt Message   AltF1 ", kAltF1},
    {" Export Msg      ShiftF7 ", kShiftF7},
    {" Print Msg       ShiftF8 ", kShiftF8},
};

namespace {

constexpr KeyCode kAltX = 173;

constexpr std::string_view kNormalReadMode = "Normal Read Mode";
constexpr std::string_view kQuitQuestion = "Quit KAVEL?";
constexpr std::string_view kYesButton = "   Yes    ";
constexpr std::string_view kNoButton = "    No    ";
constexpr std::string_view kScanQuestion = "Scan the areas?";
constexpr std::string_view kAllAreasButton = " All Areas";
constexpr std::string_view kThisAreaButton = " This Area";
constexpr std::string_view kAbortButton = "   Abort  ";
constexpr std::string_view kWantedPrefix = "Wanted Message [#";
constexpr std::string_view kWantedSuffix = "] is missing.";
constexpr std::string_view kReScanButton = " Re-Scan  ";
constexpr std::string_view kCancelButton = "  Cancel  ";
constexpr std::string_view kShortHeadText = "Error: Short Message Head";
constexpr std::string_view kMissingText = "Error: Missing Message";
constexpr std::string_view kMenuTitle = "Available Commands";

constexpr int kScrollMax = 300;  // topLine never leaves 1..300
constexpr int kPageStep = 11;

bool areaIsEmpty() { return msgListCount() == 0; }

void clearShownMessage() {
  currentHeader = MsgHeader{};
  clearMsgLines();
}

// Step 1 of a pass: save the area left, scan this one and put it on its last-read message.
void enterCurrentArea() {
  ReaderState& s = readerState;
  s.direction = Direction::forward;
  if (s.prevArea != 0) WriteLastRead(s.prevArea);
  DrawAreaLine();
  ScanArea(s.currentArea, true);
  LoadAreaCharset(s.currentArea);
  const AreaRecord* a = areaAt(s.currentArea);
  s.currentMsg = a ? a->lastRead : 0;
  DrawCounters();
  s.prevArea = s.currentArea;
  s.lastShown = 0;
  s.reloadMsg = true;
}

// A message file that cannot be opened: the user may rescan the area or give up on it.
void reportMissing(uint16_t number) {
  uint8_t answer = AskDialog({std::string(kWantedPrefix) + numberToText(number) +
                              std::string(kWantedSuffix)},
                             {kReScanButton, kCancelButton});
  if (answer == 1) {
    readerState.enterArea = true;
    readerState.pendingKey = kSpace;  // runs the next pass at once, which re-enters the area
  } else if (answer == 2) {
    msgLines.lines[1] = std::string(kMissingText);
  }
}

// Step 3 of a pass: position on an existing message and, when it changed, load and draw it.
void loadCurrentMessage() {
  ReaderState& s = readerState;
  SnapToMessage(s.currentMsg, s.direction == Direction::forward, s.currentArea);
  if (s.currentMsg == 0) {
    DrawHeader(currentHeader, s.currentArea, 0);
    DrawBody(s.topLine);
  }
  if (s.currentMsg != s.lastShown) {
    s.topLine = 1;
    ReadResult result = readMessage(s.currentArea, s.currentMsg);
    if (result != kReadOk) {
      clearShownMessage();
      if (result == kReadShortHeader) {
        msgLines.lines[1] = std::string(kShortHeadText);
      } else {
        reportMissing(s.currentMsg);
      }
    }
    MarkRead(s.currentArea, s.currentMsg);
    DrawHeader(currentHeader, s.currentArea, s.currentMsg);
    SkipHiddenUp(s.topLine);
    DrawBody(s.topLine);
    DrawCounters();
  }
  s.reloadMsg = false;
  s.lastShown = s.currentMsg;
}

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

void scanQuestion() {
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

void redrawCountersAndMark() {
  DrawCounters();
  DrawMarkedIndicator(readerState.currentMsg);
}

// Pending redraw requests left by commands.
void applyRedrawRequests() {
  ReaderState& s = readerState;
  if (s.redrawScreen) {
    RedrawReaderScreen();
  } else {
    if (s.redrawBottomBar) DrawBottomBar();
    if (s.redrawCounters) redrawCountersAndMark();
    if (s.redrawHeader) DrawHeader(currentHeader, s.currentArea, s.currentMsg);
    if (s.redrawBody) DrawBody(s.topLine);
  }
  s.redrawScreen = s.redrawHeader = s.redrawBody = s.redrawCounters = s.redrawBottomBar = false;
}

}  // namespace

void DispatchKey(uint8_t key) {
  ReaderState& s = readerState;
  if (key >= '0' && key <= '9') {
    if (s.currentMsg == 0) return;
    uint16_t number = static_cast<uint16_t>(key - '0');
    GotoPrompt(number);
    if (number != 0 && number != s.currentMsg) goToChosen(number);
    return;
  }
  switch (key) {
    case kEsc:
      if (AskDialog({kQuitQuestion}, {kYesButton, kNoButton}) == 1) s.quit = true;
      break;
    case kAltX:
      s.quit = true;
      break;
    case kUp:
    case kMouseUp:
      if (s.topLine > 1) scrollUp(1);
      break;
    case kDown:
    case kMouseDown:
      if (s.topLine < kScrollMax) scrollDown(1);
      break;
    case kPgUp:
      scrollUp(kPageStep);
      break;
    case kPgDn:
      scrollDown(kPageStep);
      break;
    case kLeft:
      moveToMessage(s.currentMsg > 0 ? static_cast<uint16_t>(s.currentMsg - 1) : 0,
                    Direction::backward);
      break;
    case kRight:
      // 65535 has no successor; wrapping to 0 would jump to the first message.
      moveToMessage(s.currentMsg < 65535 ? static_cast<uint16_t>(s.currentMsg + 1) : 65535,
                    Direction::forward);
      break;
    case kHome:
      if (!areaIsEmpty()) moveToMessage(1, Direction::forward);
      break;
    case kEnd:
      if (!areaIsEmpty()) {
        const AreaRecord* a = areaAt(s.currentArea);
        moveToMessage(a ? a->highest : 0, Direction::forward);
      }
      break;
    case kF7:
    case kCtrlLeft:
      if (currentHeader.replyTo > 0) ReadOriginal();
      break;
    case kF8:
    case kCtrlRight:
      if (currentHeader.nextReply > 0) ReadReply();
      break;
    case kF6:
      if (s.currentMsg != 0) {
        uint16_t number = 0;
        GotoPrompt(number);
        if (number > 0) goToChosen(number);
      }
      break;
    case kAltF6:
      if (s.currentMsg != 0) {
        uint16_t number = s.currentMsg;
        if (MessageList(s.currentArea, number)) goToChosen(number);
      }
      break;
    case kAltF7:
      NextUnread();
      s.direction = Direction::forward;
      break;
    case kAltF8:
      NextToSysop();
      s.direction = Direction::forward;
      break;
    case kF5: {
      uint16_t area = s.currentArea;
      AreaList(area, kAreaListChange);
      if (area != 0 && area != s.currentArea) enterAreaRequest(area);
      break;
    }
    case kCtrlF5:
      scanQuestion();
      break;
    case kF9:
      ToggleMark(s.currentMsg);
      redrawCountersAndMark();
      break;
    case kCtrlF9:
      GroupMark(s.currentArea);
      redrawCountersAndMark();
      break;
    case kCtrlF7: {
      uint16_t next = NextMarked(s.currentArea, s.currentMsg);
      if (next != s.currentMsg) moveToMessage(next, Direction::forward);
      break;
    }
    case kShiftF6:
      StampAreaCharset(s.currentArea);
      break;
    case kCtrlF3:
      ToggleRowCount();
      break;
    case kCtrlF4:
      ToggleKludges();
      break;
    case kShiftF10:
      DosShell();
      break;
    default:
      // The commands of the composing, editing, output, address and support subsystems join
      // here as they are built; until then their keys (and every other key) do nothing.
      break;
  }
}

uint8_t CommandsMenu() {
  const int rows = ScreenRows();
  int v = rows - 9;
  if (v > kCommandRows - 1) v = kCommandRows - 1;
  PickMenuLayout layout;
  layout.left = 52;
  layout.top = 6;
  layout.right = kScreenColumns;
  layout.bottom = v + 8;
  layout.title = std::string(kMenuTitle);
  layout.titleColumn = 57;
  layout.titleSlot = 4;
  layout.pageKeys = true;
  layout.letters = true;
  // A command's own key runs it at once; the bar stays on its row for the next opening.
  layout.otherKey = [](KeyCode key, int&) {
    for (int i = 0; i < kCommandRows; ++i)
      if (kCommandTable[i].key != 0 && kCommandTable[i].key == key) return i + 1;
    return -1;
  };
  std::vector<PickItem> items;
  items.reserve(kCommandRows);
  for (const CommandRow& row : kCommandTable) {
    PickItem item;
    item.text = row.label;
    item.separator = row.key == 0;
    item.key = row.key;
    item.hot = row.label[1];
    items.push_back(std::move(item));
  }
  int current = readerState.menuItem;
  if (current < 1 || current > kCommandRows || kCommandTable[current - 1].key == 0) current = 1;
  int chosen = PickMenu(layout, items, current);
  if (current >= 1 && current <= kCommandRows) readerState.menuItem = current;
  if (chosen < 1 || chosen > kCommandRows) return 0;
  return kCommandTable[chosen - 1].key;
}

void SaveReadingPosition() {
  if (!readerState.running || readerState.prevArea == 0) return;
  WriteLastRead(readerState.prevArea);
}

void ReadLoop() {
  ReaderState& s = readerState;
  s.menuItem = 1;
  s.currentArea = config.netmailArea;
  s.lastShown = 0;
  s.prevArea = 0;
  s.enterArea = true;
  s.reloadMsg = true;
  s.direction = Direction::forward;
  s.pendingKey = 0;
  s.quit = false;
  s.showKludges = config.showKludges;
  s.running = true;

  // However the loop ends, the emergency path stops saving; an error thrown from below still
  // saves the reading position on its way out.
  struct Running {
    int exceptionsAtStart = std::uncaught_exceptions();
    ~Running() {
      if (std::uncaught_exceptions() > exceptionsAtStart) {
        try {
          SaveReadingPosition();
        } catch (...) {
        }
      }
      readerState.running = false;
    }
  } running;

  while (!s.quit) {
    if (s.enterArea) enterCurrentArea();
    s.enterArea = false;
    if (s.reloadMsg) loadCurrentMessage();
    StatusText(kNormalReadMode);
    KeyCode key;
    if (s.pendingKey != 0) {
      key = s.pendingKey;
      s.pendingKey = 0;
    } else {
      key = ReadKeyCode();
    }
    if (key == kF1 || key == kMouseLeftButton) key = CommandsMenu();
    DispatchKey(key);
    applyRedrawRequests();
  }
  if (s.prevArea != 0) WriteLastRead(s.prevArea);
}

}  // namespace kavel
