// Deletes a range of messages of one area through the reader's Delete Messages (X->Y), its
// questions answered from a key script, as a user at the keyboard would: the crash test kills
// it part-way and then checks what the area holds.
//
//   fault_deleter <area directory> <first> <last>
//
// Exits 0 when the range was deleted, 2 when nothing was, 1 on bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/wiring.h"
#include "compose/kill_delete.h"
#include "core/area_table.h"
#include "core/config.h"
#include "msgbase/area_scan.h"
#include "reader/reader_state.h"
#include "startup/area_sources.h"
#include "ui/headless.h"

namespace kavel {
// The reader's state this program drives.
ReaderState readerState;
}  // namespace kavel

int main(int argc, char** argv) {
  using namespace kavel;
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s dir first last\n", argv[0]);
    return 1;
  }
  const std::string first = argv[2];
  const std::string last = argv[3];
  const auto current = static_cast<uint16_t>(std::atoi(argv[2]));
  if (current == 0) return 1;

  resetAllState();
  headlessStart();
  config.mainAddress = NetAddress{2, 280, 1, 0};
  AreaPos area = addArea(argv[1], "Fault", kAreaLocal);
  if (!area) return 1;
  ScanArea(area, true);  // as entering the area does
  readerState.currentArea = area;
  readerState.currentMsg = current;
  scriptText("X<CtrlBackspace>" + first + "<Enter><CtrlBackspace>" + last + "<Enter>C");
  return DeleteMessages(area, current) ? 0 : 2;
}
