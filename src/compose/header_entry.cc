#include "compose/header_entry.h"

#include <string>

#include "address/node_browser.h"
#include "address/nodelist.h"
#include "address/user_browser.h"
#include "address/user_list.h"
#include "compose/attach.h"
#include "compose/routing.h"
#include "compose/status_flags.h"
#include "compose/text_set.h"
#include "core/config.h"
#include "platform/text.h"
#include "reader/reader_screen.h"
#include "translate/utf8.h"
#include "translate/translate.h"
#include "ui/buttons.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/file_picker.h"
#include "ui/line_input.h"
#include "ui/screen.h"
#include "ui/screen_names.h"

namespace kavel {

namespace {

constexpr int kTop = 10, kBottom = 15;
constexpr int kLabelColumn = 3, kValueColumn = 9, kAddressColumn = 48, kRouteColumn = 65;
constexpr int kFromRow = 11, kToRow = 12, kSubjectRow = 13, kStatusRow = 14;
constexpr int kNameWidth = 36, kAddressWidth = 20, kSubjectWidth = 70;
constexpr int kSpecialTop = 16, kSpecialBottom = 18, kSpecialRow = 17, kSpecialColumn = 21;
constexpr int kNoticeTop = 21, kNoticeBottom = 23;

constexpr std::string_view kSysop = "SYSOP";
constexpr std::string_view kEveryFile = "*.*";  // the picker's mask: the current directory

// The answers of the "isn't found" questions.
constexpr uint8_t kUseIt = 1, kReEnter = 2;

void openFramed(int top, int bottom) {
  OpenWindow(1, top, kScreenColumns, bottom, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack),
             kFrameSingle);
}

void writeValue(int column, int row, std::string_view text) {
  WriteText(column, row, colorSlot(kSlotWindowText), colorSlot(kSlotWindowBack), text);
}

// A name or the subject, in the field's columns.
void writeField(int row, int width, std::string_view text) {
  if (headerFieldsUtf8) {
    WriteMessageText(kValueColumn, row, colorSlot(kSlotWindowText), colorSlot(kSlotWindowBack),
                     static_cast<size_t>(width), text, TextDecoding{true, Charset::utf8(), false});
  } else {
    writeValue(kValueColumn, row, toScreen(cutTo(text, static_cast<size_t>(width))));
  }
}

// An address beside a name, with the routing address in parentheses further right.
void writeAddresses(int row, const NetAddress& address, const NetAddress& route) {
  if (address.net > 0) writeValue(kAddressColumn, row, formatAddressShort(address));
  if (route.net > 0) writeValue(kRouteColumn, row, "(" + formatAddressShort(route) + ")");
}

// The whole window from the header as it stands: drawn again before every step, so a
// dialog or browser that covered it leaves nothing behind.
void drawEntry(const MsgHeader& h) {
  const int text = colorSlot(kSlotWindowText), back = colorSlot(kSlotWindowBack);
  FillRect(2, kTop + 1, kScreenColumns - 1, kBottom - 1, text, back, ' ');
  const int heading = colorSlot(kSlotHeading);
  WriteText(kLabelColumn, kFromRow, heading, back, "From:");
  WriteText(kLabelColumn, kToRow, heading, back, "To  :");
  WriteText(kLabelColumn, kSubjectRow, heading, back, "Subj:");
  WriteText(kLabelColumn, kStatusRow, heading, back, "Stat:");
  writeField(kFromRow, kNameWidth, h.fromName);
  writeField(kToRow, kNameWidth, h.toName);
  writeField(kSubjectRow, kSubjectWidth, h.subject);
  writeValue(kValueColumn, kStatusRow, attributesLong(h.attributes));
  writeAddresses(kFromRow, h.origAddr, h.routeFrom);
  writeAddresses(kToRow, h.destAddr, h.routeTo);
}

// One field. A text longer than the field (a 72-character subject in a 70-column field, an
// address of 23 characters) is shown cut; when it comes back as shown, nothing was typed and
// the text stays whole: Enter must never shorten a subject or change an address.
// A name or the subject (translate) is edited as fieldForInput gives it; an address as it is.
bool editField(int column, int row, int width, bool translate, std::string& text) {
  const std::string before = translate ? fieldForInput(text) : text;
  std::string work = before;
  if (!LineInput(column, row, width, colorSlot(kSlotSelectedText), colorSlot(kSlotSelectedBack),
                 translate && !headerFieldsUtf8, false, work)) {
    return false;
  }
  if (work != cutChars(before, static_cast<size_t>(width)))
    text = translate ? fieldFromInput(work) : work;
  return true;
}

uint8_t askNotFound(std::string_view question) {
  return askDialog({question}, {kUseItButton, kReEnterButton, kAbortButton});
}

// The addressee's name, with the user-list look-up when there is a list. *addressSet: the user
// list gave the destination too, so the address is not asked.
bool enterToName(MsgHeader& h, const EntryOptions& opts, bool* sysop, bool* addressSet) {
  for (;;) {
    drawEntry(h);
    std::string name = h.toName;
    if (!editField(kValueColumn, kToRow, kNameWidth, true, name)) return false;
    h.toName = cutChars(name, kNameMax);
    if (!opts.lookup) return true;
    const bool noLookup = !h.toName.empty() && h.toName.back() == '!';
    if (config.userListPath.empty()) {
      // The mark means "no lookup" with or without a list: it is never part of the name.
      if (noLookup) h.toName.pop_back();
      return true;
    }
    if (trimBlanks(h.toName).empty()) return false;
    if (h.toName.find('?') != std::string::npos) {
      std::string chosen = h.toName;
      NetAddress address;
      uint16_t escaped = 1;
      ChooseNameAndNode(chosen, address, escaped);
      if (escaped != 0) return false;
      h.toName = cutTo(chosen, kNameMax);
      h.destAddr = address;
      *addressSet = usableDestination(address);
      return true;
    }
    if (noLookup) {
      h.toName.pop_back();
      return true;
    }
    if (upperCase(trimBlanks(h.toName)) == kSysop) {
      *sysop = true;
      return true;
    }
    std::string found = h.toName;
    NetAddress address;
    if (FindUserByName(found, address)) {
      h.toName = cutTo(found, kNameMax);
      h.destAddr = address;
      // A record whose address field is garbage gives no destination: ask for one.
      *addressSet = usableDestination(address);
      return true;
    }
    const uint8_t answer = askNotFound(kNameNotFound);
    if (answer == kUseIt) return true;
    if (answer != kReEnter) return false;
  }
}

// The addressee's address (netmail only): typed, or chosen in the node browser.
bool enterAddress(MsgHeader& h, bool sysop) {
  for (;;) {
    drawEntry(h);
    const std::string shown = formatAddressShort(h.destAddr);
    std::string typed = shown;
    if (!editField(kAddressColumn, kToRow, kAddressWidth, false, typed)) return false;
    const std::string text = trimBlanks(typed);
    if (text.empty() || text.find('?') != std::string::npos) {
      if (nodelistState.index.empty()) continue;
      uint16_t escaped = 1;
      chooseNode(h.destAddr, escaped);
      if (escaped != 0) return false;
    } else if (text != trimBlanks(shown)) {
      h.destAddr = parseAddress(text, true);
    }
    // No tosser routes 0/0 or a number that overflowed: the user types it again.
    if (!usableDestination(h.destAddr)) {
      askDialog({kUnusableAddress1, kUnusableAddress2}, {kOkButton});
      continue;
    }
    if (sysop) {
      std::string name;
      NetAddress address = h.destAddr;
      if (FindUserByAddress(name, address)) {
        h.toName = cutTo(name, kNameMax);
        h.destAddr = address;
      } else {
        const uint8_t answer = askNotFound(kNodeNotFound);
        if (answer == kReEnter) continue;
        if (answer != kUseIt) return false;
      }
    }
    return !needsZoneRouting(h.destAddr) || AskZoneRouting(h);
  }
}

// The subject as the name of a file. Typed text is screen characters stored through the
// typing table; the file system spells names in UTF-8. A subject that was not typed (a
// forwarded attach, a picked file) is a name already.
std::string attachName(const MsgHeader& h, bool typed) {
  return typed && !headerFieldsUtf8 ? screenToName(toScreen(h.subject)) : h.subject;
}

// After the steps, with File Attach set: the file must exist and fit the subject whole. A
// subject that came with a received message is never taken as the name of one of our files:
// the picker is offered on the current directory instead.
bool checkAttach(MsgHeader& h, bool subjectTyped, bool foreignSubject) {
  AttachCheck check;
  if (foreignSubject && !subjectTyped) {
    check.offerPicker = true;
    check.name = kEveryFile;
  } else {
    check = checkAttachName(attachName(h, subjectTyped));
  }
  int code = check.code;
  if (check.offerPicker) {
    openFramed(kNoticeTop, kNoticeBottom);
    writeValue(kLabelColumn, kNoticeTop + 1, kAttachPickerNotice);
    std::string picked;
    code = PickFile(check.name, picked);
    CloseWindow();
    if (code == kPickFilePicked) {
      check = acceptPickedFile(picked);
      code = check.code;
    }
  }
  if (code != kAttachOk) {
    if (code != kAttachPickerLeft) {
      std::string text = attachErrorText(code);
      if (text.empty()) text = attachErrorText(kAttachUnknown);
      askDialog({text}, {kOkButton});
    }
    return false;
  }
  const uint8_t answer =
      askDialog({kTreatAttach}, {"   Keep   ", " Truncate ", "  Delete  "});
  h.subject = treatedSubject(check.name, answer);
  return true;
}

bool runSteps(MsgHeader& h, const EntryOptions& opts, AreaKind kind) {
  bool sysop = false, addressSet = false;
  if (opts.editTo && !enterToName(h, opts, &sysop, &addressSet)) return false;
  if (opts.lookup) {
    if (addressSet) {
      // A destination from the user list leaves the zone as surely as a typed one.
      drawEntry(h);
      if (needsZoneRouting(h.destAddr) && !AskZoneRouting(h)) return false;
    } else if (!enterAddress(h, sysop)) {
      return false;
    }
  }
  bool subjectTyped = false;
  if (opts.editSubject) {
    drawEntry(h);
    std::string subject = h.subject;
    if (!editField(kValueColumn, kSubjectRow, kSubjectWidth, true, subject)) return false;
    subjectTyped = subject != h.subject;
    h.subject = cutChars(subject, kSubjectMax);
    if (opts.editStatus && kind == kAreaNetmail && subjectNamesFile(h.subject)) {
      h.attributes |= kAttrFileAttached;
    }
  }
  if (opts.editStatus) {
    drawEntry(h);
    if (!EditStatusFlags(h.attributes, kind)) return false;
  }
  if ((h.attributes & kAttrFileAttached) != 0 && (opts.editSubject || opts.editStatus)) {
    drawEntry(h);
    if (!checkAttach(h, subjectTyped, opts.foreignSubject)) return false;
  }
  return true;
}

}  // namespace

bool EnterHeader(MsgHeader& h, const EntryOptions& opts, AreaKind kind) {
  openFramed(kTop, kBottom);
  const bool done = runSteps(h, opts, kind);
  CloseWindow();
  return done;
}

bool AskZoneRouting(MsgHeader& h) {
  const uint8_t answer = askDialog({kZoneRouting1, kZoneRouting2},
                                   {" ZoneGate ", "  Direct  ", "  Special ", kAbortButton});
  switch (answer) {
    case static_cast<uint8_t>(ZoneRoute::zoneGate):
      return applyZoneRouting(h, ZoneRoute::zoneGate);
    case static_cast<uint8_t>(ZoneRoute::direct):
      return applyZoneRouting(h, ZoneRoute::direct);
    case static_cast<uint8_t>(ZoneRoute::special):
      break;
    default:
      return false;
  }
  openFramed(kSpecialTop, kSpecialBottom);
  WriteText(kLabelColumn, kSpecialRow, colorSlot(kSlotHeading), colorSlot(kSlotWindowBack),
            kRouteThrough);
  bool routed = false;
  for (;;) {
    std::string via;
    if (!editField(kSpecialColumn, kSpecialRow, kAddressWidth, false, via)) break;
    if (trimBlanks(via).empty()) break;
    if (applyZoneRouting(h, ZoneRoute::special, via)) {
      routed = true;
      break;
    }
    // An address no mail can be routed through is typed again, not taken.
    askDialog({kUnusableAddress1, kUnusableAddress2}, {kOkButton});
  }
  CloseWindow();
  return routed;
}

}  // namespace kavel
