#include "ui/headless.h"

#include <deque>
#include <optional>
#include <string>

#include "platform/text.h"
#include "translate/utf8.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace kavel {

namespace {

struct HeadlessState {
  std::deque<KeyEvent> script;
  int maxRows = kNormalRows;
  bool colour = true;
  long pausedMs = 0;
  long updates = 0;
};
HeadlessState headless;

KeyEvent headlessRead() {
  if (headless.script.empty()) throw ScriptExhausted();
  KeyEvent e = headless.script.front();
  headless.script.pop_front();
  return e;
}
// As on the terminal: a key is waiting when ReadKeyCode would give one without waiting.
bool headlessWaiting() {
  for (const KeyEvent& e : headless.script)
    if (keyCodeOf(e) >= 0) return true;
  return false;
}
bool headlessAnyWaiting() {
  for (const KeyEvent& e : headless.script)
    if (e.kind != KeyEvent::kMouse) return true;
  return false;
}
void headlessPause(int ms) {
  if (ms > 0) headless.pausedMs += ms;
}
void headlessUpdate(bool) { ++headless.updates; }
bool headlessColour() { return headless.colour; }
int headlessMaxRows() { return headless.maxRows; }

const UiBackend kHeadlessBackend{headlessRead,   headlessWaiting, headlessPause,
                                 headlessUpdate, headlessColour,  headlessMaxRows,
                                 headlessAnyWaiting};

// "41", "1F600": a code point UTF-8 can hold.
bool parseHexCodePoint(std::string_view hex, uint32_t& out) {
  if (hex.empty() || hex.size() > 6) return false;
  uint32_t v = 0;
  for (char c : hex) {
    int d = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  if (!isScalarValue(v)) return false;
  out = v;
  return true;
}

std::optional<KeyEvent> namedKey(std::string_view rawName) {
  std::string name = lowerCase(rawName);
  struct Named {
    std::string_view name;
    KeyEvent event;
  };
  static const Named kNames[] = {
      {"enter", charKey(kEnter)},
      {"esc", charKey(kEsc)},
      {"tab", charKey(kTab)},
      {"backspace", charKey(kBackspace)},
      {"ctrlbackspace", charKey(kCtrlBackspace)},
      {"ctrl-backspace", charKey(kCtrlBackspace)},
      {"space", charKey(kSpace)},
      {"left", extendedKey(kScanLeft)},
      {"right", extendedKey(kScanRight)},
      {"up", extendedKey(kScanUp)},
      {"down", extendedKey(kScanDown)},
      {"home", extendedKey(kScanHome)},
      {"end", extendedKey(kScanEnd)},
      {"pgup", extendedKey(kScanPgUp)},
      {"pgdn", extendedKey(kScanPgDn)},
      {"ins", extendedKey(kScanIns)},
      {"del", extendedKey(kScanDel)},
      {"shift-tab", extendedKey(kScanShiftTab)},
      {"ctrl-left", extendedKey(kScanCtrlLeft)},
      {"ctrl-right", extendedKey(kScanCtrlRight)},
      {"ctrl-home", extendedKey(kScanCtrlHome)},
      {"ctrl-end", extendedKey(kScanCtrlEnd)},
      {"ctrl-pgup", extendedKey(kScanCtrlPgUp)},
      {"ctrl-pgdn", extendedKey(kScanCtrlPgDn)},
      {"ctrl-up", extendedKey(kScanCtrlUp)},
      {"ctrl-down", extendedKey(kScanCtrlDown)},
      {"alt--", extendedKey(130)},
      {"alt-=", extendedKey(131)},
      {"mouseup", mouseKey(kMouseUp)},
      {"mousedown", mouseKey(kMouseDown)},
      {"mouseleft", mouseKey(kMouseLeft)},
      {"mouseright", mouseKey(kMouseRight)},
      {"mouserightbutton", mouseKey(kMouseRightButton)},
      {"mouseleftbutton", mouseKey(kMouseLeftButton)},
  };
  for (const Named& n : kNames)
    if (n.name == name) return n.event;

  auto fkey = [](std::string_view rest) -> int {  // "f1".."f12" -> 1..12
    if (rest.size() < 2 || rest[0] != 'f') return 0;
    uint32_t n = 0;
    if (!parseUnsigned(rest.substr(1), 12, n) || n == 0) return 0;
    return static_cast<int>(n);
  };
  auto fScan = [](int n, uint8_t base, uint8_t base11) {
    return extendedKey(static_cast<uint8_t>(n <= 10 ? base + n - 1 : base11 + n - 11));
  };
  std::string_view v = name;
  if (int n = fkey(v)) return extendedKey(static_cast<uint8_t>(n <= 10 ? kScanF1 + n - 1 : kScanF11 + n - 11));
  if (v.starts_with("shift-")) {
    if (int n = fkey(v.substr(6))) return fScan(n, kScanShiftF1, kScanShiftF11);
  }
  if (v.starts_with("ctrl-")) {
    std::string_view r = v.substr(5);
    if (int n = fkey(r)) return fScan(n, kScanCtrlF1, kScanCtrlF11);
    if (r.size() == 1 && r[0] >= 'a' && r[0] <= 'z') return charKey(ctrlKey(r[0]));
    if (r == "2" || r == "@") return extendedKey(kScanCtrl2);
  }
  if (v.starts_with("alt-")) {
    std::string_view r = v.substr(4);
    if (int n = fkey(r)) return fScan(n, kScanAltF1, kScanAltF11);
    if (r.size() == 1 && r[0] >= 'a' && r[0] <= 'z') return extendedKey(altLetterScan(r[0]));
    if (r.size() == 1 && r[0] >= '1' && r[0] <= '9')
      return extendedKey(static_cast<uint8_t>(kScanAlt1 + (r[0] - '1')));
    if (r == "0") return extendedKey(kScanAlt1 + 9);
  }
  return std::nullopt;
}

}  // namespace

const UiBackend* headlessBackend() { return &kHeadlessBackend; }

void resetHeadless(int maxRows, bool colour) {
  headless = HeadlessState{};
  headless.maxRows = maxRows;
  headless.colour = colour;
}

void headlessStart(int rows, int maxRows, bool colour) {
  resetUiState();
  setBackend(&kHeadlessBackend);
  resetHeadless(maxRows, colour);
  if (rows != kEgaRows && rows != kVgaRows) rows = kNormalRows;
  setScreenRowsInternal(rows);
}

void scriptKeys(std::initializer_list<KeyCode> keys) {
  for (KeyCode k : keys) headless.script.push_back(keyEventOf(k));
}
void scriptKeys(const std::vector<KeyCode>& keys) {
  for (KeyCode k : keys) headless.script.push_back(keyEventOf(k));
}
void scriptEvents(const std::vector<KeyEvent>& events) {
  headless.script.insert(headless.script.end(), events.begin(), events.end());
}

std::vector<KeyEvent> parseKeyScript(std::string_view s) {
  std::vector<KeyEvent> out;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (static_cast<uint8_t>(c) >= 0x80) {
      // A UTF-8 sequence is the character it stands for; any other byte is a byte of the
      // screen code page.
      size_t at = i;
      const char32_t cp = decodeUtf8At(s, at);
      if (cp != kReplacementChar || s.substr(i, at - i) == "\xEF\xBF\xBD") {
        out.push_back(unicodeKey(cp));
        i = at - 1;
      } else {
        out.push_back(charKey(static_cast<uint8_t>(c)));
      }
      continue;
    }
    if (c != '<') {
      out.push_back(charKey(static_cast<uint8_t>(c)));
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == '<') {
      out.push_back(charKey('<'));
      ++i;
      continue;
    }
    size_t close = s.find('>', i + 1);
    if (close == std::string_view::npos)
      throw std::invalid_argument("key script: '<' without '>'");
    std::string_view name = s.substr(i + 1, close - i - 1);
    uint32_t n = 0;
    if (name.starts_with("#") && parseUnsigned(name.substr(1), 255, n)) {
      out.push_back(keyEventOf(static_cast<KeyCode>(n)));
    } else if (name.starts_with("c:") && parseUnsigned(name.substr(2), 255, n)) {
      out.push_back(charKey(static_cast<uint8_t>(n)));
    } else if (name.size() > 2 && (name[0] | 0x20) == 'u' && name[1] == '+' && parseHexCodePoint(name.substr(2), n)) {
      out.push_back(unicodeKey(static_cast<char32_t>(n)));
    } else if (name.starts_with("s:") && parseUnsigned(name.substr(2), 255, n)) {
      out.push_back(extendedKey(static_cast<uint8_t>(n)));
    } else if (auto e = namedKey(name)) {
      out.push_back(*e);
    } else {
      throw std::invalid_argument("key script: unknown key <" + std::string(name) + ">");
    }
    i = close;
  }
  return out;
}

void scriptText(std::string_view notation) { scriptEvents(parseKeyScript(notation)); }
size_t scriptRemaining() { return headless.script.size(); }
void clearScript() { headless.script.clear(); }
long headlessPausedMs() { return headless.pausedMs; }
long headlessUpdates() { return headless.updates; }

}  // namespace kavel
