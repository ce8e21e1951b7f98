#include "ui/keymap.h"

#include <cstdint>
#include <string>

#include "platform/text.h"
#include "translate/utf8.h"

namespace kavel {

namespace {

constexpr uint8_t kScanAltBackspace = 14;

// Function key n (1..12) as plain, Shift, Ctrl or Alt.
uint8_t functionScan(int n, int modifier) {
  static constexpr uint8_t base[4] = {kScanF1, kScanShiftF1, kScanCtrlF1, kScanAltF1};
  static constexpr uint8_t base11[4] = {kScanF11, kScanShiftF11, kScanCtrlF11, kScanAltF11};
  return static_cast<uint8_t>(n <= 10 ? base[modifier] + n - 1 : base11[modifier] + n - 11);
}

enum Mod { kPlain = 0, kShift = 1, kCtrl = 2, kAlt = 3 };

struct Cursor {
  std::string_view name;
  uint8_t plain, ctrl, alt;
};
// Cursor keys: plain scan, Ctrl scan, Alt scan (Shift gives the plain key, as on DOS).
constexpr Cursor kCursorKeys[] = {
    {"LFT", kScanLeft, kScanCtrlLeft, kScanAltLeft},   {"RIT", kScanRight, kScanCtrlRight, kScanAltRight},
    {"UP", kScanUp, kScanCtrlUp, kScanAltUp},          {"DN", kScanDown, kScanCtrlDown, kScanAltDown},
    {"HOM", kScanHome, kScanCtrlHome, kScanAltHome},   {"END", kScanEnd, kScanCtrlEnd, kScanAltEnd},
    {"PRV", kScanPgUp, kScanCtrlPgUp, kScanAltPgUp},   {"NXT", kScanPgDn, kScanCtrlPgDn, kScanAltPgDn},
    {"IC", kScanIns, kScanCtrlIns, kScanAltIns},       {"DC", kScanDel, kScanCtrlDel, kScanAltDel},
};

uint8_t cursorScan(const Cursor& k, Mod m) {
  return m == kCtrl ? k.ctrl : m == kAlt ? k.alt : k.plain;
}

struct CursesName {
  std::string_view name;
  std::string_view cursor;  // the entry of kCursorKeys
  Mod mod;
};
constexpr CursesName kCursesNames[] = {
    {"KEY_LEFT", "LFT", kPlain},       {"KEY_RIGHT", "RIT", kPlain},  {"KEY_UP", "UP", kPlain},
    {"KEY_DOWN", "DN", kPlain},        {"KEY_HOME", "HOM", kPlain},   {"KEY_END", "END", kPlain},
    {"KEY_PPAGE", "PRV", kPlain},      {"KEY_NPAGE", "NXT", kPlain},  {"KEY_IC", "IC", kPlain},
    {"KEY_DC", "DC", kPlain},          {"KEY_A1", "HOM", kPlain},     {"KEY_A3", "PRV", kPlain},
    {"KEY_C1", "END", kPlain},         {"KEY_C3", "NXT", kPlain},     {"KEY_FIND", "HOM", kPlain},
    {"KEY_SELECT", "END", kPlain},     {"KEY_SLEFT", "LFT", kShift},  {"KEY_SRIGHT", "RIT", kShift},
    {"KEY_SR", "UP", kShift},          {"KEY_SF", "DN", kShift},      {"KEY_SHOME", "HOM", kShift},
    {"KEY_SEND", "END", kShift},       {"KEY_SPREVIOUS", "PRV", kShift}, {"KEY_SNEXT", "NXT", kShift},
    {"KEY_SIC", "IC", kShift},         {"KEY_SDC", "DC", kShift},
};

const Cursor* findCursor(std::string_view name) {
  for (const Cursor& k : kCursorKeys)
    if (k.name == name) return &k;
  return nullptr;
}

}  // namespace

bool mapTerminalKeyName(std::string_view name, bool alt, KeyEvent& out) {
  // Function keys: curses numbers Shift-F1 as F13, Ctrl-F1 as F25, Ctrl-Shift as F37, Alt as F49.
  if (name.starts_with("KEY_F(") && name.ends_with(")")) {
    uint32_t n = 0;
    if (!parseUnsigned(name.substr(6, name.size() - 7), 63, n) || n == 0) return false;
    int group = static_cast<int>((n - 1) / 12);  // 0 plain, 1 shift, 2 ctrl, 3 ctrl-shift, 4 alt, 5 alt-shift
    int key = static_cast<int>((n - 1) % 12) + 1;
    static constexpr Mod kGroupMod[6] = {kPlain, kShift, kCtrl, kCtrl, kAlt, kAlt};
    Mod m = kGroupMod[group];
    if (alt && m == kPlain) m = kAlt;
    out = extendedKey(functionScan(key, m));
    return true;
  }
  if (name == "KEY_BACKSPACE") {
    out = alt ? extendedKey(kScanAltBackspace) : charKey(kBackspace);
    return true;
  }
  if (name == "KEY_ENTER") {
    out = charKey(kEnter);
    return true;
  }
  if (name == "KEY_BTAB") {
    out = extendedKey(kScanShiftTab);
    return true;
  }
  if (name == "KEY_B2") {  // keypad centre
    out = extendedKey(76);
    return true;
  }
  for (const CursesName& c : kCursesNames) {
    if (c.name != name) continue;
    out = extendedKey(cursorScan(*findCursor(c.cursor), alt ? kAlt : c.mod));
    return true;
  }
  // xterm's modified cursor keys: kLFT5 = Ctrl-Left; the digit is 1 + shift 1, alt 2, ctrl 4.
  if (name.size() >= 3 && name[0] == 'k') {
    std::string_view body = name.substr(1);
    int digit = 0;
    if (!body.empty() && body.back() >= '2' && body.back() <= '8') {
      digit = body.back() - '0';
      body.remove_suffix(1);
    }
    const Cursor* k = findCursor(body);
    if (k == nullptr || (digit == 0 && body != "UP" && body != "DN")) return false;
    int bits = digit == 0 ? 1 : digit - 1;  // "kUP"/"kDN" without a digit are Shift
    Mod m = (bits & 4) ? kCtrl : (bits & 2) ? kAlt : kPlain;
    if (alt && m == kPlain) m = kAlt;
    out = extendedKey(cursorScan(*k, m));
    return true;
  }
  return false;
}

bool mapTerminalChar(char32_t ch, bool alt, KeyEvent& out) {
  if (alt) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
      out = extendedKey(altLetterScan(static_cast<char>(ch)));
      return true;
    }
    if (ch >= '1' && ch <= '9') {
      out = extendedKey(static_cast<uint8_t>(kScanAlt1 + (ch - '1')));
      return true;
    }
    if (ch == '0') {
      out = extendedKey(kScanAlt1 + 9);
      return true;
    }
    if (ch == '-' || ch == '=') {
      out = extendedKey(ch == '-' ? 130 : 131);
      return true;
    }
    if (ch == 127 || ch == 8) {
      out = extendedKey(kScanAltBackspace);
      return true;
    }
    return false;
  }
  if (ch == 0) {  // Ctrl-2 / Ctrl-Space / Ctrl-@: a NUL, which the PC keyboard sends as scan 3
    out = extendedKey(kScanCtrl2);
    return true;
  }
  // Terminals send 127 for the Backspace key and ^H for Ctrl-Backspace.
  if (ch == 127) {
    out = charKey(kBackspace);
    return true;
  }
  if (ch == 8) {
    out = charKey(kCtrlBackspace);
    return true;
  }
  // Every character UTF-8 can hold is kept, whether the screen's code page has it or not.
  if (!isScalarValue(ch)) return false;
  out = unicodeKey(ch);
  return true;
}

}  // namespace kavel
