// The behaviour shared by the framed pick lists.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/colors.h"
#include "ui/keys.h"

namespace kavel {

// ---- Pick lists ----
struct PickItem {
  std::string text;        // written as it is
  bool separator = false;  // drawn in slot 4, never current
  KeyCode key = 0;         // the item's own command key (0 = none)
  char hot = 0;            // hot letter (0 = none), compared upper-cased
};

struct PickMenuLayout {
  int left = 1, top = 1, right = 80, bottom = 25;  // the window, frame included
  std::string title;
  int titleColumn = 0;     // 0 = centred in the top frame row
  int titleSlot = kSlotFrame;
  int itemColumn = 0;      // 0 = left + 1
  bool wrap = false;       // Up on the first goes to the last and Down on the last to the first
  bool pageKeys = false;   // PgUp/PgDn move ten items
  bool homeEnd = false;    // Home/End go to the first and last item
  bool letters = false;    // letter keys jump by hot letter
  bool ownKeys = false;    // an item's own key chooses it at once
  // Draws item (1-based) on screen row; null draws item.text in the list's colours.
  std::function<void(int item, int row, bool current)> drawItem;
  // Any key the list does not handle itself: give -1 to ignore it, 0 to leave without a
  // choice, n to choose item n. It may change current (the bar follows).
  std::function<int(KeyCode key, int& current)> otherKey;
};

// Runs a framed pick list. current (1-based) is where the bar starts and where it was left.
// Gives the chosen item (1..n) or 0 when left without a choice. The window is closed before
// it returns.
int PickMenu(const PickMenuLayout& layout, const std::vector<PickItem>& items, int& current);

}  // namespace kavel
