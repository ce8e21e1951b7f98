// Keys as the program sees them. Every key arrives as one KeyCode byte: a character c gives c,
// an extended key with scan code s gives s + 128 (s in 15-25, 30-38, 44-50, 59-68, 71-73, 75, 77,
// 79-127) or s + 6 (s in 128-140), mouse motion and buttons give 128..133; any other extended key
// is skipped. Underneath, a key is a KeyEvent (a character, an extended key with its scan code,
// or a mouse code), which the line input and the editor read directly.
#pragma once

#include <cstdint>
#include <string_view>

namespace kavel {

using KeyCode = uint8_t;

// ---- Characters ----
constexpr KeyCode kBackspace = 8;
constexpr KeyCode kTab = 9;
constexpr KeyCode kEnter = 13;
constexpr KeyCode kEsc = 27;
constexpr KeyCode kSpace = 32;
constexpr KeyCode kCtrlBackspace = 127;
constexpr KeyCode ctrlKey(char letter) { return static_cast<KeyCode>((letter | 0x20) - 'a' + 1); }

// ---- Mouse (only when the terminal reports a mouse) ----
constexpr KeyCode kMouseUp = 128;
constexpr KeyCode kMouseDown = 129;
constexpr KeyCode kMouseLeft = 130;
constexpr KeyCode kMouseRight = 131;
constexpr KeyCode kMouseRightButton = 132;
constexpr KeyCode kMouseLeftButton = 133;

// ---- Extended keys: scan code + 128 ----
constexpr KeyCode kShiftTab = 143;  // scan 15 (shares its code with Ctrl-F11)
constexpr KeyCode kF1 = 187, kF2 = 188, kF3 = 189, kF4 = 190, kF5 = 191, kF6 = 192, kF7 = 193,
                  kF8 = 194, kF9 = 195, kF10 = 196;
constexpr KeyCode kHome = 199, kUp = 200, kPgUp = 201, kLeft = 203, kRight = 205, kEnd = 207,
                  kDown = 208, kPgDn = 209, kIns = 210, kDel = 211;
constexpr KeyCode kShiftF1 = 212, kShiftF2 = 213, kShiftF3 = 214, kShiftF4 = 215,
                  kShiftF5 = 216, kShiftF6 = 217, kShiftF7 = 218, kShiftF8 = 219,
                  kShiftF9 = 220, kShiftF10 = 221;
constexpr KeyCode kCtrlF1 = 222, kCtrlF2 = 223, kCtrlF3 = 224, kCtrlF4 = 225, kCtrlF5 = 226,
                  kCtrlF6 = 227, kCtrlF7 = 228, kCtrlF8 = 229, kCtrlF9 = 230, kCtrlF10 = 231;
constexpr KeyCode kAltF1 = 232, kAltF2 = 233, kAltF3 = 234, kAltF4 = 235, kAltF5 = 236,
                  kAltF6 = 237, kAltF7 = 238, kAltF8 = 239, kAltF9 = 240, kAltF10 = 241;
constexpr KeyCode kCtrlLeft = 243, kCtrlRight = 244, kCtrlEnd = 245, kCtrlPgDn = 246,
                  kCtrlHome = 247;
// Alt-1 .. Alt-8 (scan 120..127); Alt-9, Alt-0, Alt--, Alt-= are scan 128..131 (+ 6).
constexpr KeyCode kAlt1 = 248, kAlt2 = 249, kAlt3 = 250, kAlt4 = 251, kAlt5 = 252, kAlt6 = 253,
                  kAlt7 = 254, kAlt8 = 255;
// ---- Extended keys: scan code + 6 ----
constexpr KeyCode kAlt9 = 134, kAlt0 = 135, kAltMinus = 136, kAltEquals = 137, kCtrlPgUp = 138,
                  kF11 = 139, kF12 = 140, kShiftF11 = 141, kShiftF12 = 142, kCtrlF11 = 143,
                  kCtrlF12 = 144, kAltF11 = 145, kAltF12 = 146;


// ---- Scan codes (what the editor's raw reader gives after a 0 byte) ----
constexpr uint8_t kScanF1 = 59;          // F1..F10 = 59..68
constexpr uint8_t kScanShiftF1 = 84;     // 84..93
constexpr uint8_t kScanCtrlF1 = 94;      // 94..103
constexpr uint8_t kScanAltF1 = 104;      // 104..113
constexpr uint8_t kScanF11 = 133, kScanF12 = 134, kScanShiftF11 = 135, kScanShiftF12 = 136,
                  kScanCtrlF11 = 137, kScanCtrlF12 = 138, kScanAltF11 = 139, kScanAltF12 = 140;
constexpr uint8_t kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77,
                  kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanIns = 82, kScanDel = 83;
constexpr uint8_t kScanShiftTab = 15;
constexpr uint8_t kScanCtrlLeft = 115, kScanCtrlRight = 116, kScanCtrlEnd = 117,
                  kScanCtrlPgDn = 118, kScanCtrlHome = 119, kScanCtrlPgUp = 132;
constexpr uint8_t kScanCtrlUp = 141, kScanCtrlDown = 145, kScanCtrlIns = 146, kScanCtrlDel = 147;
constexpr uint8_t kScanAltHome = 151, kScanAltUp = 152, kScanAltPgUp = 153, kScanAltLeft = 155,
                  kScanAltRight = 157, kScanAltEnd = 159, kScanAltDown = 160, kScanAltPgDn = 161,
                  kScanAltIns = 162, kScanAltDel = 163;
constexpr uint8_t kScanAlt1 = 120;       // Alt-1..Alt-9, Alt-0 = 120..129
constexpr uint8_t kScanAltMinus = 130, kScanAltEquals = 131;
constexpr uint8_t kScanCtrl2 = 3;        // Ctrl-2 / Ctrl-@ (a NUL from the terminal)
// The scan code of F<n>, Shift-F<n>, Ctrl-F<n> and Alt-F<n>, n in 1..10.
constexpr uint8_t scanF(int n) { return static_cast<uint8_t>(kScanF1 + n - 1); }
constexpr uint8_t scanShiftF(int n) { return static_cast<uint8_t>(kScanShiftF1 + n - 1); }
constexpr uint8_t scanCtrlF(int n) { return static_cast<uint8_t>(kScanCtrlF1 + n - 1); }
constexpr uint8_t scanAltF(int n) { return static_cast<uint8_t>(kScanAltF1 + n - 1); }
// Scan code of Alt and a letter a..z (either case); 0 for anything else. The letters lie on
// the keyboard's three rows: Alt-Q..Alt-P are 16..25, Alt-A..Alt-L 30..38, Alt-Z..Alt-M 44..50.
constexpr uint8_t altLetterScan(char letter) {
  constexpr uint8_t kScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  const char l = static_cast<char>(letter | 0x20);
  return l < 'a' || l > 'z' ? 0 : kScans[l - 'a'];
}
// Alt and a letter a..z (either case): the KeyCode of its scan code.
constexpr KeyCode altLetter(char letter) {
  return static_cast<KeyCode>(altLetterScan(letter) + 128);
}
constexpr KeyCode kAltX = altLetter('x');  // 173: the reader's Quit

// ---- Key events ----
// A character is its byte in the screen code page whenever the page has one (value, with code
// 0), so KeyCode-based readers see it as before; a character the page lacks has value 0 and
// its code point in code. codePointOf gives the character of either form.
struct KeyEvent {
  enum Kind : uint8_t { kChar, kExtended, kMouse };
  Kind kind = kChar;
  uint8_t value = 0;  // the character byte (screen code page), the scan code, or the mouse KeyCode 128..133
  char32_t code = 0;  // a character the screen code page has no byte for
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};
constexpr KeyEvent charKey(uint8_t c) { return {KeyEvent::kChar, c, 0}; }
// The event of a typed character: its screen byte when the page has one, else its code point.
KeyEvent unicodeKey(char32_t cp);
// The character of a character event (control characters as themselves, a byte of 128 and
// more as its glyph in the screen code page).
char32_t codePointOf(KeyEvent e);
constexpr KeyEvent extendedKey(uint8_t scan) { return {KeyEvent::kExtended, scan}; }
constexpr KeyEvent mouseKey(KeyCode code) { return {KeyEvent::kMouse, code}; }

// The KeyCode of an event, or -1 for an extended key or a character that has none (it is
// skipped).
int keyCodeOf(KeyEvent e);
// An event that gives this KeyCode, for every code a key can give (143..146 are taken as
// Shift-Tab/Alt-Q/W/E, 128..133 as the mouse). Used by key scripts.
KeyEvent keyEventOf(KeyCode code);

// ---- Reading ----
// Waits for a key and gives its KeyCode; keys without one are skipped.
KeyCode ReadKeyCode();
// Waits for the next key event, mouse included.
KeyEvent ReadKey();
// Waits for the next keyboard event; mouse events are dropped.
KeyEvent readKeyboard();
// The editor's reader: a character as its UTF-8 bytes, one byte a call (ASCII and control
// characters are one byte), or 0 and then (on the next call) the scan code of an extended key.
// Mouse events are dropped.
uint8_t readRawKey();
// Does not wait: true when a key is waiting that ReadKeyCode gives at once (long scans poll it
// for Esc); keys without a KeyCode do not count, but stay for the raw reader.
bool keyPressed();
// Does not wait: true when the raw reader has a byte at once, for any key (characters outside
// the screen code page included). The editor asks it to draw once per paste, not per key.
bool rawKeyWaiting();
// Does not wait: true when the raw reader holds the rest of a character it began to give.
bool rawCharContinues();
// Shows the screen, then waits ms milliseconds.
void Pause(int ms);

}  // namespace kavel
