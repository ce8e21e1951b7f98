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
  } cases[] = {
      {"\x01" "CHRS: CP866 2", true, 3},
      {"\x01" "CHRS: LATIN-1 2", true, 2},
      {"\x01" "CHARSET: LATIN-1", true, 2},
      {"\x01" "CHRS: IBMPC 2", true, 1},
      {"\x01" "CHRS:CP866 2", true, 3},          // no blank after the colon
      {"\x01" "CHRS: CP866", true, 3},           // no level
      {"\x01" "CHRS:   CP437   2  ", true, 0},
      {"\x01" "CHRS: KOI8-R 2", true, kTranslationNotFound},  // not loaded
      {"\x01" "CHRS: cp866 2", true, kTranslationNotFound},   // names compare with their case
      {"\x01" "CHRS:", true, kTranslationNotFound},
      {"\x01" "CHRS: UTF-8 4", true, kTranslationNotFound},
      {"CHRS: CP866 2", false, kTranslationNotFound},         // not a kludge line
      {"\x01" "CODEPAGE: 866", false, kTranslationNotFound},
      {"\x01" "MSGID: 2:5020/1 12345678", false, kTranslationNotFound},
      {"", false, kTranslationNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + (c.line[0] == 1 ? 1 : 0));
    EXPECT_EQ(isCharsetKludge(c.line), c.isCharset);
    EXPECT_EQ(charsetKludgeTranslation(c.line), c.index);
  }
  EXPECT_EQ(charsetKludgeName("\x01" "CHRS: CP866 2"), "CP866");
  resetTranslateState();
}

}  // namespace
}  // namespace kavel
