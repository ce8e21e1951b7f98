#include "ui/keys.h"

#include "ui/ui_state.h"

namespace kavel {

namespace {

bool inRange(int s, int lo, int hi) { return s >= lo && s <= hi; }

}  // namespace

int keyCodeOf(KeyEvent e) {
  switch (e.kind) {
    case KeyEvent::kChar: return e.value;
    case KeyEvent::kMouse: return e.value;
    case KeyEvent::kExtended: {
      int s = e.value;
      if (inRange(s, 15, 25) || inRange(s, 30, 38) || inRange(s, 44, 50) || inRange(s, 59, 68) ||
          inRange(s, 71, 73) || s == 75 || s == 77 || inRange(s, 79, 127))
        return s + 128;
      if (inRange(s, 128, 140)) return s + 6;
      return -1;
    }
  }
  return -1;
}

KeyEvent keyEventOf(KeyCode code) {
  if (code < 128) return charKey(code);
  if (code <= 133) return mouseKey(code);
  if (code <= 142) return extendedKey(static_cast<uint8_t>(code - 6));
  return extendedKey(static_cast<uint8_t>(code - 128));
}

KeyEvent ReadKey() { return activeBackend().readKey(); }

KeyEvent readKeyboard() {
  for (;;) {
    KeyEvent e = ReadKey();
    if (e.kind != KeyEvent::kMouse) return e;
  }
}

KeyCode ReadKeyCode() {
  for (;;) {
    int code = keyCodeOf(ReadKey());
    if (code >= 0) return static_cast<KeyCode>(code);
  }
}

uint8_t readRawKey() {
  if (uiState.rawPendingScan >= 0) {
    uint8_t s = static_cast<uint8_t>(uiState.rawPendingScan);
    uiState.rawPendingScan = -1;
    return s;
  }
  KeyEvent e = readKeyboard();
  if (e.kind == KeyEvent::kExtended) {
    uiState.rawPendingScan = e.value;
    return 0;
  }
  return e.value;
}

bool keyPressed() { return uiState.rawPendingScan >= 0 || activeBackend().keyWaiting(); }

void Pause(int ms) { activeBackend().pause(ms); }

}  // namespace kavel
