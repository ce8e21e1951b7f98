#include "compose/header_fields.h"

#include <string>
#include <string_view>

#include "address/node_browser.h"
#include "address/nodelist.h"
#include "address/user_browser.h"
#include "address/user_list.h"
#include "compose/compose_state.h"
#include "compose/text_set.h"
#include "platform/text.h"
#include "reader/reader_screen.h"
#include "translate/utf8.h"
#include "translate/translate.h"
#include "ui/buttons.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/line_input.h"
#include "ui/screen.h"

namespace kavel {

namespace {

constexpr std::string_view kNameLabel = "Name:";
constexpr std::string_view kNameNotFound = "Name not found!";
constexpr std::string_view kSenderNode = " From Node:";
constexpr std::string_view kAddresseeNode = "   To Node:";
constexpr std::string_view kSenderRoute = "Route From:";
constexpr std::string_view kAddresseeRoute = "  Route To:";
constexpr std::string_view kSubjectLabel = "Subj:";

constexpr int kNameWidth = 36, kAddressWidth = 20, kSubjectWidth = 70;
constexpr int kFieldColumn = 9;         // the name and the subject
constexpr int kAddressColumn = 15;      // the address and the route
constexpr int kNameRow = 10, kNodeRow = 12, kRouteRow = 13, kSubjectRow = 12;

int slot(int n) { return colorSlot(n); }

void openFieldWindow(int x1, int y1, int x2, int y2) {
  OpenWindow(x1, y1, x2, y2, slot(kSlotFrame), slot(kSlotWindowBack), kFrameSingle);
}

void writeLabel(int column, int row, std::string_view text) {
  WriteText(column, row, slot(kSlotHeading), slot(kSlotWindowBack), text);
}

// One typed field; true when it was left with Enter. A name or the subject (translate) is
// edited as fieldForInput gives it, and changes only when something was typed (a field longer
// than its columns comes back cut).
bool typeField(int column, int row, int width, bool translate, std::string& text) {
  const std::string before = translate ? fieldForInput(text) : text;
  std::string work = before;
  ShowCursor();
  const bool entered = LineInput(column, row, width, slot(kSlotSelectedText),
                                 slot(kSlotSelectedBack), translate && !headerFieldsUtf8, false,
                                 work);
  HideCursor();
  if (entered && work != cutChars(before, static_cast<size_t>(width)))
    text = translate ? fieldFromInput(work) : work;
  return entered;
}

bool nodelistAvailable() { return nodelistState.present && !nodelistState.index.empty(); }

// One address field, starting with `initial`. "?" anywhere or an empty field asks the node
// browser when there is a nodelist; it starts on the net typed, else on the address the field
// had. False when the field or the browser was left with Esc.
bool typeAddress(int row, const std::string& initial, const NetAddress& before, NetAddress& out) {
  std::string text = initial;
  if (!typeField(kAddressColumn, row, kAddressWidth, false, text)) return false;
  NetAddress typed = parseAddress(text, true);
  const bool browse = text.find('?') != std::string::npos || trimBlanks(text).empty();
  if (browse && nodelistAvailable()) {
    NetAddress chosen = typed.net > 0 ? typed : before;
    uint16_t escaped = 1;
    chooseNode(chosen, escaped);
    if (escaped != 0) return false;
    typed = chosen;
  }
  out = typed;
  return true;
}

}  // namespace

void EditName(MsgHeader& h, HeaderSide side, AreaKind kind) {
  const bool sender = side == HeaderSide::sender;
  std::string& name = sender ? h.fromName : h.toName;
  NetAddress& address = sender ? h.origAddr : h.destAddr;

  openFieldWindow(1, 9, 47, 11);
  writeLabel(3, kNameRow, kNameLabel);
  std::string typed = name;
  bool cancelled = !typeField(kFieldColumn, kNameRow, kNameWidth, true, typed);
  NetAddress found = address;
  bool lookedUp = false;
  if (!cancelled && kind == kAreaNetmail && UserListExists()) {
    if (typed.empty() || typed.find('?') != std::string::npos) {
      uint16_t escaped = 1;
      ChooseNameAndNode(typed, found, escaped);  // an empty name is refused at once
      cancelled = escaped != 0;
      lookedUp = !cancelled;
    } else if (typed.back() == '!') {
      typed.pop_back();  // taken as typed: a name the list does not know, on purpose
    } else if (FindUserByName(typed, found)) {
      lookedUp = true;
    } else {
      askDialog({kNameNotFound}, {kOkButton});
      cancelled = true;
    }
  }
  if (!cancelled) {
    name = cutChars(typed, kNameMax);
    address = found;
    if (lookedUp) {
      // The name as the list holds it, and its address offered for checking at once.
      if (headerFieldsUtf8) {
        FillRect(kFieldColumn, kNameRow, kFieldColumn + kNameWidth - 1, kNameRow,
                 slot(kSlotSelectedText), slot(kSlotSelectedBack), ' ');
        WriteMessageText(kFieldColumn, kNameRow, slot(kSlotSelectedText), slot(kSlotSelectedBack),
                         kNameWidth, name, TextDecoding{true, Charset::utf8(), false});
      } else {
        WriteText(kFieldColumn, kNameRow, slot(kSlotSelectedText), slot(kSlotSelectedBack),
                  padRight(toScreen(name), kNameWidth));
      }
      EditNode(h, side);
    }
  }
  CloseWindow();
}

void EditNode(MsgHeader& h, HeaderSide side) {
  const bool sender = side == HeaderSide::sender;
  NetAddress& address = sender ? h.origAddr : h.destAddr;
  NetAddress& route = sender ? h.routeFrom : h.routeTo;

  openFieldWindow(1, 11, 37, 14);
  writeLabel(3, kNodeRow, sender ? kSenderNode : kAddresseeNode);
  writeLabel(3, kRouteRow, sender ? kSenderRoute : kAddresseeRoute);
  WriteText(kAddressColumn, kRouteRow, slot(kSlotWindowText), slot(kSlotWindowBack),
            formatAddress(route));

  NetAddress newAddress = address;
  NetAddress newRoute = route;
  // Esc in the address ends it: the route of an address that is not taken means nothing.
  bool entered = typeAddress(kNodeRow, formatAddressShort(address), address, newAddress);
  if (entered) {
    // Straight to the node itself unless the route is changed below.
    newRoute = newAddress;
    newRoute.zone = 0;
    newRoute.point = 0;
    if (newAddress.zone == 0) fillZone(newAddress);
    entered = typeAddress(kRouteRow, formatAddress(newRoute), newRoute, newRoute);
  }
  CloseWindow();
  if (entered) {
    address = newAddress;
    route = newRoute;
  }
}

void EditSubject(MsgHeader& h) {
  openFieldWindow(1, 11, 80, 13);
  writeLabel(3, kSubjectRow, kSubjectLabel);
  std::string typed = h.subject;
  if (typeField(kFieldColumn, kSubjectRow, kSubjectWidth, true, typed)) {
    // The field holds 70 of the 72 characters a subject may have: a long subject (a file
    // attach's path) confirmed unchanged keeps its last two.
    if (typed != cutChars(h.subject, kSubjectWidth)) h.subject = cutChars(typed, kSubjectMax);
  }
  CloseWindow();
}

}  // namespace kavel
