#include "reader/read_loop.h"

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/area_table.h"
#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "msgbase/message_base.h"
#include "msgbase/area_scan.h"
#include "msgbase/area_settings.h"
#include "msgbase/last_read.h"
#include "msgbase/msg_list.h"
#include "msgbase/msgfile.h"
#include "platform/text.h"
#include "reader/reader_commands.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "ui/buttons.h"
#include "reader/translation_commands.h"
#include "ui/dialog_box.h"
#include "ui/dos_error.h"
#include "ui/keys.h"
#include "ui/pick_menu.h"
#include "ui/screen.h"
#include "ui/colors.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

constexpr std::string_view kNormalReadMode = "Normal Read Mode";
constexpr std::string_view kWantedPrefix = "Wanted Message [#";
constexpr std::string_view kWantedSuffix = "] is missing.";
constexpr std::string_view kReScanButton = " Re-Scan  ";
constexpr std::string_view kCancelButton = "  Cancel  ";
constexpr std::string_view kShortHeadText = "Error: Short Message Head";
constexpr std::string_view kMissingText = "Error: Missing Message";
constexpr std::string_view kAccessDeniedText = "Error: File access denied";
constexpr std::string_view kMenuTitle = "Available Commands";

void (*gAfterRead)() = nullptr;

void clearShownMessage(ReaderState& s) {
  s.shown.header = MsgHeader{};
  clearMsgLines(s.shown.text);
}

// On entering an area: the last-read pointer of the area left is saved, this one is scanned
// and the reader put on its last-read message.
void enterCurrentArea(ReaderState& s) {
  s.direction = Direction::forward;
  if (s.prevArea) messageBase(s.prevArea).writeLastRead(s.prevArea);
  DrawAreaLine(s);
  // The area the start-up scan of every area has just listed, message list and all, is not
  // listed a second time.
  if (!takeStartupList(s.currentArea)) messageBase(s.currentArea).scan(s.currentArea, true);
  useAreaTranslation(s.currentArea);
  const AreaRecord* a = areaAt(s.currentArea);
  s.currentMsg = a ? a->lastRead : 0;
  DrawCounters(s);
  s.prevArea = s.currentArea;
  s.lastShown = 0;
  s.reloadMsg = true;
}

// A message file that cannot be opened: the user may rescan the area or give up on it.
void reportMissing(ReaderState& s, uint16_t number) {
  uint8_t answer = askDialog({std::string(kWantedPrefix) + numberToText(number) +
                              std::string(kWantedSuffix)},
                             {kReScanButton, kCancelButton});
  if (answer == 1) {
    s.enterArea = true;
    s.pendingKey = kSpace;  // runs the next pass at once, which re-enters the area
  } else if (answer == 2) {
    s.shown.text.lines[1] = std::string(kMissingText);
  }
}

// Before each key: the reader is put on a message that exists and, when that is not the one
// shown, it is read and drawn.
void loadCurrentMessage(ReaderState& s) {
  SnapToMessage(s.currentMsg, s.direction == Direction::forward, s.currentArea);
  if (s.currentMsg == 0) {
    DrawHeader(s.shown.header, s.currentArea, 0);
    DrawBody(s, s.topLine);
  }
  if (s.currentMsg != s.lastShown) {
    s.topLine = 1;
    ReadResult result = messageBase(s.currentArea).read(s.currentArea, s.currentMsg, s.shown);
    if (result == ReadResult::ok && s.currentMsg != 0) {
      checkMessageTranslation(s.shown.charset);
      if (gAfterRead != nullptr) gAfterRead();
    }
    if (result != ReadResult::ok) {
      clearShownMessage(s);
      if (result == ReadResult::shortHeader) {
        s.shown.text.lines[1] = std::string(kShortHeadText);
      } else if (int rc = messageBase(s.currentArea).readProblem(s.currentArea, s.currentMsg);
                 rc == kDosAccessDenied) {
        // There, but not ours to read (a link another user put into the area): no rescan
        // would change that.
        showDosError(rc);
        s.shown.text.lines[1] = std::string(kAccessDeniedText);
      } else {
        reportMissing(s, s.currentMsg);
      }
    }
    MarkRead(s.currentArea, s.currentMsg);
    const TextDecoding decoding = messageDecoding(s.shown.text);
    DrawHeader(s.shown.header, s.currentArea, s.currentMsg, decoding);
    skipHiddenUp(s, s.topLine);
    DrawBody(s, s.shown.text, s.topLine, decoding);
    DrawCounters(s, s.currentMsg != 0 ? decoding : TextDecoding{});
  }
  s.reloadMsg = false;
  s.lastShown = s.currentMsg;
}

// Pending redraw requests left by commands.
void applyRedrawRequests(ReaderState& s) {
  if (s.redrawScreen) {
    redrawReaderScreen(s);
  } else {
    if (s.redrawBottomBar) DrawBottomBar();
    if (s.redrawCounters) {
      DrawCounters(s);
      DrawMarkedIndicator(s.currentMsg);
    }
    if (s.redrawHeader) DrawHeader(s.shown.header, s.currentArea, s.currentMsg, messageDecoding(s.shown.text));
    if (s.redrawBody) DrawBody(s, s.topLine);
  }
  s.redrawScreen = s.redrawHeader = s.redrawBody = s.redrawCounters = s.redrawBottomBar = false;
}

// The labelled rows of the table, in order: the rows of the menu.
std::vector<const ReaderCommand*> menuRows(CommandTable commands) {
  std::vector<const ReaderCommand*> rows;
  for (const ReaderCommand& c : commands)
    if (c.label != nullptr) rows.push_back(&c);
  return rows;
}

}  // namespace

void setAfterReadHook(void (*fn)()) { gAfterRead = fn; }

int commandMenuRows(CommandTable commands) { return static_cast<int>(menuRows(commands).size()); }

void dispatchKey(ReaderState& s, CommandTable commands, uint8_t key) {
  if (key >= '0' && key <= '9') {
    gotoDigitCommand(s, key);
    return;
  }
  if (key == 0) return;
  for (const ReaderCommand& c : commands) {
    if (c.key == key) {
      if (c.run != nullptr) c.run(s);
      return;
    }
  }
}

uint8_t CommandsMenu(ReaderState& s, CommandTable commands) {
  const std::vector<const ReaderCommand*> rows = menuRows(commands);
  const int count = static_cast<int>(rows.size());
  if (count == 0) return 0;
  int v = ScreenRows() - 9;
  if (v > count - 1) v = count - 1;
  PickMenuLayout layout;
  layout.left = 52;
  layout.top = 6;
  layout.right = kScreenColumns;
  layout.bottom = v + 8;
  layout.title = std::string(kMenuTitle);
  layout.titleColumn = 57;
  layout.titleSlot = kSlotFrame;
  layout.pageKeys = true;
  layout.letters = true;
  // A command's own key runs it at once; the bar stays on its row for the next opening.
  layout.otherKey = [&rows, count](KeyCode key, int&) {
    for (int i = 0; i < count; ++i)
      if (rows[i]->key != 0 && rows[i]->key == key) return i + 1;
    return -1;
  };
  std::vector<PickItem> items;
  items.reserve(rows.size());
  for (const ReaderCommand* row : rows) {
    PickItem item;
    item.text = row->label;
    item.separator = row->key == 0;
    item.key = row->key;
    item.hot = row->label[1];
    items.push_back(std::move(item));
  }
  int current = s.menuItem;
  if (current < 1 || current > count || rows[current - 1]->key == 0) current = 1;
  int chosen = PickMenu(layout, items, current);
  if (current >= 1 && current <= count) s.menuItem = current;
  if (chosen < 1 || chosen > count) return 0;
  return rows[chosen - 1]->key;
}

void saveReadingPosition(ReaderState& s) {
  if (!s.running || !s.prevArea) return;
  messageBase(s.prevArea).writeLastRead(s.prevArea);
}

namespace {

// At most six lines of 40 characters: a longer line keeps its end (a path's file name).
void showStartNotice(ReaderState& s) {
  constexpr size_t kLines = 6, kWidth = 40;
  std::vector<std::string> lines;
  for (const std::string& l : s.startNotice) {
    if (lines.size() == kLines) break;
    lines.push_back(l.size() <= kWidth ? l : "..." + l.substr(l.size() - (kWidth - 3)));
  }
  s.startNotice.clear();
  for (size_t i = 0; i < kLines; ++i) setDialogText(static_cast<int>(i + 1), i < lines.size() ? lines[i] : "");
  setDialogButton(1, kOkButton);
  setDialogButton(2, "");
  DialogBox();
}

}  // namespace

void ReadLoop(ReaderState& s, CommandTable commands) {
  s.menuItem = 1;
  s.currentArea = config.netmailArea;
  s.lastShown = 0;
  s.prevArea = kNoArea;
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
    ReaderState& s;
    int exceptionsAtStart = std::uncaught_exceptions();
    ~Running() {
      if (std::uncaught_exceptions() > exceptionsAtStart) {
        try {
          saveReadingPosition(s);
        } catch (...) {
        }
      }
      s.running = false;
    }
  } running{s};

  while (!s.quit) {
    if (s.enterArea) enterCurrentArea(s);
    s.enterArea = false;
    if (s.reloadMsg) loadCurrentMessage(s);
    StatusText(kNormalReadMode);
    if (!s.startNotice.empty()) showStartNotice(s);
    KeyCode key;
    if (s.pendingKey != 0) {
      key = s.pendingKey;
      s.pendingKey = 0;
    } else {
      key = ReadKeyCode();
    }
    if (key == kF1 || key == kMouseLeftButton) key = CommandsMenu(s, commands);
    dispatchKey(s, commands, key);
    applyRedrawRequests(s);
  }
  if (s.prevArea) messageBase(s.prevArea).writeLastRead(s.prevArea);
}

}  // namespace kavel
