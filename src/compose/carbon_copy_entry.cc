#include "compose/carbon_copy_entry.h"

#include <string>

#include "address/node_browser.h"
#include "address/nodelist.h"
#include "address/user_list.h"
#include "compose/header_entry.h"
#include "compose/routing.h"
#include "compose/text_set.h"
#include "core/config.h"
#include "platform/text.h"
#include "translate/translate.h"
#include "ui/buttons.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/line_input.h"
#include "ui/screen.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

constexpr int kTop = 11, kBottom = 13, kRow = 12;
constexpr int kLabelColumn = 3, kNameColumn = 9, kAddressColumn = 48;
constexpr int kNameWidth = 36, kAddressWidth = 20;

constexpr std::string_view kSkipButton = "   Skip   ";

// The name is bytes of the message written (the text's CC: lines), edited through the
// translation's tables; the address as it is.
bool field(int column, int width, bool translate, std::string& text) {
  std::string work = translate ? bytePathForInput(text) : text;
  if (!LineInput(column, kRow, width, colorSlot(kSlotSelectedText), colorSlot(kSlotSelectedBack),
                 translate, false, work))
    return false;
  text = translate ? bytePathFromInput(work) : work;
  return true;
}

void drawWindow(const CarbonCopy& cc) {
  const int back = colorSlot(kSlotWindowBack);
  FillRect(2, kRow, kScreenColumns - 1, kRow, colorSlot(kSlotWindowText), back, ' ');
  WriteText(kLabelColumn, kRow, colorSlot(kSlotHeading), back, "To  :");
  WriteText(kNameColumn, kRow, colorSlot(kSlotWindowText), back, toScreen(cc.name));
}

bool enterName(CarbonCopy& cc) {
  std::string name = cc.name;
  if (!field(kNameColumn, kNameWidth, true, name)) return false;
  cc.name = cutSavedName(trimBlanks(name));
  if (config.userListPath.empty()) return true;
  std::string found = cc.name;
  NetAddress address;
  if (FindUserByName(found, address)) {
    cc.name = cutSavedName(found);
    cc.address = address;
    return true;
  }
  return askDialog({kNameNotFound}, {kUseItButton, kAbortButton}) == 1;
}

bool enterAddress(CarbonCopy& cc) {
  for (;;) {
    drawWindow(cc);
    const std::string shown = formatAddressShort(cc.address);
    std::string typed = shown;
    if (!field(kAddressColumn, kAddressWidth, false, typed)) return false;
    const std::string text = trimBlanks(typed);
    if (text.empty() || text.find('?') != std::string::npos) {
      // Without a choice in the browser (or without a nodelist) there is no address yet.
      if (nodelistState.index.empty()) continue;
      uint16_t escaped = 1;
      NetAddress chosen = cc.address;
      chooseNode(chosen, escaped);
      if (escaped != 0) continue;
      cc.address = chosen;
    } else if (text != shown) {
      cc.address = parseAddress(text, true);
    }
    if (cc.address.zone == 0) cc.address.zone = config.mainAddress.zone;
    if (usableDestination(cc.address)) return true;
    askDialog({kUnusableAddress1, kUnusableAddress2}, {kOkButton});
  }
}

}  // namespace

bool EnterCarbonCopyAddress(CarbonCopy& cc) {
  OpenWindow(1, kTop, kScreenColumns, kBottom, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack),
             kFrameSingle);
  CarbonCopy work = cc;
  drawWindow(work);
  const bool done = enterName(work) && enterAddress(work);
  CloseWindow();
  if (done) cc = work;
  return done;
}

bool lookUpCarbonCopyName(std::string_view name, CarbonCopy& out) {
  StatusBox(kCarbonCopySearching);
  CarbonCopy cc{cutSavedName(trimBlanks(name)), {}};
  const std::string quoted = "\"" + cc.name + "\"";
  bool use = false;
  if (config.userListPath.empty()) {
    const uint8_t answer = askDialog({kNoUserList1, "Can't expand " + quoted, kNoUserList3},
                                     {kSkipButton, kReEnterButton});
    use = answer == 2 && EnterCarbonCopyAddress(cc);
  } else {
    std::string found = cc.name;
    NetAddress address;
    // A record whose address field is garbage names no node: as good as not found.
    if (SearchUserByName(found, address) && usableDestination(address)) {
      cc = CarbonCopy{cutSavedName(found), address};
      use = true;
    } else {
      const uint8_t answer =
          askDialog({kNoNodeNumber1, quoted + " !"}, {kReEnterButton, kSkipButton});
      use = answer == 1 && EnterCarbonCopyAddress(cc);
    }
  }
  CloseStatusBox();
  if (use) out = cc;
  return use;
}

}  // namespace kavel
