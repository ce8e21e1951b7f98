#include "address/user_browser.h"

#include <string_view>

#include "address/nodelist.h"
#include "address/user_list.h"
#include "platform/text.h"
#include "ui/buttons.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace kavel {

namespace {

constexpr std::string_view kTitle = " Choose Name & Node ";
constexpr std::string_view kCounterLabel = "Name #:         Of Total:";
constexpr std::string_view kHelp1 =
    "[Up]/[Down] - Next Name   [Home] - First Name   [End] - Last Name";
constexpr std::string_view kHelp2 = "[A..Z] - Seek Name   [Space] - Toggle NodeInfo";
constexpr std::string_view kNoMatch = "No Matching Name Found!";
constexpr int kTop = 16, kBottom = 22, kLineRow = 18;
constexpr size_t kLineWidth = 76, kLineShown = 74;

int slot(int n) { return colorSlot(n); }

void showLine(std::string_view text) {
  WriteText(3, kLineRow, slot(8), slot(9), std::string(kLineWidth, ' '));
  WriteChars(4, kLineRow, cutTo(text, kLineShown));
}

void showCounter(uint32_t current, uint32_t total) {
  WriteText(11, 17, slot(7), slot(5), padRight(numberToText(current + 1), 7));
  WriteText(29, 17, slot(7), slot(5), numberToText(total));
}

}  // namespace

void ChooseNameAndNode(std::string& name, NetAddress& address, uint16_t& escaped) {
  escaped = 1;
  UserList list;
  if (name.empty() || !openUserList(list)) return;
  if (list.count == 0) {
    closeUserList(list);
    return;
  }

  OpenWindow(1, kTop, kScreenColumns, kBottom, slot(4), slot(5), kFrameSingle);
  WriteCentred(kTop, slot(4), slot(5), kTitle);
  WriteText(3, 17, slot(6), slot(5), kCounterLabel);
  WriteCentred(20, slot(6), slot(5), kHelp1);
  WriteCentred(21, slot(6), slot(5), kHelp2);

  uint32_t current = 0;
  bool nodeInfo = false;
  std::string rec;
  UserEntry entry;
  for (;;) {
    entry = UserEntry{};
    if (list.read(current, rec)) entry = parseUserRecord(rec, list);
    showCounter(current, list.count);
    std::string line = userSearchKey(entry.name) + " On: " + formatAddress(entry.address);
    if (nodeInfo) line += ", " + nodeText(entry.address, true);
    showLine(line);

    KeyCode key = ReadKeyCode();
    if (key == kUp) {
      if (current > 0) --current;
    } else if (key == kDown) {
      if (current + 1 < list.count) ++current;
    } else if (key == kHome) {
      current = 0;
    } else if (key == kEnd) {
      current = list.count - 1;
    } else if (key == kSpace) {
      nodeInfo = !nodeInfo;
    } else if ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z')) {
      const char letter = upperChar(static_cast<char>(key));
      showLine(std::string("* Searching for next \"") + letter + "\" *");
      updateScreen();
      uint32_t hit = current;
      bool seeking = true, stopped = false;
      for (uint32_t i = current + 1; i < list.count && seeking; ++i) {
        if (i % kUserListPollEvery == 0 && keyPressed() && ReadKeyCode() == kEsc) {
          stopped = true;  // Esc ends the seek on the record shown
          break;
        }
        if (!list.read(i, rec)) break;
        if (!rec.empty() && rec[0] == letter) {
          hit = i;
          seeking = false;
        }
      }
      if (seeking && !stopped) {
        askDialog({kNoMatch}, {kOkButton});
      } else if (!seeking) {
        current = hit;
      }
    } else if (key == kEnter) {
      name = entry.name;
      address = entry.address;
      escaped = 0;
      break;
    } else if (key == kEsc) {
      escaped = 1;
      break;
    }
  }
  CloseWindow();
  closeUserList(list);
}

}  // namespace kavel
