#include "platform/text.h"

#include <gtest/gtest.h>

namespace kavel {
namespace {

TEST(TextTest, ParseInt16Rule) {
  struct Case {
    const char* text;
    int16_t want;
  } cases[] = {
      {"0", 0},         {"42", 42},         {"  42  ", 42},     {"+7", 7},
      {"-7", -7},       {"32767", 32767},   {"-32768", -32768}, {"32768", 0},
      {"-32769", 0},    {"99999", 0},       {"", 0},            {"   ", 0},
      {"-", 0},         {"+", 0},           {"12x", 0},         {"x12", 0},
      {"1 2", 0},       {"--1", 0},         {"0x10", 0},        {"007", 7},
      {"99999999999999999999999", 0},       {"\t5", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(parseInt16(c.text), c.want) << "[" << c.text << "]";
  EXPECT_EQ(parseInt16(std::string_view("5\0", 2)), 0);
}

TEST(TextTest, OtherNumbers) {
  EXPECT_EQ(textToNumber("2147483647"), 2147483647);
  EXPECT_EQ(textToNumber("2147483648"), 0);
  EXPECT_EQ(textToNumber(" -40000 "), -40000);
  EXPECT_EQ(textToNumber("4a"), 0);
  EXPECT_EQ(numberToText(-12), "-12");
  EXPECT_EQ(numberToText(65535), "65535");
  uint32_t v = 9;
  EXPECT_TRUE(parseUnsigned("65535", 65535, v));
  EXPECT_EQ(v, 65535u);
  v = 9;
  EXPECT_FALSE(parseUnsigned("65536", 65535, v));
  EXPECT_FALSE(parseUnsigned("", 65535, v));
  EXPECT_FALSE(parseUnsigned("+1", 65535, v));
  EXPECT_FALSE(parseUnsigned("12345678901234567890", 65535, v));
  EXPECT_EQ(v, 9u);
  EXPECT_EQ(hex8(0), "00000000");
  EXPECT_EQ(hex8(0x1234ABCD), "1234abcd");
  EXPECT_EQ(hex8(0xFFFFFFFF), "ffffffff");
}

TEST(TextTest, CutAndCase) {
  std::string d = "old";
  assignCut(d, "abcdef", 4);
  EXPECT_EQ(d, "abcd");
  assignCut(d, "ab", 4);
  EXPECT_EQ(d, "ab");
  assignCut(d, "abc", 0);
  EXPECT_EQ(d, "");
  EXPECT_EQ(upperCase("abz AZ \x82\xe9"), "ABZ AZ \x82\xe9");  // high-bit bytes untouched
  EXPECT_EQ(lowerCase("ABZ az \x90"), "abz az \x90");
  EXPECT_EQ(capitalizeWords("jOHN   smith"), "John   Smith");
  EXPECT_EQ(capitalizeWords(" the_sysop o'brien 2nd"), " The_sysop O'brien 2nd");
  EXPECT_EQ(capitalizeWords(""), "");
}

TEST(TextTest, TrimAndPad) {
  EXPECT_EQ(trimChar("  a b  "), "a b");
  EXPECT_EQ(trimChar("((2:280/1))", '('), "2:280/1))");
  EXPECT_EQ(trimLeftChar("xxaxx", 'x'), "axx");
  EXPECT_EQ(trimRightChar("xxaxx", 'x'), "xxa");
  EXPECT_EQ(trimBlanks("     "), "");
  EXPECT_EQ(padRight("ab", 5), "ab   ");
  EXPECT_EQ(padLeft("ab", 5, '0'), "000ab");
  EXPECT_EQ(padCentre("ab", 5), " ab  ");
  EXPECT_EQ(padRight("abcdef", 3), "abc");
  EXPECT_EQ(padLeft("abcdef", 3), "abc");
  EXPECT_EQ(repeatChar('-', 3), "---");
}

TEST(TextTest, WordsAndPositions) {
  std::string_view s = "  one two   three ";
  EXPECT_EQ(wordCount(s), 3u);
  EXPECT_EQ(wordAt(s, 1), "one");
  EXPECT_EQ(wordAt(s, 3), "three");
  EXPECT_EQ(wordAt(s, 4), "");
  EXPECT_EQ(wordAt(s, 0), "");
  EXPECT_EQ(wordPosition(s, 2), 7u);
  EXPECT_EQ(wordCount(""), 0u);
  EXPECT_EQ(wordCount("   "), 0u);
  EXPECT_EQ(lastPosOf("a b c", ' '), 4u);
  EXPECT_EQ(firstPosOf("a b c", ' '), 2u);
  EXPECT_EQ(lastPosOf("abc", ' '), 0u);
}

}  // namespace
}  // namespace kavel
