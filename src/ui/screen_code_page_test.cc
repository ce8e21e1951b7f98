// The screen code page: what each byte of screen memory shows in CP437 and CP866, and which
// byte a typed character becomes.
#include <gtest/gtest.h>

#include "ui/cp437.h"
#include "ui/keymap.h"
#include "ui/screen.h"

namespace kavel {
namespace {

class ScreenCodePage : public ::testing::Test {
 protected:
  void TearDown() override { setScreenCodePage(kScreenCp437); }
};

TEST_F(ScreenCodePage, EveryByteShowsAsAGlyphAndHighBytesRoundTripInBoth) {
  for (int cp : {kScreenCp437, kScreenCp866}) {
    ASSERT_TRUE(setScreenCodePage(cp));
    for (int b = 0; b < 256; ++b) {
      char32_t u = screenToUnicode(static_cast<uint8_t>(b));
      EXPECT_GE(u, 0x20u) << cp << " " << b;                  // never a C0 control
      EXPECT_FALSE(u >= 0x7F && u < 0xA0) << cp << " " << b;  // never DEL or a C1 control
      if (b >= 128) {
        EXPECT_EQ(unicodeToScreen(u), b) << cp << " " << b;
      }
    }
  }
}

// Windows, frames, shades, the wrap arrow, the flag arrow and the bar separator are drawn with
// these bytes: they must look the same whichever code page the screen shows.
TEST_F(ScreenCodePage, FramesArrowsAndMarkersAreTheSameInBoth) {
  for (int b = 0; b < 128; ++b) {
    EXPECT_EQ(cp866ToUnicode(static_cast<uint8_t>(b)), cp437ToUnicode(static_cast<uint8_t>(b))) << b;
  }
  for (int b = 0xB0; b <= 0xDF; ++b) {
    EXPECT_EQ(cp866ToUnicode(static_cast<uint8_t>(b)), cp437ToUnicode(static_cast<uint8_t>(b))) << b;
  }
  for (int b : {0xF8, 0xF9, 0xFA, 0xFB, 0xFE, 0xFF}) {
    EXPECT_EQ(cp866ToUnicode(static_cast<uint8_t>(b)), cp437ToUnicode(static_cast<uint8_t>(b))) << b;
  }
  EXPECT_EQ(cp866ToUnicode(0xC9), 0x2554u);  // double frame corner
  EXPECT_EQ(cp866ToUnicode(0x19), 0x2193u);  // wrap arrow
  EXPECT_EQ(cp866ToUnicode(0x1A), 0x2192u);  // flag arrow
}

TEST_F(ScreenCodePage, Cp866Letters) {
  struct Case {
    uint8_t byte;
    char32_t u;
  } cases[] = {{0x80, 0x0410}, {0x86, 0x0416}, {0x8D, 0x041D}, {0x9F, 0x042F}, {0xA0, 0x0430},
               {0xAF, 0x043F}, {0xE0, 0x0440}, {0xEF, 0x044F}, {0xF0, 0x0401}, {0xF1, 0x0451},
               {0xF6, 0x040E}, {0xFC, 0x2116}, {0xFD, 0x00A4}};
  for (const Case& c : cases) EXPECT_EQ(cp866ToUnicode(c.byte), c.u) << int(c.byte);
}

TEST_F(ScreenCodePage, TypedCharactersArriveAsBytesOfTheScreensCodePageOrAsCodePoints) {
  struct Case {
    char32_t typed;
    int cp437;  // -1: no byte in the page (the key gives the code point alone)
    int cp866;
  } cases[] = {
      {'a', 'a', 'a'},          {0x0416, -1, 0x86},   // Zhe
      {0x044F, -1, 0xEF},       {0x0401, -1, 0xF0},   // ya, IO
      {0x00E9, 0x82, -1},       {0x00E4, 0x84, -1},   // e acute, a umlaut
      {0x2500, 0xC4, 0xC4},     {0x2591, 0xB0, 0xB0}, // frames and shades in both
      {0x00B0, 0xF8, 0xF8},     {0x2116, -1, 0xFC},   // degree, numero
      {0x00A0, 0xFF, 0xFF},     {0x20AC, -1, -1},     // euro: in neither
  };
  for (const Case& c : cases) {
    for (int cp : {kScreenCp437, kScreenCp866}) {
      ASSERT_TRUE(setScreenCodePage(cp));
      int want = cp == kScreenCp437 ? c.cp437 : c.cp866;
      KeyEvent e;
      bool ok = mapTerminalChar(c.typed, false, e);
      ASSERT_TRUE(ok) << cp << " U+" << std::hex << uint32_t(c.typed);
      EXPECT_EQ(keyCodeOf(e), want) << cp << " U+" << std::hex << uint32_t(c.typed);
      EXPECT_EQ(codePointOf(e), c.typed) << cp << " U+" << std::hex << uint32_t(c.typed);
    }
  }
}

TEST_F(ScreenCodePage, SettingAndParsing) {
  struct Case {
    const char* text;
    int cp;  // 0: refused
  } cases[] = {{"", 437}, {"437", 437}, {"866", 866}, {" 866 ", 866}, {"850", 0},
               {"866x", 0}, {"cp866", 0}, {"0866", 0}, {"-437", 0}};
  for (const Case& c : cases) {
    int cp = -1;
    EXPECT_EQ(parseScreenCodePage(c.text, cp), c.cp != 0) << c.text;
    if (c.cp != 0) {
      EXPECT_EQ(cp, c.cp) << c.text;
    }
  }
  ASSERT_TRUE(setScreenCodePage(kScreenCp866));
  EXPECT_FALSE(setScreenCodePage(850));
  EXPECT_EQ(screenCodePage(), kScreenCp866);
}

TEST(ScreenAttributes, BlinkIsBit7) {
  EXPECT_FALSE(attrBlink(makeAttr(15, 7)));
  EXPECT_TRUE(attrBlink(makeAttr(14 + 128, 1)));  // Turbo Pascal's Blink
  EXPECT_TRUE(attrBlink(makeAttr(14, 9)));        // a bright background is the blink bit
  EXPECT_EQ(makeAttr(14 + 128, 1), 0x9E);
  EXPECT_EQ(attrForeground(makeAttr(14 + 128, 1)), 14);
  EXPECT_EQ(attrBackground(makeAttr(14, 9)), 1);
  EXPECT_EQ(makeAttr(14 + 16, 1), makeAttr(14, 1));  // other foreground bits are dropped
}

}  // namespace
}  // namespace kavel
