#include "reader/message_info.h"

#include <string_view>

#include "address/nodelist.h"
#include "core/config.h"
#include "core/msgtext.h"
#include "platform/text.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "core/area_table.h"
#include "ui/buttons.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace kavel {

namespace {

constexpr size_t kNodeTextShown = 53;
constexpr int kLabelColumn = 4;
constexpr int kValueColumn = 16;
constexpr int kRouteTop = 7;
constexpr size_t kValueColumns = 63;  // from the value column to the frame

int slot(int n) { return colorSlot(n); }

void labelled(int row, std::string_view label, std::string_view value) {
  WriteText(kLabelColumn, row, slot(6), slot(5), label);
  WriteText(kValueColumn, row, slot(7), slot(5), value);
}

// A value that comes from the message itself, in the message's decoding, cut at the frame.
size_t labelledMessageText(int row, std::string_view label, std::string_view value,
                           const TextDecoding& decoding, size_t columns = kValueColumns) {
  WriteText(kLabelColumn, row, slot(6), slot(5), label);
  return WriteMessageText(kValueColumn, row, slot(7), slot(5), columns, value, decoding);
}

std::string_view upToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

// The two rows of a MSGID or REPLY value: its address (as the message has it) with the
// nodelist's text, its serial.
void idRows(int row, std::string_view name, const std::string& value, const TextDecoding& decoding) {
  std::string_view address = wordAt(value, 1);
  const std::string text = nodeText(parseAddress(address, false), true);
  const size_t used =
      labelledMessageText(row, std::string(name) + " Node:", address, decoding, kNodeTextShown);
  if (used < kNodeTextShown) {
    WriteText(kValueColumn + static_cast<int>(used), row, slot(7), slot(5),
              cutTo(" " + text, kNodeTextShown - used));
  }
  labelledMessageText(row + 1, std::string(name) + " Ser#:", wordAt(value, 2), decoding);
}

// The window of PathInfo and ViaInfo: one row per entry, then "   Ok   " and any key.
void routeWindow(std::string_view title, std::string_view label,
                 const std::vector<NetAddress>& nodes) {
  const int n = static_cast<int>(nodes.size());
  OpenWindow(2, kRouteTop, 79, n + 9, slot(4), slot(5), kFrameSingle);
  WriteCentred(kRouteTop, slot(4), slot(5), title);
  for (int i = 1; i <= n; ++i)
    labelled(i + kRouteTop, label, infoNodeText(nodes[static_cast<size_t>(i - 1)]));
  WriteCentred(n + 8, slot(8), slot(9), "   Ok   ");
  ReadKey();  // any key, an extended one counts as one
  CloseWindow();
}

// A stamp that is no DOS date and time is shown blank, not as a made-up date.
std::string stampText(uint32_t stamp) {
  if (!isValidDosStamp(stamp)) return {};
  const std::string text = dateTextFromStamp(stamp);
  return std::string(upToNul(text));
}

bool kludgeLine(const std::string& line, std::string_view name) {
  return line.size() > name.size() && line[0] == kKludgeChar &&
         std::string_view(line).substr(1, name.size()) == name;
}

}  // namespace

std::string infoNodeText(const NetAddress& a) {
  return cutTo(formatAddress(a) + " " + nodeText(a, true), kNodeTextShown);
}

void MessageInfo(ReaderState& s, const MsgHeader& shown, AreaPos area) {
  const MsgHeader header = shown;
  const AreaRecord* a = areaAt(area);
  const uint8_t kind = a != nullptr ? a->kind : kAreaLocal;
  const bool hasMsgId = !s.shown.msgId.empty(), hasReply = !s.shown.replyId.empty();
  // What comes from the message shows as the reader shows it; the nodelist's texts as they are.
  const TextDecoding decoding = messageDecoding(s.shown.text);
  const int height = 8 + (hasMsgId ? 2 : 0) + (hasReply ? 2 : 0);

  OpenWindow(2, 2, 79, height + 3, slot(4), slot(5), kFrameSingle);
  WriteCentred(2, slot(4), slot(5), " Message Info ");
  labelled(3, kind == kAreaEcho ? "Orig Node :" : "From Node :", infoNodeText(header.origAddr));
  labelled(4, "Route From:", infoNodeText(header.routeFrom));
  labelled(5, "To Node   :", infoNodeText(header.destAddr));
  labelled(6, "Route To  :", infoNodeText(header.routeTo));
  labelled(7, "Status    :", attributesLong(header.attributes));
  labelledMessageText(8, "Ascii(FTS):", upToNul(header.dateText), decoding);
  labelled(9, "Written   :", stampText(header.writtenStamp));
  labelled(10, "Arrived   :", stampText(header.arrivedStamp));
  int row = 11;
  if (hasMsgId) {
    idRows(row, "MSGID", s.shown.msgId, decoding);
    row += 2;
  }
  if (hasReply) idRows(row, "REPLY", s.shown.replyId, decoding);

  uint8_t answer;
  if (kind == kAreaNetmail) {
    answer = askDialog({}, {kContinueButton, " ViaInfo "});
  } else if (kind == kAreaEcho) {
    answer = askDialog({}, {kContinueButton, " PathInfo "});
  } else {
    answer = askDialog({}, {kContinueButton});
  }
  if (answer == 2) {
    if (kind == kAreaEcho) {
      PathInfo(s);
    } else {
      ViaInfo(s);
    }
  }
  CloseWindow();
}

void messageInfoCommand(ReaderState& s) {
  if (s.currentMsg == 0) return;
  MessageInfo(s, s.shown.header, s.currentArea);
}

std::vector<std::string> pathEntries(ReaderState& s) {
  std::vector<std::string> entries;
  for (int i = 1; i <= kMaxLines; ++i) {
    const std::string& line = s.shown.text.lines[static_cast<size_t>(i)];
    if (!kludgeLine(line, "PATH")) continue;
    const size_t words = wordCount(line);
    for (size_t w = 2; w <= words && entries.size() < kRouteEntriesMax; ++w)
      entries.push_back(cutTo(wordAt(line, w), kRouteEntryMax));
  }
  return entries;
}

std::vector<std::string> viaEntries(ReaderState& s) {
  std::vector<std::string> entries;
  for (int i = 1; i <= kMaxLines && entries.size() < kRouteEntriesMax; ++i) {
    const std::string& line = s.shown.text.lines[static_cast<size_t>(i)];
    if (!kludgeLine(line, "Via")) continue;
    // The address is the second word, or the third or fourth after a program name.
    std::string_view word = wordAt(line, 2);
    if (parseAddress(word, false).net == 0) word = wordAt(line, 3);
    if (parseAddress(word, false).net == 0) word = wordAt(line, 4);
    std::string e = trimRightChar(word, ',');
    e = trimRightChar(e, '(');
    e = trimRightChar(e, ')');
    entries.push_back(cutTo(e, kRouteEntryMax));
  }
  return entries;
}

void PathInfo(ReaderState& s) {
  std::vector<NetAddress> nodes;
  // PATH entries leave out the net while it stays the same.
  int16_t net = config.mainAddress.net;
  for (const std::string& e : pathEntries(s)) {
    NetAddress a = parseAddress(e, false);
    if (a.net != 0) {
      net = a.net;
    } else {
      a.net = net;
    }
    fillZone(a);
    nodes.push_back(a);
  }
  routeWindow(" Path Info ", "Path   :", nodes);
}

void ViaInfo(ReaderState& s) {
  std::vector<NetAddress> nodes;
  for (const std::string& e : viaEntries(s)) {
    NetAddress a = parseAddress(e, false);
    fillZone(a);
    nodes.push_back(a);
  }
  routeWindow(" Via Info ", "Via    :", nodes);
}

}  // namespace kavel
