#include "ui/help_viewer.h"

#include <algorithm>

#include "platform/data_files.h"
#include "platform/overrides.h"
#include "platform/platform.h"
#include "ui/colors.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace kavel {

HelpViewerState helpViewerState;

namespace {

constexpr std::string_view kHelpFileName = "KAVEL.HLP";
constexpr std::string_view kWindowTitle = " Help ";
constexpr uint8_t kFrameLine = 0xC4;
// Added to a link's attribute when its target is 0 (the link closes the viewer): background
// value + 8, the blink / bright-background bit of a DOS attribute.
constexpr uint8_t kBackgroundBit = 0x80;

HelpViewerState& hv = helpViewerState;

const HelpItem& item(int i) { return hv.shown.items[static_cast<size_t>(i - 1)]; }
bool isLink(int i) { return i >= 1 && i <= kHelpItemsPerPage && item(i).kind == kHelpItemLink; }

int firstLink() {
  for (int i = 1; i <= kHelpItemsPerPage; ++i)
    if (isLink(i)) return i;
  return 0;
}

// Writes text from (column, row), keeping only what falls inside the window: a help file is
// bytes from anywhere, and a cell written outside the window would stay on the screen after
// the window closes.
void writeInside(int column, int row, uint8_t attr, std::string_view text) {
  if (row < kHelpInsideTop || row > kHelpInsideBottom) return;
  writeScreenBytes(column, row, kHelpInsideLeft, kHelpInsideRight, attr, text);
}

void clearInside() {
  FillRect(kHelpInsideLeft, kHelpInsideTop, kHelpInsideRight, kHelpInsideBottom, colorSlot(kSlotWindowText),
           colorSlot(kSlotWindowBack), ' ');
}

// Loads page n: the page, the page count and the selection remembered for it (else its first
// link). Page 0 does nothing; a page the file does not hold leaves the previous one in place.
bool loadPage(int n) {
  if (n == 0) return false;
  int count = 0;
  HelpPage page;
  const bool read = readHelpPage(hv.path, n, page, count);
  if (count >= 0) hv.pageCount = count;
  if (!read) return false;
  hv.shown = std::move(page);
  hv.page = n;
  const size_t slot = static_cast<size_t>(std::min(n, kHelpMaxPages));
  int remembered = hv.remembered[slot];
  // A remembered item that is no link any more (the file changed under us) is not kept.
  hv.selected = isLink(remembered) ? remembered : firstLink();
  hv.remembered[slot] = static_cast<uint8_t>(hv.selected);
  return true;
}

void drawPage() {
  const int frameFg = colorSlot(kSlotFrame), frameBg = colorSlot(kSlotWindowBack);
  hv.pgUpTarget = 0;
  hv.pgDnTarget = 0;
  WriteText(kHelpPgUpColumn, kHelpWindowBottom, frameFg, frameBg, std::string(10, static_cast<char>(kFrameLine)));
  const std::string& title = hv.shown.title;
  writeInside(40 - static_cast<int>(title.size() / 2), kHelpTitleRow, makeAttr(frameFg, frameBg), title);
  for (int i = 1; i <= kHelpItemsPerPage; ++i) {
    const HelpItem& it = item(i);
    const HelpItemSpan span = helpItemSpan(it);
    switch (it.kind) {
      case kHelpItemText:
        writeInside(span.firstColumn, span.row, makeAttr(colorSlot(kSlotWindowText), colorSlot(kSlotWindowBack)), it.text);
        break;
      case kHelpItemLink: {
        uint8_t attr = i == hv.selected ? makeAttr(colorSlot(kSlotSelectedText), colorSlot(kSlotSelectedBack))
                                        : makeAttr(colorSlot(kSlotHeading), colorSlot(kSlotWindowBack));
        if (it.target == 0) attr |= kBackgroundBit;
        writeInside(span.firstColumn, span.row, attr, " " + it.text + " ");
        break;
      }
      case kHelpItemPgUp:
        WriteText(kHelpPgUpColumn, kHelpWindowBottom, frameFg, frameBg, "PgUp");
        hv.pgUpTarget = it.target;
        break;
      case kHelpItemPgDn:
        WriteText(kHelpPgDnColumn, kHelpWindowBottom, frameFg, frameBg, "PgDn");
        hv.pgDnTarget = it.target;
        break;
      default: break;
    }
  }
}

void selectNext() {
  for (int i = hv.selected + 1; i <= kHelpItemsPerPage; ++i)
    if (isLink(i)) {
      hv.selected = i;
      return;
    }
  if (hv.selected > 1)
    for (int i = 1; i < hv.selected; ++i)
      if (isLink(i)) {
        hv.selected = i;
        return;
      }
}

void selectPrevious() {
  for (int i = hv.selected - 1; i >= 1; --i)
    if (isLink(i)) {
      hv.selected = i;
      return;
    }
  for (int i = kHelpItemsPerPage; i > hv.selected; --i)
    if (isLink(i)) {
      hv.selected = i;
      return;
    }
}

// PgUp / PgDn: a target beyond the file is ignored.
void turnTo(int target) {
  if (target != 0 && target <= hv.pageCount && loadPage(target)) clearInside();
}

}  // namespace

std::string helpFilePath() {
  const std::string& fixed = platformOverrides.helpPath;
  if (!fixed.empty()) return fileExists(fixed) ? fixed : "";
  return findDataFile(kHelpFileName);
}

void ShowHelp() {
  hv.remembered.fill(0);
  hv.page = 0;
  hv.pageCount = 0;
  hv.selected = 0;
  hv.shown = HelpPage{};
  hv.path = helpFilePath();
  if (hv.path.empty()) return;
  // A file without one whole page is no help file either: nothing to show.
  if (!loadPage(1)) return;

  OpenWindow(kHelpWindowLeft, kHelpWindowTop, kHelpWindowRight, kHelpWindowBottom, colorSlot(kSlotFrame),
             colorSlot(kSlotWindowBack), kFrameSingle);
  WriteCentred(kHelpWindowTop, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack), kWindowTitle);
  HideCursor();  // the window gives the cursor back as it was when it closes

  for (;;) {
    hv.remembered[static_cast<size_t>(std::min(hv.page, kHelpMaxPages))] = static_cast<uint8_t>(hv.selected);
    drawPage();
    const KeyCode key = ReadKeyCode();
    if (key == kEsc || key == kMouseRightButton) break;
    if (key == kEnter || key == kMouseLeftButton) {
      if (!isLink(hv.selected)) continue;
      const int target = item(hv.selected).target;
      if (target == 0 || target > hv.pageCount) break;
      if (loadPage(target)) clearInside();
    } else if (key == kDown || key == kRight || key == kMouseDown || key == kMouseRight) {
      selectNext();
    } else if (key == kUp || key == kLeft || key == kMouseUp || key == kMouseLeft) {
      selectPrevious();
    } else if (key == kPgUp) {
      turnTo(hv.pgUpTarget);
    } else if (key == kPgDn) {
      turnTo(hv.pgDnTarget);
    }
  }
  CloseWindow();
  hv.path.clear();
}

void resetHelpViewerState() { hv = HelpViewerState{}; }

}  // namespace kavel
