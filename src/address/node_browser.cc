#include "address/node_browser.h"

#include <string>
#include <string_view>

#include "address/nodelist.h"
#include "platform/text.h"
#include "ui/colors.h"
#include "ui/keys.h"
#include "ui/line_input.h"
#include "ui/screen.h"

namespace kavel {

namespace {

constexpr std::string_view kTitle = " Choose Node ";
constexpr std::string_view kHelp1 =
    "  [Up]/[Down] - Next Node             [Left]/[Right] - Next Net   ";
constexpr std::string_view kHelp2 =
    "[PgUp]/[PgDn] - Next Zone   [Ctrl-Left]/[Ctrl-Right] - Next Region";
constexpr std::string_view kHelp3 =
    "[Enter] - Choose node  [P] - Choose node, add point  [Esc] - Abort";
constexpr int kTop = 16, kBottom = 23, kLineRow = 18;
constexpr size_t kLineWidth = 76, kLineShown = 74;

int slot(int n) { return colorSlot(n); }
int entryCount() { return static_cast<int>(nodelistState.index.size()); }
int16_t nodeField(int e) { return nodelistState.index[static_cast<size_t>(e)].node; }

// What entry e shows: its address (point 0) and its line.
NetAddress shownAddress(int e, std::string& line) {
  NodelistDataRecord r;
  NetAddress a{zoneAtEntry(e), 0, 0, 0};
  std::string text;
  if (e >= 0 && e < entryCount() && readNodelistRecord(e, r)) {
    a.net = r.net;
    a.node = r.node;
    text = dataRecordText(r);
  } else {
    text = std::string(kUnknownSystem);
  }
  line = formatAddress(a) + " " + text;
  return a;
}

// The nearest entry before (dir -1) or after (dir +1) e whose node field is wanted; e when none.
int nearest(int e, int dir, int16_t wanted) {
  if (dir < 0) {
    if (e <= 1) return e;
    for (int i = e - 1; i >= 1; --i)
      if (nodeField(i) == wanted) return i;
  } else {
    for (int i = e + 1; i <= entryCount() - 1; ++i)
      if (nodeField(i) == wanted) return i;
  }
  return e;
}

// The point question under the browser; false after Esc.
bool askPoint(const NetAddress& shown, int16_t& point) {
  OpenWindow(30, 20, 50, 22, slot(4), slot(5), kFrameSingle);
  const std::string prompt = formatAddress(shown) + ".";
  WriteText(32, 21, slot(7), slot(5), prompt);
  std::string text;
  const bool ok = LineInput(static_cast<int>(prompt.size()) + 33, 21, 5, slot(8), slot(9), false,
                            false, text);
  CloseWindow();
  if (ok) point = parseInt16(text);
  return ok;
}

}  // namespace

void chooseNode(NetAddress& a, uint16_t& escaped) {
  escaped = 1;
  if (!nodelistState.present) return;

  OpenWindow(1, kTop, kScreenColumns, kBottom, slot(4), slot(5), kFrameSingle);
  WriteCentred(kTop, slot(4), slot(5), kTitle);
  WriteCentred(20, slot(6), slot(5), kHelp1);
  WriteCentred(21, slot(6), slot(5), kHelp2);
  WriteCentred(22, slot(6), slot(5), kHelp3);

  int e = 1;
  if (a.net > 0) {
    for (int i = 1; i < entryCount(); ++i) {
      if (nodelistState.index[static_cast<size_t>(i)].net == a.net) {
        e = i;
        break;
      }
    }
  }

  for (;;) {
    std::string line;
    const NetAddress shown = shownAddress(e, line);
    WriteText(3, kLineRow, slot(8), slot(9), std::string(kLineWidth, ' '));
    WriteChars(4, kLineRow, cutTo(line, kLineShown));

    const KeyCode key = ReadKeyCode();
    switch (key) {
      case kUp:
      case kMouseUp:
        if (e > 1) --e;
        break;
      case kDown:
      case kMouseDown:
        if (e < entryCount() - 1) ++e;
        break;
      case kLeft:
      case kMouseLeft:
        e = nearest(e, -1, kIndexHostEntry);
        break;
      case kRight:
      case kMouseRight:
        e = nearest(e, +1, kIndexHostEntry);
        break;
      case kPgUp:
        e = nearest(e, -1, kIndexZoneEntry);
        break;
      case kPgDn:
        e = nearest(e, +1, kIndexZoneEntry);
        break;
      case kCtrlLeft:
        e = nearest(e, -1, kIndexRegionEntry);
        break;
      case kCtrlRight:
        e = nearest(e, +1, kIndexRegionEntry);
        break;
      case kEnter:
      case kMouseLeftButton:
        a = shown;
        escaped = 0;
        CloseWindow();
        return;
      case 'P':
      case 'p': {
        int16_t point = 0;
        if (!askPoint(shown, point)) break;
        a = shown;
        a.point = point;
        escaped = 0;
        CloseWindow();
        return;
      }
      case kEsc:
      case kMouseRightButton:
        escaped = 1;
        CloseWindow();
        return;
      default:
        break;
    }
  }
}

}  // namespace kavel
