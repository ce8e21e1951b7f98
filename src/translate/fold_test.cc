/*
 * Checks case folding on chosen letters and over the whole code point range, then the search built
 * on it. The search is tested with texts encoded in several sets, where the expected offset is
 * worked out by encoding what comes before the match. FoldedFinder is also compared with a plain
 * search over many pairs of text and needle.
 */
#include "translate/fold.h"

#include <gtest/gtest.h>

#include "translate/utf8.h"

namespace kavel {
namespace {

TEST(Fold, LettersOfLatinCyrillicAndGreekFoldToOneCase) {
  struct Case {
    char32_t upper;
    char32_t folded;
  };
  // Both forms of sigma fold to σ, so a word typed with a final ς is found in capitals. Letters
  // already folded and characters without case stay as they are.
  const Case cases[] = {{U'A', U'a'}, {U'z', U'z'}, {U'1', U'1'}, {U'É', U'é'}, {U'Ø', U'ø'},
                        {U'Ł', U'ł'}, {U'Ž', U'ž'}, {U'İ', U'i'}, {U'Ж', U'ж'}, {U'Ё', U'ё'},
                        {U'Ї', U'ї'}, {U'Ґ', U'ґ'}, {U'Σ', U'σ'}, {U'ς', U'σ'}, {U'Ω', U'ω'},
                        {U'Ά', U'ά'}, {U'é', U'é'}, {U'中', U'中'}};
  for (const Case& c : cases) EXPECT_EQ(foldCase(c.upper), c.folded) << std::hex << static_cast<uint32_t>(c.upper);
  // A needle is folded before the search and the text during it, so a result that folded further
  // could make equal letters differ. ASSERT stops at the first bad code point.
  for (char32_t cp = 0; cp <= kLastCodePoint; ++cp)
    ASSERT_EQ(foldCase(foldCase(cp)), foldCase(cp)) << std::hex << static_cast<uint32_t>(cp);
}

TEST(Fold, ATypedNeedleIsFoundInEachMessagesOwnSet) {
  struct Case {
    std::u32string_view text;
    std::u32string_view typed;
    std::vector<std::string_view> sets;
    size_t foundAtChar;  // kNotFound when absent
  };
  const Case cases[] = {
      {U"Всем ПРИВЕТ из Москвы", U"привет", {"CP866", "KOI8-R", "CP1251", "UTF-8"}, 5},
      {U"Ґанок і Їжак", U"їжак", {"KOI8-U", "CP1251", "UTF-8"}, 8},
      {U"Un café CRÈME", U"crème", {"LATIN-1", "CP850", "CP1252", "LATIN-9", "MAC", "UTF-8"}, 8},
      {U"ZAŻÓŁĆ gęślą", U"zażółć", {"LATIN-2", "CP852", "CP1250", "UTF-8"}, 0},
      {U"Καλημέρα ΣΑΣ", U"σας", {"UTF-8"}, 9},
      {U"Hello World", U"WORLD", {"CP437", "KOI8-R", "UTF-8"}, 6},
      {U"Всем привет", U"пока", {"CP866", "UTF-8"}, kNotFound},
      {U"abc", U"", {"CP866", "UTF-8"}, 0},
  };
  for (const Case& c : cases) {
    const std::u32string needle = foldCase(c.typed);
    for (std::string_view set : c.sets) {
      SCOPED_TRACE(encodeUtf8(c.text) + " in " + std::string(set));
      const Charset cs = *charsetByName(set);
      const Encoded e = encodeText(c.text, cs);
      ASSERT_TRUE(e.ok());
      // The same match has a different offset in each set: "ПРИВЕТ" at character 5 is at byte 5 in
      // CP866 but at byte 9 in UTF-8.
      const size_t expected = c.foundAtChar == kNotFound
                                  ? kNotFound
                                  : encodeText(c.text.substr(0, c.foundAtChar), cs).bytes.size();
      EXPECT_EQ(findFolded(e.bytes, cs, needle), expected);
    }
  }
  // Bad UTF-8 before the match shifts the offset by its bytes, nothing more.
  EXPECT_EQ(findFolded("\xE2\x82 Привет", Charset::utf8(), foldCase(U"ПРИВЕТ")), 3u);
  // The text ends in half a letter after four good ones, so the needle is cut short without a
  // match.
  EXPECT_EQ(findFolded("Прив\xD0", Charset::utf8(), foldCase(U"привет")), kNotFound);
}

// The finder against the plain search of every start, over texts where a wrong shift of
// Boyer-Moore-Horspool skips a match: repeated letters, the last letter earlier in the needle,
// a match at the very end, one letter.
TEST(Fold, TheFinderSeesEveryMatchTheSlowWayDoes) {
  const std::array<char32_t, 256>& ascii = asciiFoldTable();
  auto slow = [&](std::string_view text, std::string_view needle) -> size_t {
    // Written as a sum because text.size() - needle.size() would wrap around for a needle longer
    // than the text.
    for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
      size_t k = 0;
      while (k < needle.size() && ascii[static_cast<uint8_t>(text[i + k])] ==
                                      ascii[static_cast<uint8_t>(needle[k])])
        ++k;
      if (k == needle.size()) return i;
    }
    return kNotFound;
  };
  // The pairs include an empty text and needles longer than the text. Bytes from 0x80 on must
  // match only themselves.
  const char* texts[] = {"aaaaab", "abababx", "xyzabcabd", "bbbabba", "the END", "aAbBcC",
                         "abcab", "\x80\x81" "abc", "a", ""};
  const char* needles[] = {"aab", "abab", "ab", "abd", "ba", "bba", "end", "ABC", "cab", "a",
                           "\x81" "a", "aaaaab", "aaaaaab"};
  for (const char* t : texts)
    for (const char* n : needles) {
      std::u32string folded;
      // Folded through the same table as the text, so that byte 0x81 becomes the symbol the finder
      // knows it by.
      for (const char* c = n; *c; ++c) folded += ascii[static_cast<uint8_t>(*c)];
      EXPECT_EQ(FoldedFinder(folded, ascii).find(t), slow(t, n)) << t << " / " << n;
    }
  // A code point no byte stands for: never found, even where every other letter is.
  const FoldedFinder none(foldCase(U"caf\u00e9"), ascii);
  // In the ASCII table byte 0xE9 stands for 0x1100E9, not U+00E9, so no byte can hold the é.
  EXPECT_FALSE(none.holdable());
  EXPECT_EQ(none.find("cafe caf\xE9"), kNotFound);
  EXPECT_EQ(FoldedFinder(U"", ascii).find("x"), 0u);
}

}  // namespace
}  // namespace kavel
