// The help viewer: pages of KAVEL.HLP in a framed window, with links between them and the
// pages PgUp and PgDn lead to. Ctrl-F1 reaches it from the reader, from every line input and
// from the editor.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui/help_file.h"

namespace kavel {

struct HelpViewerState {
  // Alive during one showing:
  std::string path;
  int page = 0;              // the page shown
  int pageCount = 0;
  int selected = 0;          // item number of the selected link, 0 = none
  int pgUpTarget = 0, pgDnTarget = 0;
  std::array<uint8_t, kHelpMaxPages + 1> remembered{};  // selection per page, by page number
  HelpPage shown;
};
extern HelpViewerState helpViewerState;

// Opens the viewer at page 1 and runs it until Esc or a link that leads nowhere. Does nothing
// when there is no help file (nor one with a whole page in it).
void ShowHelp();

// The help file a showing would read now, "" when there is none: KAVEL.HLP beside the program
// (then in ../share/kavel/), looked for at each showing so that a file put there while KAVEL
// runs is found, unless a test named another (platform/overrides.h).
std::string helpFilePath();

void resetHelpViewerState();

}  // namespace kavel
