#include "translate/translate.h"

#include <gtest/gtest.h>

namespace kavel {
namespace {

class TranslateTest : public ::testing::Test {
 protected:
  void SetUp() override { resetTranslateState(); }
  void TearDown() override { resetTranslateState(); }
};

TEST_F(TranslateTest, StartsWithIdentityNamedNone) {
  const auto& st = translateState;
  EXPECT_EQ(st.lastTranslation, 0);
  EXPECT_FALSE(translationsAvailable());
  ASSERT_EQ(st.translationNames.size(), 1u);
  EXPECT_EQ(st.translationNames[0], "none      ");
  EXPECT_EQ(st.translationDescriptions[0], std::string(20, ' '));
  EXPECT_EQ(st.currentTranslation.name, "none");
  EXPECT_EQ(st.activeIndex, 0);
  EXPECT_EQ(st.areaIndex, 0);
  for (int c = 1; c < 256; ++c) {
    EXPECT_EQ(toScreen(static_cast<uint8_t>(c)), c);
    EXPECT_EQ(toMessage(static_cast<uint8_t>(c)), c);
  }
  EXPECT_EQ(toScreen(uint8_t{0}), ' ');  // a 0 entry shows as a blank
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(toScreen(all), all);
  EXPECT_EQ(toMessage(all), all);
}

TEST_F(TranslateTest, TablesApplyAndZeroGivesBlank) {
  Translation t = identityTranslation();
  t.name = "LATIN-1";
  t.showing[0xE9] = 0x82;  // e acute to its PC position
  t.showing[0x80] = 0;     // not showable
  t.typing[0x82] = 0xE9;
  t.typing[0x9B] = 0;      // not typeable
  setCurrentTranslation(t);
  EXPECT_EQ(toScreen("caf\xE9 \x80!"), "caf\x82  !");
  EXPECT_EQ(toMessage("caf\x82 \x9B"), "caf\xE9  ");
  EXPECT_EQ(toScreen(uint8_t{0xE9}), 0x82);
  EXPECT_EQ(toMessage(uint8_t{0x9B}), ' ');
}

TEST_F(TranslateTest, FindTranslationByName) {
  setTranslationList({"IBMPC", " LATIN-1", "KOI8-R"}, {"PC", "ISO 8859-1", "Cyrillic"});
  EXPECT_EQ(translateState.lastTranslation, 2);
  EXPECT_TRUE(translationsAvailable());
  EXPECT_EQ(translateState.translationNames[0], "IBMPC     ");
  EXPECT_EQ(translateState.translationDescriptions[2], "Cyrillic            ");
  EXPECT_EQ(findTranslation("IBMPC"), 0);
  EXPECT_EQ(findTranslation("  LATIN-1 "), 1);  // blanks around both names ignored
  EXPECT_EQ(findTranslation("KOI8-R"), 2);
  EXPECT_EQ(findTranslation("latin-1"), kTranslationNotFound);  // case matters
  EXPECT_EQ(findTranslation("LATIN"), kTranslationNotFound);
  EXPECT_EQ(findTranslation(""), kTranslationNotFound);
  EXPECT_EQ(translationListName(1), " LATIN-1  ");
  EXPECT_EQ(translationListName(9), "");
}

TEST_F(TranslateTest, ListIsBounded) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("T" + std::to_string(i) + "-very-long-name");
  setTranslationList(names, {});
  EXPECT_EQ(translateState.translationNames.size(), kMaxTranslations);
  EXPECT_EQ(translateState.lastTranslation, kMaxTranslations - 1);
  EXPECT_EQ(translateState.translationNames[0], "T0-very-lo");
  EXPECT_EQ(findTranslation("T0-very-lo"), 0);
  setTranslationList({}, {});
  EXPECT_EQ(translateState.lastTranslation, 0);
  EXPECT_EQ(translateState.translationNames[0], "none      ");

  Translation t = identityTranslation();
  t.name = "ABCDEFGHIJKLMNOP";
  t.description = std::string(30, 'd');
  setCurrentTranslation(t);
  EXPECT_EQ(translateState.currentTranslation.name, "ABCDEFGHIJ");
  EXPECT_EQ(translateState.currentTranslation.description.size(), 20u);
}

TEST_F(TranslateTest, RetranslateReadsAsOneTableAndWritesInTheOneInForce) {
  // CP866 and KOI8-R, as far as three letters go; "none" of them is typeable in LATIN-1.
  Translation pc = identityTranslation();
  pc.name = "CP866";
  Translation koi = identityTranslation();
  koi.name = "KOI8-R";
  koi.showing[0xE1] = 0x80;  // A
  koi.showing[0xC1] = 0xA0;  // a
  koi.showing[0xD2] = 0xE0;  // r
  koi.typing[0x80] = 0xE1;
  koi.typing[0xA0] = 0xC1;
  koi.typing[0xE0] = 0xD2;
  installTranslations({pc, koi});
  EXPECT_EQ(translateState.lastTranslation, 1);

  ASSERT_EQ(switchTranslation(0), 0);
  // Text typed while CP866 was in force, which really was KOI8-R: read as KOI8-R, kept as CP866.
  EXPECT_EQ(retranslateText("\x01" "CHRS \xE1\xC1\xD2!", 1), "\x01" "CHRS \x80\xA0\xE0!");
  ASSERT_EQ(switchTranslation(1), 0);
  EXPECT_EQ(retranslateText("\x80\xA0\xE0", 0), "\xE1\xC1\xD2");
  // A character the reading table cannot show, or the writing one cannot type, is a blank.
  koi.showing[0xE1] = 0;
  installTranslations({pc, koi});
  ASSERT_EQ(switchTranslation(0), 0);
  EXPECT_EQ(retranslateText("\xE1\xC1", 1), " \xA0");
  EXPECT_EQ(retranslateText("x", 7), "x");  // no such translation
}

}  // namespace
}  // namespace kavel
