#include "address/aka_list.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "address/nodelist.h"
#include "address/point_net.h"
#include "core/config.h"
#include "platform/text.h"
#include "startup/config_reader.h"
#include "ui/buttons.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/keys.h"
#include "ui/line_input.h"
#include "ui/screen.h"

namespace kavel {

namespace {

constexpr std::string_view kTitle = " Aka List ";
constexpr size_t kEntryShown = 53;
constexpr size_t kDialogLineMax = 40;
constexpr int kPageStep = 10;
constexpr char kBarLeft = '\x10';
constexpr char kBarRight = '\x11';

int slot(int n) { return colorSlot(n); }

// Enter on an AKA: the system name comes from the configuration, the nodelist or the keyboard.
void chooseSystemName(const NetAddress& aka) {
  const std::string listed = nodeText(aka, false);
  const uint8_t answer =
      askDialog({"Choose System Name", cutTo("Config: " + configSystemName, kDialogLineMax),
                 cutTo("Nodelist: " + listed, kDialogLineMax)},
                {"  Config  ", " Nodelist ", " Type In  ", kAbortButton});
  switch (answer) {
    case 1:
      setMainAddressInForce(aka);
      assignCut(config.systemName, configSystemName, kNameMax);
      break;
    case 2:
      setMainAddressInForce(aka);
      assignCut(config.systemName, listed, kNameMax);
      break;
    case 3: {
      OpenWindow(1, 11, kScreenColumns, 13, slot(4), slot(5), kFrameSingle);
      WriteText(3, 12, slot(6), slot(5), "Origin:");
      std::string text = configSystemName;
      ShowCursor();
      const bool ok = LineInput(11, 12, 68, slot(8), slot(9), true, false, text);
      HideCursor();
      if (ok) {
        setMainAddressInForce(aka);
        assignCut(config.systemName, text, kNameMax);
      }
      CloseWindow();
      break;
    }
    default:
      break;
  }
}

}  // namespace

void AkaList() {
  const int c = static_cast<int>(ownAddresses.size());
  if (c < 2) return;
  OpenWindow(11, 2, 70, c + 3, slot(4), slot(5), kFrameSingle);
  WriteCentred(2, slot(4), slot(5), kTitle);
  // The nodelist's own entry for each address, not our system name.
  for (int i = 1; i <= c; ++i) {
    const NetAddress& a = ownAddresses[static_cast<size_t>(i - 1)];
    WriteText(14, i + 2, slot(7), slot(5),
              cutTo(formatAddress(a) + "  " + nodeText(a, false), kEntryShown));
  }

  int current = 1;
  for (;;) {
    for (int i = 1; i <= c; ++i) {
      WriteText(13, i + 2, slot(7), slot(5),
                " " + formatAddress(ownAddresses[static_cast<size_t>(i - 1)]) + " ");
    }
    WriteText(13, current + 2, slot(8), slot(9),
              kBarLeft + formatAddress(ownAddresses[static_cast<size_t>(current - 1)]) + kBarRight);

    const KeyCode key = ReadKeyCode();
    if (key == kUp || key == kMouseUp) {
      if (current > 1) --current;
    } else if (key == kDown || key == kMouseDown) {
      if (current < c) ++current;
    } else if (key == kPgUp) {
      current = std::max(1, current - kPageStep);
    } else if (key == kPgDn) {
      current = std::min(c, current + kPageStep);
    } else if (key == kEsc || key == kMouseRightButton) {
      break;
    } else if (key == kEnter || key == kMouseLeftButton) {
      chooseSystemName(ownAddresses[static_cast<size_t>(current - 1)]);
      break;
    }
  }
  CloseWindow();
}

}  // namespace kavel
