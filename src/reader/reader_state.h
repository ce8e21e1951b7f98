// The read loop's position and the requests that commands hand back to it. The program owns one
// (app) and hands it to the loop, which hands it to every command. Navigation, area
// selection, marking and every command the loop dispatches read and set these fields; the loop
// alone decides what to reload and redraw from them on its next pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/area_pos.h"
#include "core/msgtext.h"

namespace kavel {

// Direction of the last move; a reload snaps onto an existing message this way.
enum class Direction : uint8_t { forward, backward };

struct ReaderState {
  AreaPos currentArea;        // the area being read
  uint16_t currentMsg = 0;    // number of the message shown; 0 = the area is empty
  Message shown;              // the message shown: only the read loop reads into it
  int16_t topLine = 1;        // first text line shown in the body view, 1..300
  uint16_t lastShown = 0;     // number last loaded; 0 forces the next reload to read the file
  AreaPos prevArea;           // area whose last-read pointer is saved when the loop leaves it
  Direction direction = Direction::forward;
  bool enterArea = false;     // the current area must be saved, scanned and positioned
  bool reloadMsg = false;     // the current message must be positioned and, if changed, loaded
  uint8_t pendingKey = 0;     // a KeyCode the next pass takes instead of the keyboard; 0 = none
  int menuItem = 1;           // current row of the Available Commands menu, 1..47
  bool showKludges = false;   // kludge lines shown (mirrors Config::showKludges, Ctrl-F4 toggles)

  // Redraw requests a command leaves for the loop (the loop clears them after drawing).
  bool redrawScreen = false;  // frame, bottom bar, counters, header and body
  bool redrawHeader = false;
  bool redrawBody = false;
  bool redrawCounters = false;  // counters and the marked indicator
  bool redrawBottomBar = false;

  // Lines shown in a dialog over the first screen the loop draws (the start-up's notices,
  // which the full screen would cover at once on the console), then emptied.
  std::vector<std::string> startNotice;

  bool quit = false;          // the loop ends after this pass
  bool running = false;       // ReadLoop is active (the emergency handler writes last-read only then)
};

// Small helpers for commands: ask the loop to position (and if needed load) currentMsg.
inline void requestReload(ReaderState& s) { s.reloadMsg = true; }
// Ask the loop to read the message file again even if its number did not change.
inline void requestFreshLoad(ReaderState& s) {
  s.reloadMsg = true;
  s.lastShown = 0;
}
// Move to another message: it becomes current, is snapped in the given direction and loaded.
inline void moveToMessage(ReaderState& s, uint16_t number, Direction dir) {
  s.currentMsg = number;
  s.direction = dir;
  s.reloadMsg = true;
}
// Enter another area (or re-enter this one): saved, scanned and positioned on its last-read.
inline void enterAreaRequest(ReaderState& s, AreaPos area) {
  s.currentArea = area;
  s.enterArea = true;
  s.direction = Direction::forward;
}

}  // namespace kavel
