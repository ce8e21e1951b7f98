#include "translate/utf8.h"

#include <gtest/gtest.h>

namespace kavel {
namespace {

constexpr char32_t R = kReplacementChar;

struct DecodeCase {
  std::string_view what;
  std::string bytes;
  std::u32string expected;
  bool valid;
};

const std::vector<DecodeCase>& decodeCases() {
  static const std::vector<DecodeCase> cases = {
      {"ASCII", "Hi\r", U"Hi\r", true},
      {"two, three and four bytes", "Grüße 日 😀", U"Grüße 日 😀", true},
      {"U+FFFD itself", "\xEF\xBF\xBD", {R}, true},
      {"highest code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}, true},
      {"over-long NUL", "\xC0\x80" "a", {R, R, U'a'}, false},
      {"over-long slash, three bytes", "\xE0\x80\xAF", {R, R, R}, false},
      {"over-long, four bytes", "\xF0\x80\x80\xAF", {R, R, R, R}, false},
      {"surrogate", "\xED\xA0\x80" "b", {R, R, R, U'b'}, false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}, false},
      {"no lead F5..FF", "\xF5\xFF" "A", {R, R, U'A'}, false},
      {"stray continuation", "\x80" "abc", {R, U'a', U'b', U'c'}, false},
      {"cut at the end", "ok\xE2\x82", {U'o', U'k', R, R}, false},
      {"cut at the end of a line", "\xE2\x82\rB", {R, R, U'\r', U'B'}, false},
      {"cut by a valid character", "\xE2\x82" "€", {R, R, U'€'}, false},
      {"NUL inside a character", std::string("\xE2\0\x82", 3), {R, 0, R}, false},
      {"four-byte cut after three", "\xF0\x9F\x98" "x", {R, R, R, U'x'}, false},
  };
  return cases;
}

TEST(Utf8, BadSequencesGiveOneReplacementPerByteAndKeepWhatFollows) {
  for (const DecodeCase& c : decodeCases()) {
    SCOPED_TRACE(std::string(c.what));
    EXPECT_EQ(decodeUtf8(c.bytes), c.expected);
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    std::u32string stepped;
    for (size_t at = 0; at < c.bytes.size();) stepped.push_back(decodeUtf8At(c.bytes, at));
    EXPECT_EQ(stepped, c.expected);
  }
}

TEST(Utf8, ReadingInPiecesGivesWhatReadingWholeGives) {
  for (const DecodeCase& c : decodeCases()) {
    SCOPED_TRACE(std::string(c.what));
    // Every split into two reads, and one byte per read.
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      Utf8Decoder d;
      std::u32string out;
      d.feed(std::string_view(c.bytes).substr(0, cut), out);
      d.feed(std::string_view(c.bytes).substr(cut), out);
      d.finish(out);
      EXPECT_EQ(out, c.expected) << "cut at " << cut;
      EXPECT_FALSE(d.pending());
    }
    Utf8Decoder d;
    std::u32string out;
    for (char b : c.bytes) d.feed(std::string_view(&b, 1), out);
    d.finish(out);
    EXPECT_EQ(out, c.expected);
  }
}

// A byte at a time: the text is well-formed exactly when no byte is bad and nothing is left
// open at its end, and then the characters are the decoder's.
TEST(Utf8, SteppingByteByByteAgreesWithTheDecoder) {
  for (const DecodeCase& c : decodeCases()) {
    Utf8Decoder d;
    std::u32string got;
    bool bad = false;
    for (char b : c.bytes) {
      char32_t cp = 0;
      const Utf8Decoder::Step step = d.step(static_cast<uint8_t>(b), cp);
      if (step == Utf8Decoder::kBad) bad = true;
      if (step == Utf8Decoder::kChar) got += cp;
    }
    EXPECT_EQ(!bad && !d.pending(), c.valid) << c.what;
    EXPECT_EQ(!bad && !d.pending(), isValidUtf8(c.bytes)) << c.what;
    if (c.valid) {
      EXPECT_EQ(got, c.expected) << c.what;
    }
  }
}

TEST(Utf8, OnlyWellFormedTextWithAMultibyteCharacterLooksLikeUtf8) {
  struct Case {
    std::string bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"", false},
      {"Plain ASCII only\r", false},
      {"Grüße\r", true},
      {"Gr\xFC\xDF" "e\r", false},  // LATIN-1
      {"\x8F\xE0\xA8\xA2\xA5\xE2", false},  // CP866
      {"\xCF\xF0\xE8\xE2\xE5\xF2", false},  // CP1251
      {"Привет\r\x80", false},  // one bad byte at the end
  };
  for (const Case& c : cases) EXPECT_EQ(looksLikeUtf8(c.bytes), c.utf8) << c.bytes;
}

TEST(Utf8, EveryCodePointRoundTripsAndNonCharactersBecomeReplacements) {
  std::string bytes;
  for (char32_t cp = 0; cp <= kLastCodePoint; ++cp) {
    if (!isScalarValue(cp)) continue;
    bytes.clear();
    appendUtf8(cp, bytes);
    size_t at = 0;
    ASSERT_EQ(decodeUtf8At(bytes, at), cp);
    ASSERT_EQ(at, bytes.size());
  }
  EXPECT_EQ(encodeUtf8(std::u32string{0xD800, 0x110000}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kavel
