// The ncursesw backend. Screen memory is mirrored cell by cell (only changed cells are sent);
// input becomes KeyEvents through keymap.h. Signal handlers only set a flag: the key reader,
// the key poll and Pause act on it.
#include "ui/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <array>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "translate/utf8.h"
#include "translate/width.h"
#include "ui/cp437.h"
#include "ui/keymap.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace kavel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEscDelayMs = 50;          // Esc alone answers at once; Esc + letter is Alt
constexpr auto kSoonInterval = std::chrono::milliseconds(100);  // progress boxes over ssh
constexpr std::string_view kTooSmallText = "KAVEL needs a terminal of at least 80 x ";
constexpr std::string_view kRowToggleHint = "Ctrl-F3 switches to 25 rows.";
constexpr size_t kWidthCacheSize = 0x2600;  // Latin, Cyrillic, Greek, frames and shades

enum class ColourMode { kSixteen, kEightBold, kMono };

struct TerminalState {
  bool started = false;
  SCREEN* screen = nullptr;
  bool utf8 = false;
  ColourMode colour = ColourMode::kMono;
  bool blink = false;             // the terminal blinks: attribute bit 7 is shown that way
  bool brightBackgrounds = false; // else pairs 129..256 give bit 7 as a bright background
  bool mouse = false;
  int termRows = 0, termCols = 0;
  bool tooSmall = false;
  std::vector<Cell> shown;       // what the terminal shows now; attr 0xFF = unknown
  int shownRows = 0;
  int shownCursor = -2;          // curs_set state sent last
  uint64_t shownGeneration = ~0ull;
  Clock::time_point lastUpdate{};
  std::array<int8_t, kWidthCacheSize> widths{};  // the locale's wcwidth + 2; 0 = not asked yet
  bool handlersInstalled = false;
  bool inEmergency = false;
  long cellsWritten = 0;
  std::deque<KeyEvent> decoded;  // keys read ahead by a key poll
};
TerminalState term;

volatile std::sig_atomic_t pendingSignal = 0;
EmergencyHandler emergencyHandler = nullptr;

// ---- Colours ----

// DOS colour order (black, blue, green, cyan, red, magenta, brown, grey) in curses numbers.
constexpr short kDosToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short eightColourPair(int fg, int bg) {
  int p = (fg & 7) + 8 * bg;
  return static_cast<short>(p == 0 ? 7 : p == 7 ? 0 : p);
}

constexpr int kBrightPairs = 128;  // offset of the bright-background pairs

void setupColours() {
  term.colour = ColourMode::kMono;
  term.blink = (termattrs() & A_BLINK) != 0;
  term.brightBackgrounds = false;
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 129) {
    term.colour = ColourMode::kSixteen;
    term.brightBackgrounds = !term.blink && COLOR_PAIRS > 2 * kBrightPairs;
    for (int bright = 0; bright <= (term.brightBackgrounds ? 1 : 0); ++bright)
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg)
          init_pair(static_cast<short>(1 + fg + 16 * bg + bright * kBrightPairs),
                    static_cast<short>(kDosToCurses[fg & 7] + (fg >= 8 ? 8 : 0)),
                    static_cast<short>(kDosToCurses[bg] + bright * 8));
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    // xterm and the Linux console have exactly 64 pairs: pair 0 becomes grey on black (the
    // most common cell) and black on black takes its number.
    term.colour = ColourMode::kEightBold;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg) {
        short pair = eightColourPair(fg, bg);
        if (pair != 0) init_pair(pair, kDosToCurses[fg], kDosToCurses[bg]);
      }
  }
}

void attrFor(uint8_t a, attr_t& attrs, short& pair) {
  int fg = attrForeground(a), bg = attrBackground(a);
  attrs = A_NORMAL;
  pair = 0;
  switch (term.colour) {
    case ColourMode::kSixteen: pair = static_cast<short>(1 + fg + 16 * bg); break;
    case ColourMode::kEightBold:
      pair = eightColourPair(fg, bg);
      if (fg >= 8) attrs |= A_BOLD;
      break;
    case ColourMode::kMono:
      if (bg != 0) attrs |= A_REVERSE;
      if (fg >= 8) attrs |= A_BOLD;
      break;
  }
  if (attrBlink(a)) {
    if (term.blink) attrs |= A_BLINK;
    else if (term.brightBackgrounds) pair = static_cast<short>(pair + kBrightPairs);
  }
}

// ---- Glyphs ----

// Without a UTF-8 locale: line drawing from the terminal's alternate character set, ASCII for
// the rest. Chosen by what a byte shows, so it is right in either screen code page.
chtype asciiStandIn(char32_t u) {
  switch (u) {
    case 0x2500: case 0x2550: return ACS_HLINE;
    case 0x2502: case 0x2551: return ACS_VLINE;
    case 0x250C: case 0x2554: case 0x2552: case 0x2553: return ACS_ULCORNER;
    case 0x2510: case 0x2557: case 0x2555: case 0x2556: return ACS_URCORNER;
    case 0x2514: case 0x255A: case 0x2558: case 0x2559: return ACS_LLCORNER;
    case 0x2518: case 0x255D: case 0x255B: case 0x255C: return ACS_LRCORNER;
    case 0x251C: case 0x2560: case 0x255E: case 0x255F: return ACS_LTEE;
    case 0x2524: case 0x2563: case 0x2561: case 0x2562: return ACS_RTEE;
    case 0x252C: case 0x2566: case 0x2564: case 0x2565: return ACS_TTEE;
    case 0x2534: case 0x2569: case 0x2567: case 0x2568: return ACS_BTEE;
    case 0x253C: case 0x256C: case 0x256A: case 0x256B: return ACS_PLUS;
    case 0x2591: case 0x2592: case 0x2593: return ACS_CKBOARD;
    case 0x2588: case 0x2584: case 0x258C: case 0x2590: case 0x2580: return ACS_BLOCK;
    case 0x2191: case 0x25B2: return ACS_UARROW;
    case 0x2193: case 0x25BC: return ACS_DARROW;
    case 0x2192: case 0x25BA: return ACS_RARROW;
    case 0x2190: case 0x25C4: return ACS_LARROW;
    case 0x00B0: return ACS_DEGREE;
    case 0x00B1: return ACS_PLMINUS;
    case 0x2022: case 0x2219: case 0x00B7: return ACS_BULLET;
    case 0x2264: return ACS_LEQUAL;
    case 0x2265: return ACS_GEQUAL;
    case 0x03C0: return ACS_PI;
    case 0x00A3: return ACS_STERLING;
    case 0x2666: return ACS_DIAMOND;
    case 0x0020: case 0x00A0: return ' ';
    default: return (u >= 0x20 && u < 0x7F) ? static_cast<chtype>(u) : '?';
  }
}

// The columns the terminal's locale gives a character (wcwidth: -1 for one it cannot show).
int localeWidth(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return 1;
  if (u >= kWidthCacheSize) return wcwidth(static_cast<wchar_t>(u));
  int8_t& known = term.widths[u];
  if (known == 0) known = static_cast<int8_t>(wcwidth(static_cast<wchar_t>(u)) + 2);
  return known - 2;
}

// One cell sent to the terminal (a wide one covers the next column too). The character goes
// through visibleGlyph once more, so that no control code can reach the terminal whatever the
// cell holds; one the locale cannot show in the cell's columns (which would shift the row)
// is sent as its stand-in.
void sendCell(int y, int x, const Cell& cell) {
  attr_t attrs;
  short pair;
  attrFor(cell.attr, attrs, pair);
  char32_t u = visibleGlyph(cell.ch);
  if (u == 0xA0) u = ' ';
  const int columns = cell.width == 2 ? 2 : 1;
  if (term.utf8 && localeWidth(u) == columns) {
    wchar_t text[kCellMarks + 2] = {static_cast<wchar_t>(u)};
    size_t n = 1;
    for (char32_t m : cell.marks)
      if (m != 0 && visibleGlyph(m) == m && localeWidth(m) == 0) text[n++] = static_cast<wchar_t>(m);
    text[n] = 0;
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    mvadd_wch(y, x, &cc);
    return;
  }
  // The pair through the window attributes: COLOR_PAIR() has room for 255 pairs only.
  attr_set(attrs, pair, nullptr);
  mvaddch(y, x, asciiStandIn(u));
  if (columns == 2) mvaddch(y, x + 1, ' ');
  attr_set(A_NORMAL, 0, nullptr);
}

// ---- Size ----

int capacityRows() {
  if (!term.started) return kNormalRows;
  return term.termRows >= kVgaRows ? kVgaRows : term.termRows >= kEgaRows ? kEgaRows : kNormalRows;
}

void invalidateShown() {
  term.shown.assign(static_cast<size_t>(kScreenColumns * kMaxScreenRows), Cell{0, 0xFF});
  term.shownRows = 0;
  term.shownCursor = -2;
  term.shownGeneration = ~0ull;
}

void readSize() {
  getmaxyx(stdscr, term.termRows, term.termCols);
}

void handleResize() {
  readSize();
  erase();
  invalidateShown();
}

// ---- Mirror ----

// The terminal is big enough for 25 rows and only the tall row mode no longer fits: the row
// toggle is the one key that still does something, so the user is never locked out.
bool onlyRowModeTooTall() {
  return term.termCols >= kScreenColumns && term.termRows >= 25 && uiState.rows > 25;
}

bool passesWhileTooSmall(const KeyEvent& e) {
  return onlyRowModeTooTall() && keyCodeOf(e) == kCtrlF3;
}

void drawTooSmall() {
  erase();
  std::string msg = std::string(kTooSmallText) + std::to_string(uiState.rows) + " (now " +
                    std::to_string(term.termCols) + " x " + std::to_string(term.termRows) + ").";
  int y = term.termRows / 2, width = std::max(term.termCols, 1);
  for (size_t pos = 0; pos < msg.size() && y < term.termRows; pos += static_cast<size_t>(width), ++y)
    mvaddnstr(y, 0, msg.c_str() + pos, width);
  if (onlyRowModeTooTall() && y < term.termRows) mvaddnstr(y, 0, kRowToggleHint.data(), width);
  curs_set(0);
  term.shownCursor = 0;
  refresh();
}

void mirror(bool force) {
  if (!term.started) return;
  auto now = Clock::now();
  if (!force && now - term.lastUpdate < kSoonInterval) return;
  term.lastUpdate = now;
  term.tooSmall = term.termCols < kScreenColumns || term.termRows < uiState.rows;
  if (term.tooSmall) {
    drawTooSmall();
    invalidateShown();
    return;
  }
  if (term.shownGeneration == uiState.generation && term.shownRows == uiState.rows) return;
  if (term.shownRows != uiState.rows) {
    if (term.shownRows > uiState.rows) erase();  // rows no longer part of the screen
    invalidateShown();
  }
  for (int r = 1; r <= uiState.rows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& cell = cellRef(c, r);
      Cell& old = term.shown[static_cast<size_t>((r - 1) * kScreenColumns + (c - 1))];
      if (cell == old) continue;
      old = cell;
      ++term.cellsWritten;
      if (cell.width != 0) sendCell(r - 1, c - 1, cell);  // a right half goes with its left
    }
  }
  term.shownRows = uiState.rows;
  int want = uiState.cursorVisible ? 1 : 0;
  if (want != term.shownCursor) {
    curs_set(want);
    term.shownCursor = want;
  }
  move(uiState.cursorRow - 1, uiState.cursorColumn - 1);
  refresh();
  term.shownGeneration = uiState.generation;
}

// ---- Signals ----

extern "C" void onTerminationSignal(int sig) { pendingSignal = sig; }

extern "C" void onFatalSignal(int sig) {
  if (term.started) {
    endwin();
    term.started = false;
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void installHandlers() {
  struct sigaction sa {};
  sa.sa_handler = onTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read wakes up
  for (int sig : kTerminationSignals) sigaction(sig, &sa, nullptr);
  if (term.handlersInstalled) return;
  term.handlersInstalled = true;
  struct sigaction fatal {};
  fatal.sa_handler = onFatalSignal;
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = static_cast<int>(SA_RESETHAND);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &fatal, nullptr);
  std::signal(SIGPIPE, SIG_IGN);  // a dropped session must not kill us before last-read is saved
  std::set_terminate([] {
    terminalStop();
    std::abort();
  });
  std::atexit([] { terminalStop(); });
}

// Without the terminal nobody looks at the flag: the signals act as usual again.
void removeTerminationHandlers() {
  for (int sig : kTerminationSignals) std::signal(sig, SIG_DFL);
}

[[noreturn]] void emergencyExit(int sig) {
  term.inEmergency = true;
  int code = -1;
  if (emergencyHandler != nullptr) {
    try {
      code = emergencyHandler();
    } catch (...) {
    }
  }
  terminalStop();
  if (code >= 0) std::_Exit(code);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  std::_Exit(128 + sig);
}

void checkSignals() {
  if (term.inEmergency) return;
  int sig = pendingSignal;
  if (sig != 0) emergencyExit(sig);
}

// ---- Input ----

enum class Wake { kInput, kSignal, kGone };

// Holds back the termination signals and the resize signal while it lives: from the last look
// at the flags and at the input to the start of a wait, so that one arriving in between wakes
// the wait (which lets them in) instead of being slept through.
struct HeldSignals {
  sigset_t old;
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : kTerminationSignals) sigaddset(&held, sig);
    sigaddset(&held, SIGWINCH);
    sigprocmask(SIG_BLOCK, &held, &old);
  }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &old, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

  // Blocks until standard input has something, a signal arrives (hang-up, terminate, resize)
  // or the terminal goes away; no timer wakes it.
  Wake waitForInput() const {
    if (pendingSignal != 0) return Wake::kSignal;
    struct pollfd p {STDIN_FILENO, POLLIN, 0};
    const int n = ppoll(&p, 1, nullptr, &old);
    if (n < 0) return errno == EINTR ? Wake::kSignal : Wake::kGone;
    if (n > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Wake::kGone;
    return n > 0 ? Wake::kInput : Wake::kSignal;
  }
};

bool mouseEvent(KeyEvent& out) {
  MEVENT m;
  if (getmouse(&m) != OK) return false;
  if (m.bstate & BUTTON4_PRESSED) out = mouseKey(kMouseUp);
  else if (m.bstate & BUTTON5_PRESSED) out = mouseKey(kMouseDown);
  else if (m.bstate & BUTTON1_PRESSED) out = mouseKey(kMouseLeftButton);
  else if (m.bstate & BUTTON3_PRESSED) out = mouseKey(kMouseRightButton);
  else return false;
  return true;
}

// The rest of a UTF-8 character after its first byte: at most this long in coming.
constexpr int kUtf8ContinuationMs = 50;

// A character from the bytes curses reads under a UTF-8 locale: get_wch answers a byte that is
// no UTF-8 with an error and drops what it read with it (the rest of a paste), so the bytes
// are put together here. A byte that starts no character, or a character left unfinished,
// gives U+FFFD; the byte that cut it short is read again as the start of the next one.
wint_t utf8CharFrom(int lead) {
  const int needed = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                     : lead >= 0xF0 && lead <= 0xF4                   ? 3
                                                                      : 0;
  if (needed == 0) return kReplacementChar;
  std::string bytes(1, static_cast<char>(lead));
  timeout(kUtf8ContinuationMs);
  for (int i = 0; i < needed; ++i) {
    const int b = getch();
    if (b == ERR) return kReplacementChar;
    if (b > 0xFF || (b & 0xC0) != 0x80) {
      ungetch(b);
      return kReplacementChar;
    }
    bytes.push_back(static_cast<char>(b));
  }
  size_t at = 0;
  const char32_t cp = decodeUtf8At(bytes, at);
  return at == bytes.size() ? static_cast<wint_t>(cp) : kReplacementChar;
}

// One read with a timeout in ms (-1 none). 0 = nothing, 1 = character, 2 = key code.
int readOnce(int timeoutMs, wint_t& ch) {
  timeout(timeoutMs);
  if (term.utf8) {
    const int c = getch();
    if (c == ERR) return 0;
    if (c >= KEY_MIN) {
      ch = static_cast<wint_t>(c);
      return 2;
    }
    ch = c < 0x80 ? static_cast<wint_t>(c) : utf8CharFrom(c);
    return 1;
  }
  int r = get_wch(&ch);
  if (r == ERR) return 0;
  return r == KEY_CODE_YES ? 2 : 1;
}

// An escape sequence curses does not know (a modified key of some terminal): read to its end
// and drop it, so it never arrives as Esc and stray characters. False when nothing follows the
// introducer, which is then a typed Esc and a typed character.
bool swallowSequence(wint_t introducer) {
  wint_t ch;
  int r = readOnce(0, ch);
  if (r == 0) return false;
  if (r == 2) {
    ungetch(static_cast<int>(ch));
    return true;
  }
  if (introducer == 'O') return true;  // SS3: one final character
  while (ch >= 0x20 && ch <= 0x3F) {   // CSI parameters and intermediates, then the final byte
    if (readOnce(0, ch) != 1) return true;
  }
  return true;
}

// A named key or a character after an Esc: the Alt form, or Esc followed by it. False when a
// whole unknown sequence was dropped.
bool afterEsc(KeyEvent& out) {
  wint_t ch;
  int r = readOnce(0, ch);
  if (r == 0) {
    out = charKey(kEsc);
    return true;
  }
  if (r == 2) {
    const char* name = keyname(static_cast<int>(ch));
    if (ch != KEY_MOUSE && ch != KEY_RESIZE && name != nullptr &&
        mapTerminalKeyName(name, true, out))
      return true;
    ungetch(static_cast<int>(ch));
  } else {
    if ((ch == '[' || ch == 'O') && swallowSequence(ch)) return false;
    if (mapTerminalChar(static_cast<char32_t>(ch), true, out)) return true;
    unget_wch(static_cast<wchar_t>(ch));
  }
  out = charKey(kEsc);
  return true;
}

// Other spellings of common keys, for terminals that send them whatever their terminfo says
// (cursor keys outside application mode, rxvt and Linux console forms).
void defineKeyAliases() {
  struct Alias {
    const char* seq;
    int code;
  };
  static const Alias kAliases[] = {
      {"\033[A", KEY_UP},     {"\033[B", KEY_DOWN},   {"\033[C", KEY_RIGHT},   {"\033[D", KEY_LEFT},
      {"\033OA", KEY_UP},     {"\033OB", KEY_DOWN},   {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},
      {"\033[H", KEY_HOME},   {"\033[F", KEY_END},    {"\033OH", KEY_HOME},    {"\033OF", KEY_END},
      {"\033[1~", KEY_HOME},  {"\033[4~", KEY_END},   {"\033[7~", KEY_HOME},   {"\033[8~", KEY_END},
      {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},    {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},
      {"\033OP", KEY_F(1)},   {"\033OQ", KEY_F(2)},   {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
      {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)},  {"\033[14~", KEY_F(4)},
      {"\033[[A", KEY_F(1)},  {"\033[[B", KEY_F(2)},  {"\033[[C", KEY_F(3)},   {"\033[[D", KEY_F(4)},
      {"\033[[E", KEY_F(5)},  {"\033[Z", KEY_BTAB},
  };
  for (const Alias& a : kAliases)
    if (key_defined(a.seq) == 0) define_key(a.seq, a.code);
}

// Turns one read into an event; false when it gives none (skipped keys, resize, mouse motion).
bool translate(int r, wint_t ch, KeyEvent& out) {
  if (r == 2) {
    if (ch == KEY_RESIZE) {
      handleResize();
      return false;
    }
    if (ch == KEY_MOUSE) return mouseEvent(out);
    const char* name = keyname(static_cast<int>(ch));
    return name != nullptr && mapTerminalKeyName(name, false, out);
  }
  if (ch == kEsc) return afterEsc(out);
  return mapTerminalChar(static_cast<char32_t>(ch), false, out);
}

KeyEvent terminalRead() {
  if (term.inEmergency || !term.started) return charKey(kEsc);  // every question cancels
  if (!term.decoded.empty()) {
    KeyEvent e = term.decoded.front();
    term.decoded.pop_front();
    return e;
  }
  int emptyWakes = 0;
  for (;;) {
    checkSignals();
    mirror(true);
    wint_t ch;
    int r = 0;
    Wake wake = Wake::kInput;
    {
      HeldSignals held;
      r = readOnce(0, ch);
      // Nothing typed: sleep until a key, a signal or a resize, never waking on a timer.
      if (r == 0) wake = held.waitForInput();
    }
    if (r == 0) {
      if (wake == Wake::kGone) pendingSignal = SIGHUP;
      // Input said to be there that gives no key, again and again: the terminal went away.
      emptyWakes = wake == Wake::kInput ? emptyWakes + 1 : 0;
      if (emptyWakes > 20) pendingSignal = SIGHUP;
      continue;
    }
    emptyWakes = 0;
    KeyEvent e;
    bool ok = translate(r, ch, e);
    if (term.tooSmall && !(ok && passesWhileTooSmall(e))) continue;  // keys typed at a message
    if (ok) return e;
  }
}

// Decodes whatever input is waiting; true when one of the keys has a KeyCode, so that a
// ReadKeyCode after it never waits (a key without a code stays queued for the raw reader).
bool terminalWaiting() {
  if (term.inEmergency || !term.started) return false;
  checkSignals();
  mirror(false);
  for (;;) {
    wint_t ch;
    int r = readOnce(0, ch);
    if (r == 0) break;
    KeyEvent e;
    if (translate(r, ch, e) && (!term.tooSmall || passesWhileTooSmall(e))) term.decoded.push_back(e);
  }
  for (const KeyEvent& e : term.decoded)
    if (keyCodeOf(e) >= 0) return true;
  return false;
}

void terminalPause(int ms) {
  if (term.inEmergency || !term.started) return;
  mirror(true);
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    checkSignals();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    napms(static_cast<int>(std::min<long long>(left, 50)));
  }
  checkSignals();
}

void terminalUpdate(bool force) { mirror(force); }
bool terminalColour() { return term.started ? term.colour != ColourMode::kMono : true; }
int terminalMaxRows() { return capacityRows(); }

// Sends a string capability of the terminal (terminfo name) when it has one.
void sendCapability(const char* cap) {
  const char* s = tigetstr(cap);
  if (s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0') putp(s);
}

// Any key waiting, a character without a KeyCode too (what the editor's raw reader takes).
bool terminalAnyWaiting() {
  terminalWaiting();
  for (const KeyEvent& e : term.decoded)
    if (e.kind != KeyEvent::kMouse) return true;
  return false;
}

const UiBackend kTerminalBackend{terminalRead,   terminalWaiting, terminalPause,
                                 terminalUpdate, terminalColour,  terminalMaxRows,
                                 terminalAnyWaiting};

}  // namespace

bool terminalStart(std::string* error) {
  if (term.started) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    if (error) *error = "standard input and output must be a terminal";
    return false;
  }
  const char* cpText = std::getenv("KAVEL_SCREEN_CP");
  int cp = kScreenCp437;
  if (!parseScreenCodePage(cpText == nullptr ? "" : cpText, cp)) {
    if (error) *error = std::string("KAVEL_SCREEN_CP must be 437 or 866, not \"") + cpText + "\"";
    return false;
  }
  setScreenCodePage(cp);
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  term.utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  // Whatever was printed before (the banner) must reach the terminal before curses takes it.
  std::fflush(nullptr);
  std::cout.flush();
  term.screen = newterm(nullptr, stdout, stdin);
  if (term.screen == nullptr) {
    if (error) *error = "cannot use this terminal (is TERM set?)";
    return false;
  }
  set_term(term.screen);
  term.started = true;
  installHandlers();
  set_escdelay(std::getenv("ESCDELAY") == nullptr ? kEscDelayMs : get_escdelay());
  raw();  // no signal keys and no flow control: ^C ^Z ^S ^Q reach the editor
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  defineKeyAliases();
  meta(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  setupColours();
  term.widths = {};
  term.mouse = false;
  const char* noMouse = std::getenv("KAVEL_NOMOUSE");
  if (noMouse == nullptr || *noMouse == '\0') {
    mmask_t want = BUTTON1_PRESSED | BUTTON3_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED;
    term.mouse = mousemask(want, nullptr) != 0;
    mouseinterval(0);
  }
  readSize();
  if (term.termCols < kScreenColumns || term.termRows < 25) {
    // Refused at once: waiting behind a message would leave the user without a key that works
    // (an xterm opens with 24 rows).
    std::string size = std::to_string(term.termCols) + " x " + std::to_string(term.termRows);
    terminalStop();
    if (error) *error = std::string(kTooSmallText) + "25 (now " + size + ")";
    return false;
  }
  erase();
  invalidateShown();
  setBackend(&kTerminalBackend);
  setScreenRowsInternal(capacityRows());
  return true;
}

void terminalStop() {
  if (!term.started) return;
  term.started = false;
  if (term.mouse) mousemask(0, nullptr);
  curs_set(1);
  endwin();
  delscreen(term.screen);
  term.screen = nullptr;
  term.decoded.clear();
  if (!term.inEmergency) removeTerminationHandlers();
  if (uiState.backend == &kTerminalBackend) setBackend(headlessBackend());
}

bool terminalActive() { return term.started; }

void terminalSuspend() {
  if (!term.started) return;
  def_prog_mode();
  endwin();  // the terminal modes found at start, the normal screen, the cursor shown
  // The shell's lines start on a clear screen, not under what it showed before KAVEL.
  sendCapability("clear");
  std::fflush(stdout);
}

void terminalResume() {
  if (!term.started) return;
  // ^C or ^\ typed in the shell were meant for the programs run there, not for us.
  if (pendingSignal == SIGINT || pendingSignal == SIGQUIT) pendingSignal = 0;
  // Whatever the shell left behind (killed half-way, a program in raw mode, the line-drawing
  // character set, insert mode, pasted-text or mouse reports switched on) is switched off with
  // the terminal's own strings; where the terminal has a second screen, switching to it resets
  // much of this anyway, but the Linux console has none. Then our modes come back
  // (reset_prog_mode, and the refresh sends the keypad, cursor and scrolling region again with
  // the whole screen). No full reset: that would clear the user's screen or resize the terminal.
  for (const char* cap : {"sgr0", "rmacs", "rmir", "BD"}) sendCapability(cap);
  if (!term.mouse) {
    const char* xm = tigetstr("XM");
    if (xm != nullptr && xm != reinterpret_cast<const char*>(-1)) putp(tiparm(xm, 0));
  }
  reset_prog_mode();
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      is_term_resized(ws.ws_row, ws.ws_col))
    resizeterm(ws.ws_row, ws.ws_col);  // resized while the shell ran
  readSize();
  clearok(stdscr, TRUE);
  erase();
  invalidateShown();
  mirror(true);
}

void setEmergencyHandler(EmergencyHandler handler) { emergencyHandler = handler; }

int pendingTerminationSignal() { return pendingSignal; }

long terminalCellsWritten() { return term.cellsWritten; }

}  // namespace kavel
