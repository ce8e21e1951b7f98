/*
 * Checks the character set conversions in two ways: against the answers the platform's iconv gives
 * while the tests run, and against results written out by hand. For the first, single bytes and
 * sample texts go through both converters, and the results, the round trips and the place of the
 * first failure must agree. The expectations written by hand cover UTF-8 output, cutting a field
 * to size, finding a set by name, and replacing characters that a set lacks.
 */
#include "translate/charsets.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>

#include "translate/charset_names.h"
#include "translate/utf8.h"

namespace kavel {
namespace {

// iconv's answer, asked at test time: the converted bytes, or the byte offset in the input
// where it found a character it could not convert.
struct IconvAnswer {
  // Empty when iconv failed, and also when it reported a conversion that cannot be reversed.
  std::optional<std::string> bytes;
  // Set only when bytes is empty; after a full conversion it stays 0 and says nothing.
  size_t stoppedAt = 0;
};

IconvAnswer askIconv(std::string_view from, std::string_view to, std::string_view in) {
  iconv_t cd = iconv_open(std::string(to).c_str(), std::string(from).c_str());
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " -> " << to;
  // One input byte becomes at most four bytes of UTF-8, so a full buffer is never mistaken for a
  // character that cannot be converted.
  std::string input(in), output(in.size() * 4 + 16, '\0');
  char* inPtr = input.data();
  char* outPtr = output.data();
  size_t inLeft = input.size(), outLeft = output.size();
  size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  IconvAnswer a;
  // A positive result counts characters converted in a way that cannot be reversed, so only 0 with
  // no input left is an exact answer. On a bad character iconv leaves inPtr at its start, which
  // gives the offset.
  if (r == static_cast<size_t>(-1) || r != 0 || inLeft != 0) {
    a.stoppedAt = static_cast<size_t>(inPtr - input.data());
    return a;
  }
  output.resize(output.size() - outLeft);
  a.bytes = output;
  return a;
}

TEST(Charsets, EveryByteOfEverySetDecodesAsIconvSaysAndEncodesBack) {
  for (Charset cs : singleByteCharsets()) {
    const std::string_view iconvName = kCharsetNames[cs.id].iconvName;
    for (int b = 0; b < 256; ++b) {
      SCOPED_TRACE(std::string(charsetName(cs)) + " byte " + std::to_string(b));
      const std::string byte(1, static_cast<char>(b));
      const IconvAnswer a = askIconv(iconvName, "UTF-8", byte);
      const std::u32string decoded = decodeText(byte, cs);
      ASSERT_EQ(decoded.size(), 1u);
      // iconv refuses a byte the set leaves undefined. U+FFFD no longer tells which byte it came
      // from, so encoding back is not tried.
      if (!a.bytes) {
        EXPECT_EQ(decoded[0], kReplacementChar);
        continue;
      }
      EXPECT_EQ(encodeUtf8(decoded), *a.bytes);
      std::optional<uint8_t> back = encodeChar(decoded[0], cs);
      // Byte 0 is a valid answer, so whether there is a byte is checked apart from its value.
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(*back, b);
    }
  }
}

TEST(Charsets, SampleTextsEncodeAndDecodeAsIconvSays) {
  // Each sample meets every set, so the same text can take either branch below: the Russian one
  // fits CP866 whole but fails in LATIN-1 at its first letter.
  const std::string_view samples[] = {
      "Hello, world: 1+1=2 \x01MSGID (plain ASCII)",
      "Привет, мир! Съешь же ещё этих мягких булок.",
      "Ґанок, їжак, Єва, і так далі",
      "Grüße aus Köln, café crème, naïve, Straße",
      "Zażółć gęślą jaźń, Příliš žluťoučký kůň",
      "Çok güzel, ığdır, şişe",
      "Blåbærsyltetøy, ÆØÅ æøå",
      "£10, ¥20, €30, « guillemets », “quotes” — dash…",
      "╔══╗ ║░▒▓║ ╚══╝ ┌─┐ └─┘ ▀▄█",
      "Ωμέγα σας, π ≈ 3.14, µ, ±, ÷",
      "日本語のテキスト",
  };
  for (Charset cs : singleByteCharsets()) {
    const std::string_view iconvName = kCharsetNames[cs.id].iconvName;
    for (std::string_view sample : samples) {
      SCOPED_TRACE(std::string(charsetName(cs)) + ": " + std::string(sample));
      const std::u32string text = decodeUtf8(sample);
      const IconvAnswer a = askIconv("UTF-8", iconvName, sample);
      const Encoded mine = encodeText(text, cs);
      if (a.bytes) {
        EXPECT_TRUE(mine.ok());
        EXPECT_EQ(mine.bytes, *a.bytes);
        EXPECT_EQ(decodeText(*a.bytes, cs), text);
        const IconvAnswer back = askIconv(iconvName, "UTF-8", mine.bytes);
        ASSERT_TRUE(back.bytes.has_value());
        EXPECT_EQ(*back.bytes, sample);
      } else {
        // The first character iconv stopped at is the first one named.
        ASSERT_FALSE(mine.ok());
        // iconv counts bytes of UTF-8 and encodeText counts code points, so the text before the
        // stop is decoded to count its characters. In the price sample under LATIN-1, the € is at
        // byte 12 but index 10, as £ and ¥ take two bytes each.
        const size_t index = decodeUtf8(sample.substr(0, a.stoppedAt)).size();
        EXPECT_EQ(mine.firstFailure, index);
        EXPECT_EQ(mine.firstFailureChar, text[index]);
        EXPECT_EQ(mine.bytes.size(), text.size());  // one byte each, '?' for the failures
      }
    }
  }
}

TEST(Charsets, UnicodeTextEncodesIntoUtf8WholeAndOnlyNonCharactersFail) {
  const std::u32string text = U"Привет 日本 😀 ✓";
  Encoded e = encodeText(text, Charset::utf8());
  EXPECT_TRUE(e.ok());
  EXPECT_EQ(e.bytes, "Привет 日本 😀 ✓");
  // A lone surrogate is not a scalar value, so UTF-8 cannot hold it. The cast is needed because a
  // character literal may not name one.
  const std::u32string bad = {U'a', static_cast<char32_t>(0xD800), U'b'};
  e = encodeText(bad, Charset::utf8());
  EXPECT_EQ(e.failures, 1u);
  EXPECT_EQ(e.firstFailure, 1u);
  EXPECT_EQ(e.bytes, "a?b");
}

TEST(Charsets, FieldsAreCutToTheirBytesInWholeCharacters) {
  struct Case {
    std::u32string_view text;
    std::string_view set;
    size_t maxBytes;
    size_t kept;
  };
  // A Cyrillic letter takes one byte in CP866 and two in UTF-8. With 5 bytes a third letter would
  // need 6, so two stay; 9 bytes hold four letters and the space. The emoji takes four bytes, so
  // after "a" it needs a limit of 5.
  const Case cases[] = {
      {U"Иван Петров", "CP866", 4, 4},   {U"Иван Петров", "UTF-8", 4, 2},
      {U"Иван Петров", "UTF-8", 5, 2},   {U"Иван Петров", "UTF-8", 9, 5},
      {U"a😀b", "UTF-8", 4, 1},          {U"a😀b", "UTF-8", 5, 2},
      {U"short", "UTF-8", 36, 5},        {U"short", "LATIN-1", 36, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(encodeUtf8(c.text) + " in " + std::string(c.set) + " " +
                 std::to_string(c.maxBytes));
    const Charset cs = *charsetByName(c.set);
    const size_t kept = cutToBytes(c.text, cs, c.maxBytes);
    EXPECT_EQ(kept, c.kept);
    // The count is also checked against the encoder itself: what was kept must really fit the
    // field.
    EXPECT_LE(encodeText(c.text.substr(0, kept), cs).bytes.size(), c.maxBytes);
  }
}

TEST(Charsets, NamesAliasesAndIconvNamesFindTheirSet) {
  struct Case {
    std::string_view name;
    std::optional<std::string_view> set;
  };
  // Blanks around a name are dropped, but the rest must match whole: "CP86" does not find CP866,
  // and "LATIN-1 2" does not find LATIN-1.
  const Case cases[] = {
      {"CP866", "CP866"},     {"cp866", "CP866"},     {" IBMPC ", "CP437"},
      {"PC-8", "CP437"},      {"LATIN-1", "LATIN-1"}, {"ISO-8859-1", "LATIN-1"},
      {"Latin-5", "LATIN-5"}, {"iso-8859-15", "LATIN-9"}, {"MACINTOSH", "MAC"},
      {"KOI8-U", "KOI8-U"},   {"UTF-8", "UTF-8"},     {"utf8", "UTF-8"},
      {"", std::nullopt},     {"CP86", std::nullopt}, {"UTF-16", std::nullopt},
      {"LATIN-1 2", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    std::optional<Charset> cs = charsetByName(c.name);
    ASSERT_EQ(cs.has_value(), c.set.has_value());
    if (cs) {
      EXPECT_EQ(charsetName(*cs), *c.set);
    }
  }
  // The lookup takes the first entry whose name or iconv name matches, so this fails if an earlier
  // entry's iconv name hides a later entry's own name.
  for (const CharsetName& n : kCharsetNames) EXPECT_EQ(charsetName(*charsetByName(n.name)), n.name);
  // The numbers differ between the two namings: LATIN-5 is ISO-8859-9, not ISO-8859-5.
  EXPECT_EQ(kCharsetNames[charsetByName("LATIN-5")->id].iconvName, "ISO-8859-9");
}

TEST(Charsets, NearestCharactersReplaceWhatTheSetCannotHoldAndSayWhat) {
  struct Change {
    // Counted in code points of the input, so it does not move when an earlier replacement is
    // longer than one byte.
    size_t index;
    char32_t from;
    // Empty for a zero-width character that is dropped.
    std::string to;
  };
  struct Case {
    std::u32string_view text;
    std::string_view set;
    std::string bytes;
    std::vector<Change> changes;
    size_t unresolved;
  };
  // Some byte strings are split in two because a hex escape takes in every hex digit after it:
  // "\xF3" followed directly by "dz" would read the d as part of the number. Nothing is composed:
  // e with U+0301 loses its mark in LATIN-1 even though that set holds é.
  const std::vector<Case> cases = {
      {U"don’t", "LATIN-1", "don't", {{3, U'’', "'"}}, 0},
      {U"a—b“c”d€e…", "CP437", "a-b\"c\"dEURe...",
       {{1, U'—', "-"}, {3, U'“', "\""}, {5, U'”', "\""}, {7, U'€', "EUR"}, {9, U'…', "..."}}, 0},
      // What the set holds stays as it is: € in CP1252, « » in CP437.
      {U"5€", "CP1252", "5\x80", {}, 0},
      {U"«x»", "CP437", "\xAEx\xAF", {}, 0},
      {U"«x»", "KOI8-R", "\"x\"", {{0, U'«', "\""}, {2, U'»', "\""}}, 0},
      // Letters lose their accents only when the set has nothing closer.
      {U"Łódź", "LATIN-1", "L\xF3" "dz", {{0, U'Ł', "L"}, {3, U'ź', "z"}}, 0},
      {U"Straße", "CP866", "Strasse", {{4, U'ß', "ss"}}, 0},
      {U"Жук", "LATIN-1", "???", {{0, U'Ж', "?"}, {1, U'у', "?"}, {2, U'к', "?"}}, 3},
      {U"a😀", "CP866", "a?", {{1, U'😀', "?"}}, 1},
      // A mark the set lacks goes and its letter stays, as with a letter made in one piece;
      // an emoji's variation selector and joiner go the same way.
      {U"Ke\u0301se", "CP866", "Kese", {{2, U'\u0301', ""}}, 0},
      {U"e\u0301\u00E9", "LATIN-1", "e\xE9", {{1, U'\u0301', ""}}, 0},
      {U"\u2764\uFE0F", "CP437", "?", {{0, U'\u2764', "?"}, {1, U'\uFE0F', ""}}, 1},
      {U"Жук", "UTF-8", "Жук", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(encodeUtf8(c.text) + " in " + std::string(c.set));
    NearestEncoded n = encodeNearest(c.text, *charsetByName(c.set));
    EXPECT_EQ(n.bytes, c.bytes);
    // Only a "?" counts as unresolved. The heart with its variation selector gives two
    // replacements but a count of 1.
    EXPECT_EQ(n.unresolved, c.unresolved);
    // Stops here on a mismatch, since the loop below indexes both lists by the expected size.
    ASSERT_EQ(n.replaced.size(), c.changes.size());
    for (size_t i = 0; i < c.changes.size(); ++i) {
      EXPECT_EQ(n.replaced[i].index, c.changes[i].index);
      EXPECT_EQ(n.replaced[i].from, c.changes[i].from);
      EXPECT_EQ(n.replaced[i].to, c.changes[i].to);
    }
  }
}

}  // namespace
}  // namespace kavel
