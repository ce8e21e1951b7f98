// F1 in the editor: the pick list of every editor command with its keys. Choosing a row plays
// that command's key bytes, so it runs exactly as if its keys had been typed.
#pragma once

#include <string>
#include <vector>

namespace kavel {

constexpr int kEditMenuRows = 36;

struct EditMenuState {
  int selected = 1;  // kept from one use to the next, for the whole run
};
extern EditMenuState editMenuState;

struct EditMenuRow {
  std::string label;
  std::string keys;  // the key bytes played; two zero bytes for a separator
  bool separator = false;
};
// The rows of the menu, from the editor's command table.
std::vector<EditMenuRow> editMenuRows();

// The menu; a choice replaces PendingKeys with its row's key bytes, Esc leaves them as they are.
void EditCommandMenu();

}  // namespace kavel
