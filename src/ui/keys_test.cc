#include "ui/keys.h"

#include <gtest/gtest.h>

#include "ui/cp437.h"
#include "ui/headless.h"
#include "ui/keymap.h"
#include "ui/screen.h"

namespace kavel {
namespace {

TEST(KeyCodes, ExtendedScanCodesFollowTheTwoRanges) {
  struct Case {
    uint8_t scan;
    int code;
  };
  const Case cases[] = {
      {59, 187},  {68, 196},  {71, 199},  {72, 200},  {73, 201},  {75, 203},  {77, 205},
      {79, 207},  {80, 208},  {81, 209},  {82, 210},  {83, 211},  {84, 212},  {94, 222},
      {104, 232}, {115, 243}, {116, 244}, {120, 248}, {127, 255}, {128, 134}, {129, 135},
      {133, 139}, {134, 140}, {140, 146}, {15, 143},  {16, 144},  {25, 153},  {30, 158},
      {38, 166},  {44, 172},  {45, 173},  {50, 178},
      // skipped: Ctrl-2 (scan 3), Alt-Backspace 14, Alt-Enter 28, keypad 5 (76), Ctrl-Up 141
      {3, -1},    {14, -1},   {26, -1},   {28, -1},   {39, -1},   {43, -1},   {51, -1},
      {58, -1},   {69, -1},   {74, -1},   {76, -1},   {78, -1},   {141, -1},  {160, -1},
      {0, -1},    {255, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(keyCodeOf(extendedKey(c.scan)), c.code) << int(c.scan);
  EXPECT_EQ(keyCodeOf(charKey(132)), 132);  // a typed character keeps its byte
  EXPECT_EQ(keyCodeOf(mouseKey(kMouseLeftButton)), 133);
}

TEST(KeyCodes, KeyEventOfGivesBackEveryCode) {
  for (int code = 0; code < 134; ++code)
    EXPECT_EQ(keyCodeOf(keyEventOf(static_cast<KeyCode>(code))), code) << code;
  for (int scan = 0; scan < 256; ++scan) {
    int code = keyCodeOf(extendedKey(static_cast<uint8_t>(scan)));
    if (code < 0) continue;
    EXPECT_EQ(keyCodeOf(keyEventOf(static_cast<KeyCode>(code))), code) << code;
  }
  EXPECT_EQ(altLetter('x'), 173);
  EXPECT_EQ(altLetter('X'), 173);
}

// What the terminal reports -> KeyCode (or skipped).
TEST(TerminalKeyMap, NamedKeys) {
  struct Case {
    const char* name;
    bool alt;
    int code;
  };
  const Case cases[] = {
      {"KEY_F(1)", false, kF1},       {"KEY_F(10)", false, kF10},    {"KEY_F(11)", false, kF11},
      {"KEY_F(12)", false, kF12},     {"KEY_F(13)", false, kShiftF1}, {"KEY_F(22)", false, kShiftF10},
      {"KEY_F(25)", false, kCtrlF1},  {"KEY_F(34)", false, kCtrlF10}, {"KEY_F(36)", false, kCtrlF12},
      {"KEY_F(49)", false, kAltF1},   {"KEY_F(58)", false, kAltF10}, {"KEY_F(60)", false, kAltF12},
      {"KEY_F(1)", true, kAltF1},     {"KEY_F(11)", true, kAltF11},
      {"KEY_LEFT", false, kLeft},     {"KEY_RIGHT", false, kRight},  {"KEY_UP", false, kUp},
      {"KEY_DOWN", false, kDown},     {"KEY_HOME", false, kHome},    {"KEY_END", false, kEnd},
      {"KEY_PPAGE", false, kPgUp},    {"KEY_NPAGE", false, kPgDn},   {"KEY_IC", false, kIns},
      {"KEY_DC", false, kDel},        {"KEY_FIND", false, kHome},    {"KEY_SELECT", false, kEnd},
      {"KEY_A1", false, kHome},       {"KEY_C3", false, kPgDn},      {"KEY_SLEFT", false, kLeft},
      {"KEY_BACKSPACE", false, kBackspace}, {"KEY_ENTER", false, kEnter}, {"KEY_BTAB", false, kShiftTab},
      {"kLFT5", false, kCtrlLeft},    {"kRIT5", false, kCtrlRight},  {"kHOM5", false, kCtrlHome},
      {"kEND5", false, kCtrlEnd},     {"kPRV5", false, kCtrlPgUp},   {"kNXT5", false, kCtrlPgDn},
      {"kLFT6", false, kCtrlLeft},    {"kLFT2", false, kLeft},       {"kUP", false, kUp},
      {"kUP5", false, -1},            {"kDN5", false, -1},           {"kLFT3", false, -1},
      {"KEY_LEFT", true, -1},         {"KEY_B2", false, -1},
  };
  for (const Case& c : cases) {
    KeyEvent e;
    ASSERT_TRUE(mapTerminalKeyName(c.name, c.alt, e)) << c.name;
    EXPECT_EQ(keyCodeOf(e), c.code) << c.name << (c.alt ? " after Esc" : "");
  }
  // The raw reader still sees keys without a KeyCode: Ctrl-Up and Alt-Left keep their scans.
  KeyEvent e;
  ASSERT_TRUE(mapTerminalKeyName("kUP5", false, e));
  EXPECT_EQ(e, extendedKey(kScanCtrlUp));
  ASSERT_TRUE(mapTerminalKeyName("kLFT3", false, e));
  EXPECT_EQ(e, extendedKey(kScanAltLeft));
  for (const char* unknown : {"KEY_MOUSE_X", "kxIN", "KEY_F(0)", "KEY_F(64)", "KEY_F(x)", "k", ""})
    EXPECT_FALSE(mapTerminalKeyName(unknown, false, e)) << unknown;
}

TEST(TerminalKeyMap, Characters) {
  struct Case {
    char32_t ch;
    bool alt;
    int code;  // -2: not an Alt key; -3: a character outside the screen's code page
  };
  const Case cases[] = {
      {'a', false, 'a'},   {'~', false, '~'},  {13, false, kEnter},   {27, false, kEsc},
      {9, false, kTab},    {1, false, 1},      {26, false, 26},       {10, false, 10},
      {127, false, kBackspace}, {8, false, kCtrlBackspace},
      {0, false, -1},      // Ctrl-2: scan 3, skipped
      {0x00E4, false, 0x84},  {0x00C7, false, 0x80}, {0x2591, false, 0xB0}, {0x00A0, false, 0xFF},
      {0x20AC, false, -3}, {0x0085, false, -3}, {0x4E2D, false, -3}, {0x1F600, false, -3},
      {0x0301, false, -3}, {0xD800, false, -2},
      {'x', true, 173},    {'X', true, 173},  {'a', true, 158},      {'m', true, 178},
      {'1', true, kAlt1},  {'8', true, kAlt8}, {'9', true, kAlt9},   {'0', true, kAlt0},
      {'-', true, kAltMinus}, {'=', true, kAltEquals}, {127, true, -1},
      {'.', true, -2},     {27, true, -2},     {13, true, -2},
  };
  for (const Case& c : cases) {
    KeyEvent e;
    bool ok = mapTerminalChar(c.ch, c.alt, e);
    if (c.code == -2) {
      EXPECT_FALSE(ok) << uint32_t(c.ch);
      continue;
    }
    ASSERT_TRUE(ok) << uint32_t(c.ch);
    if (c.code == -3) {
      // Kept with its code point; KeyCode readers (menus) pass over it.
      EXPECT_EQ(e.kind, KeyEvent::kChar) << uint32_t(c.ch);
      EXPECT_EQ(codePointOf(e), c.ch) << uint32_t(c.ch);
      EXPECT_EQ(keyCodeOf(e), -1) << uint32_t(c.ch);
      continue;
    }
    EXPECT_EQ(keyCodeOf(e), c.code) << uint32_t(c.ch) << (c.alt ? " after Esc" : "");
    if (!c.alt && c.ch >= 128) {
      EXPECT_EQ(codePointOf(e), c.ch) << uint32_t(c.ch);
    }
  }
}

TEST(Cp437, EveryByteShowsAsAPrintableGlyphAndHighBytesRoundTrip) {
  for (int b = 0; b < 256; ++b) {
    char32_t u = cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_GE(u, 0x20u) << b;                        // never a C0 control
    EXPECT_FALSE(u >= 0x7F && u < 0xA0) << b;        // never DEL or a C1 control
    if (b >= 128) {
      EXPECT_EQ(unicodeToCp437(u), b) << b;
    }
  }
  EXPECT_EQ(cp437ToUnicode(0xB3), 0x2502u);
  EXPECT_EQ(cp437ToUnicode(0xC4), 0x2500u);
  EXPECT_EQ(cp437ToUnicode(0x19), 0x2193u);
  EXPECT_EQ(cp437ToUnicode(0x1B), 0x2190u);
}

class KeyReading : public ::testing::Test {
 protected:
  void SetUp() override { headlessStart(); }
};

TEST_F(KeyReading, ReadKeyCodeSkipsKeysWithoutACode) {
  scriptEvents({extendedKey(kScanCtrl2), extendedKey(kScanCtrlUp), extendedKey(kScanF1)});
  EXPECT_EQ(ReadKeyCode(), kF1);
  EXPECT_EQ(scriptRemaining(), 0u);
}

TEST_F(KeyReading, RawReaderGivesZeroThenScanAndDropsMouse) {
  scriptEvents({charKey('a'), mouseKey(kMouseUp), extendedKey(kScanCtrlUp), charKey(0x84)});
  EXPECT_EQ(readRawKey(), 'a');
  EXPECT_EQ(readRawKey(), 0);
  EXPECT_TRUE(keyPressed());  // the scan code is waiting
  EXPECT_EQ(readRawKey(), kScanCtrlUp);
  // A character above ASCII comes as its UTF-8 bytes, the screen's byte 0x84 as "ä".
  EXPECT_EQ(readRawKey(), 0xC3);
  EXPECT_TRUE(rawCharContinues());
  EXPECT_EQ(readRawKey(), 0xA4);
  EXPECT_FALSE(keyPressed());
  EXPECT_FALSE(rawCharContinues());
}

TEST_F(KeyReading, CharactersOutsideTheScreenPageReachTheRawReaderButNoKeyCodeReader) {
  scriptEvents({unicodeKey(0x20AC), unicodeKey(0x1F600), charKey('q')});
  EXPECT_TRUE(rawKeyWaiting());
  std::string bytes;
  for (int i = 0; i < 7; ++i) bytes.push_back(static_cast<char>(readRawKey()));
  EXPECT_EQ(bytes, "\u20AC\U0001F600");
  scriptEvents({unicodeKey(0x0416)});
  EXPECT_EQ(ReadKeyCode(), 'q');  // the Cyrillic letter has no KeyCode on a CP437 screen
  EXPECT_TRUE(rawKeyWaiting());
  EXPECT_FALSE(keyPressed());
}

TEST_F(KeyReading, KeyPressedCountsOnlyKeysWithACode) {
  scriptEvents({extendedKey(kScanCtrlUp)});
  EXPECT_FALSE(keyPressed());
  scriptKeys({kEsc});
  EXPECT_TRUE(keyPressed());
  EXPECT_EQ(ReadKeyCode(), kEsc);
}

TEST_F(KeyReading, AScriptThatRunsOutThrowsInsteadOfHanging) {
  scriptKeys({kEnter});
  EXPECT_TRUE(keyPressed());
  EXPECT_EQ(ReadKeyCode(), kEnter);
  EXPECT_FALSE(keyPressed());
  EXPECT_THROW(ReadKeyCode(), ScriptExhausted);
  EXPECT_THROW(readRawKey(), ScriptExhausted);
}

TEST_F(KeyReading, ScriptNotation) {
  std::vector<KeyEvent> got = parseKeyScript("ab<Enter><F1><Shift-F1><Alt-X><#248><c:132><s:3><<<Ctrl-Left><Esc>");
  std::vector<KeyEvent> want = {charKey('a'),         charKey('b'),          charKey(13),
                                extendedKey(59),      extendedKey(84),       extendedKey(45),
                                extendedKey(120),     charKey(132),          extendedKey(3),
                                charKey('<'),         extendedKey(115),      charKey(27)};
  EXPECT_EQ(got, want);
  EXPECT_EQ(keyCodeOf(parseKeyScript("<Alt-0>")[0]), kAlt0);
  EXPECT_EQ(keyCodeOf(parseKeyScript("<F12>")[0]), kF12);
  EXPECT_EQ(keyCodeOf(parseKeyScript("<ctrl-f10>")[0]), kCtrlF10);
  EXPECT_EQ(keyCodeOf(parseKeyScript("<MouseLeftButton>")[0]), kMouseLeftButton);
  EXPECT_THROW(parseKeyScript("<NoSuchKey>"), std::invalid_argument);
  EXPECT_THROW(parseKeyScript("<F1"), std::invalid_argument);
}

TEST_F(KeyReading, PauseWaitsInTheScriptClock) {
  Pause(500);
  Pause(0);
  EXPECT_EQ(headlessPausedMs(), 500);
}

}  // namespace
}  // namespace kavel
