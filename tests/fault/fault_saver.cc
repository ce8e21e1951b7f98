// Saves messages into one area in a loop, as a second program would: the crash and concurrency
// tests start it, kill it or run two at once, and then check what the area holds.
//
//   fault_saver <area directory> <tag> <count, 0 = until killed> <body lines> [<ready fd>]
//
// An area directory of "!PATH" is the JAM base PATH, an echo area FIDO.TEST; the saves go
// through the message-base interface as the program's do.
//
// After its first message is saved it writes one byte to the ready descriptor, so a test
// knows that it is in its loop. Exits 0 after count messages, 2 when a save fails.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "reader/reader_state.h"
#include "core/config.h"
#include "fault_messages.h"
#include "msgbase/message_base.h"
#include "msgbase/msgfile.h"
#include "msgbase/activity_log.h"
#include "app/main_sequence.h"
#include "app/wiring.h"
#include "core/area_table.h"
#include "startup/area_sources.h"
#include "ui/headless.h"
#include "platform/platform.h"
#include "core/header.h"

namespace kavel {
// The reader's state this program drives.
ReaderState readerState;
}  // namespace kavel

int main(int argc, char** argv) {
  using namespace kavel;
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s dir tag count lines [readyfd]\n", argv[0]);
    return 1;
  }
  const std::string dir = argv[1];
  const std::string tag = argv[2];
  const long count = std::atol(argv[3]);
  const int lines = std::atoi(argv[4]);
  int readyFd = argc > 5 ? std::atoi(argv[5]) : -1;

  resetAllState();
  headlessStart();
  config.sysopName = "Fault Sysop";
  config.systemName = "Fault System";
  config.mainAddress = NetAddress{2, 280, 1, 0};
  addOwnAddress(config.mainAddress);
  const bool jam = !dir.empty() && dir[0] == '!';
  AreaPos area = addArea(jam ? dir.substr(1) : dir, jam ? "FIDO.TEST" : "Fault",
                         jam ? kAreaEcho : kAreaLocal);
  if (!area) return 1;
  if (jam) {
    areaAt(area)->path = dir.substr(1);
    areaAt(area)->format = BaseFormat::jam;
    areaAt(area)->echoTag = "FIDO.TEST";
  }

  for (long seq = 1; count == 0 || seq <= count; ++seq) {
    fault::fillFaultBody(tag, static_cast<uint32_t>(seq), lines);
    MsgHeader h = fault::faultHeader(tag, static_cast<uint32_t>(seq));
    uint16_t saved = 0;
    int rc = messageBase(area).saveNew(h, readerState.shown.text, {}, area, kLogNew, {}, false,
                                       &saved, {}, {}, area);
    if (rc != 0) {
      std::fprintf(stderr, "fault_saver %s: save %ld failed: %d %s\n", tag.c_str(), seq, rc,
                   fileErrorText(rc).c_str());
      return 2;
    }
    if (readyFd >= 0) {
      char one = 1;
      if (write(readyFd, &one, 1) != 1) return 1;
      close(readyFd);
      readyFd = -1;
    }
  }
  return 0;
}
