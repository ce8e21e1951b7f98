// The real terminal backend, run in a pseudo-terminal: what a terminal sends becomes the right
// KeyCode, what the screen holds reaches the terminal only as glyphs, and a hang-up saves
// through the emergency handler and gives the terminal back.
#include "ui/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include <sys/ioctl.h>

#include "support/pty_run.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace kavel {
namespace {

using testing::finish;
using testing::PtyRun;
using testing::report;
using testing::send;
using testing::startInPty;
using testing::waitUntil;

bool contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

TEST(TerminalBackend, KeysFromAnXtermBecomeKeyCodes) {
  constexpr int kDropped = -2;  // an unknown sequence gives no key at all (not Esc and junk)
  struct Case {
    const char* bytes;
    int code;
  };
  const Case cases[] = {
      {"\x1bOP", kF1},          {"\x1b[1;2P", kShiftF1}, {"\x1b[1;5P", kCtrlF1},
      {"\x1b[1;3P", kAltF1},    {"\x1b[23~", kF11},      {"\x1b[1;5D", kCtrlLeft},
      {"\x1b[1;5C", kCtrlRight}, {"\x1bx", 173},         {"\x1b" "1", kAlt1},
      {"\x1b" "0", kAlt0},      {"\x7f", kBackspace},    {"\x08", kCtrlBackspace},
      {"\x13", 19},             {"\x11", 17},            {"\x03", 3},
      {"\x1a", 26},             {"\r", kEnter},          {"\xc3\xa4", 0x84},
      {"\x1bOA", kUp},          {"\x1b[A", kUp},         {"\x1b[6~", kPgDn},
      {"\x1b[3~", kDel},        {"\x1b[1;5H", kCtrlHome}, {"\x1b[1;5A", -1},
      {"\x1b[99;9~", kDropped}, {"\x1b[A", kUp},
  };
  int count = 0;
  for (const Case& c : cases) count += c.code != kDropped;
  PtyRun run = startInPty(80, 25, [&](int out) {
    std::string err;
    if (!terminalStart(&err)) {
      report(out, "start failed: " + err + "\n");
      return;
    }
    report(out, "ready\n");
    // Keys without a KeyCode still arrive as events; report those as -1.
    for (int i = 0; i < count; ++i) report(out, std::to_string(keyCodeOf(ReadKey())) + "\n");
    terminalStop();
  });
  if (run.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.reported, "\n"); }));
  ASSERT_EQ(run.reported, "ready\n");
  std::string expected = "ready\n";
  for (const Case& c : cases) {
    size_t before = run.reported.size();
    send(run, c.bytes);
    if (c.code == kDropped) continue;
    // One key at a time, so an Esc of one sequence never meets the next one.
    ASSERT_TRUE(waitUntil(run, [&] { return run.reported.size() > before && run.reported.back() == '\n'; }))
        << "no key for " << c.code << " after: " << run.reported;
    expected += std::to_string(c.code) + "\n";
  }
  finish(run);
  EXPECT_EQ(run.reported, expected);
}

TEST(TerminalBackend, ControlBytesReachTheTerminalAsGlyphsOnly) {
  PtyRun run = startInPty(80, 25, [](int out) {
    if (!terminalStart()) return;
    std::string all;
    for (int b = 1; b < 32; ++b) all.push_back(static_cast<char>(b));
    all.push_back(static_cast<char>(0x7f));
    WriteText(1, 3, 1, 4, all);          // blue on red
    WriteText(1, 4, 9, 0, "bright");     // light blue
    WriteText(1, 5, 7, 0, "\xb3\xc4\xb0");
    updateScreen();
    report(out, "drawn\n");
    ReadKeyCode();
    terminalStop();
  });
  if (run.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.reported, "drawn\n"); }));
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.output, "\xe2\x96\x91"); }));  // 0xB0 fill
  send(run, "\r");
  finish(run);
  const std::string& o = run.output;
  EXPECT_TRUE(contains(o, "\xe2\x98\xba"));  // 0x01 smiling face
  EXPECT_TRUE(contains(o, "\xe2\x86\x90"));  // 0x1B left arrow
  EXPECT_TRUE(contains(o, "\xe2\x8c\x82"));  // 0x7F house
  EXPECT_TRUE(contains(o, "\xe2\x94\x82\xe2\x94\x80"));  // 0xB3 0xC4
  EXPECT_TRUE(contains(o, "\x1b[34m"));      // DOS blue is ANSI 4
  EXPECT_TRUE(contains(o, "\x1b[41m"));      // DOS red is ANSI 1
  EXPECT_TRUE(contains(o, "\x1b[94m"));      // bright colours with 16 colours
  // None of the message's control bytes went out raw (curses itself uses ESC, CR, LF, BS,
  // and SI/SO for line drawing).
  for (int b = 1; b < 32; ++b) {
    if (b == 8 || b == 10 || b == 13 || b == 14 || b == 15 || b == 27) continue;
    EXPECT_FALSE(contains(o, std::string(1, static_cast<char>(b)))) << "raw byte " << b;
  }
}

TEST(TerminalBackend, UnicodeTextReachesTheTerminalAsGlyphsWithWideCharactersWhole) {
  PtyRun run = startInPty(80, 25, [](int out) {
    if (!terminalStart()) return;
    FillRect(1, 1, 80, 25, 7, 0, ' ');
    // Controls of every kind as code points, then wide characters and a letter with a mark.
    writeUnicode(1, 3, 7, 0, std::u32string{0x1B, U'Q', U'Z', 0x9B, 0x85, 0x07, 0x202E, 0x7F, U'|'});
    writeUnicode(1, 4, 7, 0, U"漢字|e\u0301|");
    updateScreen();
    long before = terminalCellsWritten();
    writeUnicode(20, 10, 7, 0, U"字");  // two cells change
    updateScreen();
    long wide = terminalCellsWritten() - before;
    WriteText(21, 10, 7, 0, "x");  // the right half: both cells change
    updateScreen();
    long half = terminalCellsWritten() - before - wide;
    report(out, std::to_string(wide) + " " + std::to_string(half) + "\n");
    ReadKeyCode();
    terminalStop();
  });
  if (run.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.reported, "\n"); }));
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.output, "字"); }));
  send(run, "\r");
  finish(run);
  EXPECT_EQ(run.reported, "2 2\n");
  const std::string& o = run.output;
  EXPECT_TRUE(contains(o, "←QZ▯▯•▯⌂|"));
  EXPECT_TRUE(contains(o, "漢字|e\u0301|"));
  for (std::string_view raw : {"\x1bQZ", "\xc2\x9b", "\xc2\x85", "\x07", "\xe2\x80\xae", "\x7f"})
    EXPECT_FALSE(contains(o, raw)) << "sent raw: " << ::testing::PrintToString(std::string(raw));
}

int emergencyReport = -1;
int emergencyCode = -1;
int onEmergency() {
  report(emergencyReport, "saved\n");
  return emergencyCode;
}

TEST(TerminalBackend, HangUpCallsTheEmergencyHandlerAndRestoresTheTerminal) {
  // The handler's exit code wins; a negative one ends the process by the signal itself.
  for (int code : {-1, 6}) {
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    emergencyCode = code;
    PtyRun run = startInPty(80, 25, [](int out) {
      emergencyReport = out;
      setEmergencyHandler(onEmergency);
      if (!terminalStart()) return;
      report(out, "reading\n");
      ReadKeyCode();
      report(out, "not reached\n");
    });
    if (run.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
    ASSERT_TRUE(waitUntil(run, [&] { return contains(run.reported, "reading\n"); }));
    size_t mark = run.output.size();
    kill(run.pid, sig);
    int status = finish(run);
    EXPECT_EQ(run.reported, "reading\nsaved\n");
    if (code < 0) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), sig);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), code);
    }
    EXPECT_TRUE(contains(run.output.substr(mark), "\x1b[?1049l"));  // the normal screen is back
  }
  }
}

TEST(TerminalBackend, OnlyChangedCellsAreSent) {
  PtyRun run = startInPty(80, 25, [](int out) {
    if (!terminalStart()) return;
    FillRect(1, 1, 80, 25, 7, 1, 'x');
    updateScreen();
    long full = terminalCellsWritten();
    WriteText(10, 10, 7, 1, "xxAxx");  // one cell differs
    updateScreen();
    long one = terminalCellsWritten() - full;
    updateScreen();  // nothing changed: nothing sent
    long none = terminalCellsWritten() - full - one;
    report(out, std::to_string(full) + " " + std::to_string(one) + " " + std::to_string(none) + "\n");
    terminalStop();
  });
  if (run.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.reported, "\n"); }));
  finish(run);
  EXPECT_EQ(run.reported, "2000 1 0\n");
}

TEST(TerminalBackend, AKeyPollIgnoresKeysWithoutACodeButKeepsThemForTheRawReader) {
  PtyRun run = startInPty(80, 25, [](int out) {
    if (!terminalStart()) return;
    report(out, "polling\n");
    while (!keyPressed()) usleep(5000);
    report(out, "pressed\n");
    int a = readRawKey();
    int b = readRawKey();
    int c = readRawKey();
    report(out, std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n");
    terminalStop();
  });
  if (run.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.reported, "polling\n"); }));
  send(run, "\x1b[1;5A");  // Ctrl-Up: no KeyCode, so a scan polling for Esc must not stop on it
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  waitUntil(run, [&] { return std::chrono::steady_clock::now() > until; });
  EXPECT_EQ(run.reported, "polling\n");
  send(run, "q");
  ASSERT_TRUE(waitUntil(run, [&] { return std::count(run.reported.begin(), run.reported.end(), '\n') == 3; }));
  finish(run);
  EXPECT_EQ(run.reported, "polling\npressed\n0 141 113\n");
}

TEST(TerminalBackend, RawModeKeepsSignalKeysAndStartsWithTheLargestRowMode) {
  PtyRun run = startInPty(100, 52, [](int out) {
    if (!terminalStart()) return;
    report(out, std::to_string(ScreenRows()) + (HasEgaVga() ? " ega\n" : " no-ega\n"));
    report(out, std::to_string(ReadKeyCode()) + "\n");  // ^C arrives as a key, not a signal
    terminalStop();
  });
  if (run.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.reported, "\n"); }));
  send(run, "\x03");
  finish(run);
  EXPECT_EQ(run.reported, "50 ega\n3\n");
}

TEST(TerminalBackend, ATooSmallTerminalIsRefusedAtStartAndGetsAMessageLater) {
  // Too small at start: refused with a reason, nothing drawn.
  PtyRun refused = startInPty(80, 24, [](int out) {
    std::string error;
    bool started = terminalStart(&error);
    report(out, (started ? "started " : "refused ") + error + "\n");
  });
  if (refused.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  finish(refused);
  EXPECT_EQ(refused.reported, "refused KAVEL needs a terminal of at least 80 x 25 (now 80 x 24)\n");

  // Shrunk while running: a message instead of a broken picture.
  PtyRun run = startInPty(80, 25, [](int out) {
    if (!terminalStart()) return;
    WriteText(1, 1, 7, 0, "picture");
    updateScreen();
    report(out, "drawn\n");
    ReadKeyCode();
  });
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.reported, "drawn\n"); }));
  // The picture must have reached us before the mark, or it would count as drawn after it.
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.output, "picture"); }));
  size_t mark = run.output.size();
  struct winsize ws {};
  ws.ws_col = 70;
  ws.ws_row = 20;
  ioctl(run.master, TIOCSWINSZ, &ws);
  kill(run.pid, SIGWINCH);
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.output, "at least 80 x 25"); }));
  kill(run.pid, SIGTERM);
  finish(run);
  EXPECT_FALSE(contains(run.output.substr(mark), "picture"));
}

TEST(TerminalBackend, AShrunkTerminalStillTakesTheRowToggle) {
  // 50 rows at start, then the window shrinks to 25: only Ctrl-F3 gets through, and the screen
  // can still go back to 25 rows.
  PtyRun run = startInPty(80, 50, [](int out) {
    if (!terminalStart()) return;
    report(out, std::to_string(ScreenRows()) + "\n");
    int key = ReadKeyCode();
    report(out, std::to_string(key) + (HasEgaVga() ? " ega\n" : " no-ega\n"));
    SetNormalLines();
    updateScreen();
    report(out, std::to_string(ScreenRows()) + "\n");
    terminalStop();
  });
  if (run.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.reported, "50\n"); }));
  struct winsize ws {};
  ws.ws_col = 80;
  ws.ws_row = 25;
  ioctl(run.master, TIOCSWINSZ, &ws);
  kill(run.pid, SIGWINCH);
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.output, "Ctrl-F3 switches to 25 rows."); }));
  send(run, "x");              // thrown away: the user cannot see what it would do
  send(run, "\x1b[1;5R");      // Ctrl-F3
  finish(run);
  EXPECT_EQ(run.reported, "50\n224 ega\n25\n");
}

// KAVEL_SCREEN_CP=866: screen bytes go out as Cyrillic, frames as frames, typed Cyrillic
// arrives as CP866 bytes; a character CP866 lacks gives no key.
TEST(TerminalBackend, ScreenCodePage866ShowsAndTypesCyrillic) {
  PtyRun run = startInPty(80, 25, [](int out) {
    setenv("KAVEL_SCREEN_CP", "866", 1);
    std::string err;
    if (!terminalStart(&err)) {
      report(out, "start failed: " + err + "\n");
      return;
    }
    WriteText(1, 3, 7, 0, "\x8f\xe0\xa8\xa2\xa5\xe2 \x8d\xf0");
    WriteText(1, 4, 7, 0, "\xc9\xcd\xbb\xb3\x19\x1a");
    updateScreen();
    report(out, "drawn\n");
    for (int i = 0; i < 2; ++i) report(out, std::to_string(ReadKeyCode()) + "\n");
    terminalStop();
  });
  if (run.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.reported, "\n"); }));
  ASSERT_EQ(run.reported, "drawn\n");
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.output, "\xe2\x86\x92"); }));
  send(run, "\xd0\x96");  // Zhe
  send(run, "\xc3\xa9");  // e acute: not in CP866, no key
  send(run, "q");
  ASSERT_TRUE(waitUntil(run, [&] { return std::count(run.reported.begin(), run.reported.end(), '\n') == 3; }));
  finish(run);
  EXPECT_EQ(run.reported, "drawn\n134\n113\n");
  EXPECT_TRUE(contains(run.output, "Привет Н"));
  EXPECT_TRUE(contains(run.output, "Ё"));
  EXPECT_TRUE(contains(run.output, "╔═╗│↓→"));
}

TEST(TerminalBackend, AnUnknownScreenCodePageIsRefusedWithAMessage) {
  PtyRun run = startInPty(80, 25, [](int out) {
    setenv("KAVEL_SCREEN_CP", "850", 1);
    std::string err;
    report(out, terminalStart(&err) ? std::string("started\n") : err + "\n");
    terminalStop();
  });
  if (run.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.reported, "\n"); }));
  finish(run);
  EXPECT_EQ(run.reported, "KAVEL_SCREEN_CP must be 437 or 866, not \"850\"\n");
}

// Attribute bit 7 blinks where the terminal can blink (xterm can: SGR 5, alone or after a 0).
bool blinkOn(const std::string& out) { return contains(out, "\x1b[5m") || contains(out, "\x1b[0;5m"); }

TEST(TerminalBackend, AttributeBit7Blinks) {
  PtyRun run = startInPty(80, 25, [](int out) {
    if (!terminalStart()) return;
    WriteText(1, 2, 7, 0, "steady");
    updateScreen();
    report(out, "steady\n");
    ReadKeyCode();
    WriteText(1, 3, 14 + 128, 1, "blinking");
    updateScreen();
    report(out, "blinking\n");
    ReadKeyCode();
    terminalStop();
  });
  if (run.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.reported, "steady\n"); }));
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.output, "steady"); }));
  EXPECT_FALSE(blinkOn(run.output));
  size_t mark = run.output.size();
  send(run, "x");
  ASSERT_TRUE(waitUntil(run, [&] { return contains(run.output.substr(mark), "blinking"); }));
  send(run, "x");
  finish(run);
  EXPECT_TRUE(blinkOn(run.output.substr(mark))) << run.output.substr(mark);
}

}  // namespace
}  // namespace kavel
