#include "translate/charset_kludge.h"

#include <gtest/gtest.h>

#include "translate/translate.h"

namespace kavel {
namespace {

TEST(CharsetKludge, ChrsIsReadLikeCharsetAndItsLevelIgnored) {
  resetTranslateState();
  setTranslationList({"CP437", "IBMPC", "LATIN-1", "CP866"}, {});
  struct Case {
    const char* line;
    bool isCharset;
    uint8_t index;
    const char* set;  // the decoding set named, null for none
  } cases[] = {
      {"\x01" "CHRS: CP866 2", true, 3, "CP866"},
      {"\x01" "CHRS: LATIN-1 2", true, 2, "LATIN-1"},
      {"\x01" "CHARSET: LATIN-1", true, 2, "LATIN-1"},
      {"\x01" "CHRS: IBMPC 2", true, 1, "CP437"},
      {"\x01" "CHRS:CP866 2", true, 3, "CP866"},          // no blank after the colon
      {"\x01" "CHRS: CP866", true, 3, "CP866"},           // no level
      {"\x01" "CHRS:   CP437   2  ", true, 0, "CP437"},
      {"\x01" "CHRS: KOI8-R 2", true, kTranslationNotFound, "KOI8-R"},  // not loaded
      {"\x01" "CHRS: cp866 2", true, kTranslationNotFound, "CP866"},    // loaded names keep case
      {"\x01" "CHRS:", true, kTranslationNotFound, nullptr},
      {"\x01" "CHRS: UTF-8 4", true, kTranslationNotFound, "UTF-8"},
      {"\x01" "CHRS: X-FANCY 9", true, kTranslationNotFound, nullptr},
      {"CHRS: CP866 2", false, kTranslationNotFound, nullptr},         // not a kludge line
      {"\x01" "CODEPAGE: 866", false, kTranslationNotFound, nullptr},
      {"\x01" "MSGID: 2:5020/1 12345678", false, kTranslationNotFound, nullptr},
      {"", false, kTranslationNotFound, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + (c.line[0] == 1 ? 1 : 0));
    EXPECT_EQ(isCharsetKludge(c.line), c.isCharset);
    EXPECT_EQ(charsetKludgeTranslation(c.line), c.index);
    std::optional<Charset> set = charsetKludgeSet(c.line);
    ASSERT_EQ(set.has_value(), c.set != nullptr);
    if (set) {
      EXPECT_EQ(charsetName(*set), c.set);
    }
  }
  EXPECT_EQ(charsetKludgeName("\x01" "CHRS: CP866 2"), "CP866");
  resetTranslateState();
}

}  // namespace
}  // namespace kavel
