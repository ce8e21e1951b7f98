#include "ui/keys.h"

#include "translate/utf8.h"
#include "ui/cp437.h"
#include "ui/ui_state.h"

namespace kavel {

namespace {

bool inRange(int s, int lo, int hi) { return s >= lo && s <= hi; }

}  // namespace

KeyEvent unicodeKey(char32_t cp) {
  if (cp < 128) return charKey(static_cast<uint8_t>(cp));
  const int b = unicodeToScreen(cp);
  if (b >= 128) return charKey(static_cast<uint8_t>(b));
  return {KeyEvent::kChar, 0, cp};
}

char32_t codePointOf(KeyEvent e) {
  if (e.code != 0) return e.code;
  return e.value < 128 ? e.value : screenToUnicode(e.value);
}

int keyCodeOf(KeyEvent e) {
  switch (e.kind) {
    case KeyEvent::kChar: return e.code != 0 ? -1 : e.value;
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
  std::string& rest = uiState.rawPendingBytes;
  if (!rest.empty()) {
    uint8_t b = static_cast<uint8_t>(rest.front());
    rest.erase(0, 1);
    return b;
  }
  KeyEvent e = readKeyboard();
  if (e.kind == KeyEvent::kExtended) {
    uiState.rawPendingScan = e.value;
    return 0;
  }
  const char32_t cp = codePointOf(e);
  if (cp < 128) return static_cast<uint8_t>(cp);
  appendUtf8(cp, rest);
  uint8_t b = static_cast<uint8_t>(rest.front());
  rest.erase(0, 1);
  return b;
}

bool keyPressed() {
  return uiState.rawPendingScan >= 0 || !uiState.rawPendingBytes.empty() ||
         activeBackend().keyWaiting();
}

bool rawCharContinues() { return !uiState.rawPendingBytes.empty(); }

bool rawKeyWaiting() {
  if (uiState.rawPendingScan >= 0 || !uiState.rawPendingBytes.empty()) return true;
  const UiBackend& b = activeBackend();
  return b.anyKeyWaiting != nullptr ? b.anyKeyWaiting() : b.keyWaiting();
}

void Pause(int ms) { activeBackend().pause(ms); }

}  // namespace kavel
