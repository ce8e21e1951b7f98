// Writes one new netmail with carbon copies through the reader's New Message flow, its header,
// text and CC: lines typed from a key script as a user would: the crash test kills it part-way
// through the series of saves and then checks what the area holds.
//
//   fault_carbon_copier <netmail directory> <copies, 1..100>
//
// The copies go to 2:281/1, 2:281/2, ... in that order, five addresses to a CC: line. The clock
// is fixed, so every run writes the same bytes for the same place in its series. Exits 0 when
// the message and every copy were saved, 2 when a save failed, 1 on bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/wiring.h"
#include "compose/reply_flows.h"
#include "core/area_table.h"
#include "core/config.h"
#include "msgbase/area_scan.h"
#include "platform/overrides.h"
#include "platform/platform.h"
#include "reader/reader_state.h"
#include "startup/area_sources.h"
#include "ui/headless.h"

namespace kavel {
// The reader's state this program drives.
ReaderState readerState;
}  // namespace kavel

int main(int argc, char** argv) {
  using namespace kavel;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s dir copies\n", argv[0]);
    return 1;
  }
  const int copies = std::atoi(argv[2]);
  if (copies < 1 || copies > 100) return 1;

  resetAllState();
  installProgramHooks();
  headlessStart();
  static const LocalTime kClock{2024, 5, 6, 7, 8, 9, 1};
  platformOverrides.clock = kClock;
  config.sysopName = "Fault Sysop";
  config.systemName = "Fault System";
  config.mainAddress = NetAddress{2, 280, 1, 0};
  config.useMsgId = true;
  addOwnAddress(config.mainAddress);
  AreaPos area = addArea(argv[1], "Fault", kAreaNetmail);
  if (!area) return 1;
  config.netmailArea = area;
  ScanArea(area, true);  // as entering the area does
  readerState.currentArea = area;

  // To, address, subject, status flags Ok; one line of text, the CC: lines; Esc and Save.
  std::string keys = "Bob<Enter>280/2<Enter>Carbon copies<Enter><Enter>Text of the message<Enter>";
  for (int k = 1; k <= copies; ++k) {
    if (k % 5 == 1) keys += "CC: ";
    keys += "281/" + std::to_string(k);
    keys += k % 5 == 0 || k == copies ? "<Enter>" : ", ";
  }
  keys += "<Esc>S";
  scriptText(keys);
  ComposeOutcome outcome;
  try {
    NewMessage(readerState, area, false, &outcome);
  } catch (const ScriptExhausted&) {
    std::fprintf(stderr, "fault_carbon_copier: a question the script does not answer\n");
    return 2;
  }
  if (outcome.series.error != 0 ||
      outcome.series.written.size() != static_cast<size_t>(copies) + 1) {
    std::fprintf(stderr, "fault_carbon_copier: %zu of %d saved, error %d\n",
                 outcome.series.written.size(), copies + 1, outcome.series.error);
    return 2;
  }
  return 0;
}
