#include "translate/tlt_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "platform/platform.h"
#include "support/test_support.h"

namespace kavel {
namespace {

Translation latin1() {
  Translation t = identityTranslation();
  t.name = "LATIN-1";
  t.description = "ISO 8859-1";
  t.showing[0xE9] = 0x82;
  t.typing[0x82] = 0xE9;
  t.showing[0x80] = 0;
  return t;
}

Translation named(std::string name) {
  Translation t = identityTranslation();
  t.name = std::move(name);
  return t;
}

std::string fileOf(const std::vector<Translation>& ts) {
  std::string bytes;
  for (const Translation& t : ts) bytes += encodeTranslationRecord(t);
  return bytes;
}

class TltFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetTranslateState();
    tmp_ = std::make_unique<testing::TempDir>("kavel-tlt");
    dir_ = tmp_->dir();
  }
  void TearDown() override {
    resetTranslateState();
    tmp_.reset();
  }
  std::string write(std::string_view bytes) {
    std::string path = dir_ + "/KAVEL.TLT";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::unique_ptr<testing::TempDir> tmp_;
  std::string dir_;
};

TEST_F(TltFileTest, RecordLayoutRoundTrips) {
  std::string record = encodeTranslationRecord(latin1());
  ASSERT_EQ(record.size(), kTltRecordSize);
  EXPECT_EQ(record[0], 7);
  EXPECT_EQ(record.substr(1, 7), "LATIN-1");
  EXPECT_EQ(record[11], 10);
  EXPECT_EQ(record.substr(12, 10), "ISO 8859-1");
  EXPECT_EQ(static_cast<uint8_t>(record[kTltShowingOffset + 0xE9]), 0x82);
  EXPECT_EQ(static_cast<uint8_t>(record[kTltTypingOffset + 0x82]), 0xE9);

  std::vector<Translation> back = parseTranslationFile(record);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].name, "LATIN-1");
  EXPECT_EQ(back[0].description, "ISO 8859-1");
  EXPECT_EQ(back[0].showing, latin1().showing);
  EXPECT_EQ(back[0].typing, latin1().typing);
}

TEST_F(TltFileTest, LoadFillsTheListAndSwitchPutsARecordInForce) {
  ASSERT_TRUE(loadTranslations(write(fileOf({named("IBMPC"), latin1(), named("KOI8-R")}))));
  const TranslateState& st = translateState;
  EXPECT_EQ(st.lastTranslation, 2);
  EXPECT_EQ(st.translationNames[1], "LATIN-1   ");
  EXPECT_EQ(st.translationDescriptions[1], "ISO 8859-1          ");
  EXPECT_EQ(findTranslation("KOI8-R"), 2);
  // Loading alone leaves the tables in force alone.
  EXPECT_EQ(st.currentTranslation.name, "none");

  ASSERT_EQ(switchTranslation(1), 0);
  EXPECT_EQ(st.currentTranslation.name, "LATIN-1");
  EXPECT_EQ(toScreen("caf\xE9"), "caf\x82");
  EXPECT_EQ(toMessage("caf\x82"), "caf\xE9");

  // No such record: the tables in force stay.
  EXPECT_EQ(switchTranslation(3), kDosDiskReadError);
  EXPECT_EQ(st.currentTranslation.name, "LATIN-1");
  ASSERT_EQ(switchTranslation(0), 0);
  EXPECT_EQ(toScreen("caf\xE9"), "caf\xE9");

  // Read once: the file may go away, switching goes on working.
  ASSERT_EQ(::unlink((dir_ + "/KAVEL.TLT").c_str()), 0);
  EXPECT_EQ(switchTranslation(1), 0);
  EXPECT_EQ(st.currentTranslation.name, "LATIN-1");
}

TEST_F(TltFileTest, MissingOrEmptyFilesGiveTheIdentityNone) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"shorter than a record", encodeTranslationRecord(latin1()).substr(0, kTltRecordSize - 1)},
      {"all zero", std::string(3 * kTltRecordSize, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetTranslateState();
    EXPECT_FALSE(loadTranslations(write(c.bytes)));
    EXPECT_EQ(translateState.lastTranslation, 0);
    EXPECT_EQ(translateState.translationNames, std::vector<std::string>{"none      "});
    EXPECT_FALSE(translationsAvailable());
    EXPECT_EQ(switchTranslation(0), 0);
    EXPECT_EQ(translateState.currentTranslation.name, "none");
    EXPECT_EQ(toScreen("\xE9"), "\xE9");
  }
  EXPECT_FALSE(loadTranslations(dir_ + "/NOPE.TLT"));
  EXPECT_FALSE(loadTranslations(dir_));  // a directory
  EXPECT_FALSE(loadTranslations(""));
  ASSERT_EQ(::mkfifo((dir_ + "/FIFO.TLT").c_str(), 0600), 0);
  EXPECT_FALSE(loadTranslations(dir_ + "/FIFO.TLT"));  // returns instead of waiting for a writer
}

// Each case spoils the middle record of three; the others load, numbered without a gap.
TEST_F(TltFileTest, BadRecordsAreSkipped) {
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
    bool kept;
  } cases[] = {
      {"name length 0", 0, 0, false},
      {"name length 11", 0, 11, false},
      {"name length 255", 0, 255, false},
      {"name length 10", 0, 10, true},
      {"description length 21", 11, 21, false},
      {"description length 20", 11, 20, true},
      {"CR in the name", 3, '\r', false},
      {"0x01 in the name", 1, 0x01, false},
      {"high byte in the name", 2, 0xE9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = fileOf({named("FIRST"), named("MIDDLE-ONE"), named("LAST")});
    bytes[kTltRecordSize + c.offset] = static_cast<char>(c.value);
    std::vector<Translation> got = parseTranslationFile(bytes);
    ASSERT_EQ(got.size(), c.kept ? 3u : 2u);
    EXPECT_EQ(got.front().name, "FIRST");
    EXPECT_EQ(got.back().name, "LAST");
  }
  // A name of blanks only names nothing.
  std::vector<Translation> blanks = parseTranslationFile(fileOf({named("   "), named("X")}));
  ASSERT_EQ(blanks.size(), 1u);
  EXPECT_EQ(blanks[0].name, "X");
}

TEST_F(TltFileTest, PartialRecordAtTheEndAndRecordsBeyond31AreIgnored) {
  std::string bytes = fileOf({named("A"), named("B")});
  bytes += encodeTranslationRecord(named("CUT")).substr(0, 300);
  ASSERT_TRUE(loadTranslations(write(bytes)));
  EXPECT_EQ(translateState.lastTranslation, 1);
  EXPECT_EQ(findTranslation("CUT"), kTranslationNotFound);

  std::vector<Translation> many;
  for (int i = 0; i < 40; ++i) many.push_back(named("T" + std::to_string(i)));
  ASSERT_TRUE(loadTranslations(write(fileOf(many))));
  EXPECT_EQ(translateState.lastTranslation, 30);
  EXPECT_EQ(translateState.translations.size(), 31u);
  EXPECT_EQ(findTranslation("T30"), 30);
  EXPECT_EQ(findTranslation("T31"), kTranslationNotFound);
  EXPECT_EQ(switchTranslation(31), kDosDiskReadError);
}

// A table that would turn letters into CR or kludge markers, or controls into letters, cannot
// break the lines of a message: controls pass unchanged, nothing becomes a control.
TEST_F(TltFileTest, TablesCannotMakeOrUnmakeControlCodes) {
  Translation t = named("EVIL");
  t.showing['a'] = '\r';
  t.showing['b'] = 0x01;
  t.showing[0x01] = 'X';
  t.typing['c'] = '\n';
  t.typing['\r'] = 'Y';
  t.typing[0x7F] = 'Z';
  t.showing[0xE9] = 0x7F;
  std::vector<Translation> got = parseTranslationFile(encodeTranslationRecord(t));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].showing['a'], 0);
  EXPECT_EQ(got[0].showing['b'], 0);
  EXPECT_EQ(got[0].showing[0x01], 0x01);
  EXPECT_EQ(got[0].typing['c'], 0);
  EXPECT_EQ(got[0].typing['\r'], '\r');
  EXPECT_EQ(got[0].typing[0x7F], 0x7F);
  EXPECT_EQ(got[0].showing[0xE9], 0);

  // Tables of nothing but 0: every character shows and types as a blank, kludges survive.
  std::string zero = encodeTranslationRecord(named("ZERO"));
  std::fill(zero.begin() + kTltTypingOffset, zero.end(), '\0');
  ASSERT_TRUE(loadTranslations(write(zero)));
  ASSERT_EQ(switchTranslation(0), 0);
  EXPECT_EQ(toScreen("\x01MSGID: 1:2/3\x8D"), "\x01" + std::string(13, ' '));
  EXPECT_EQ(toMessage("\x01" "abc"), "\x01   ");
}

// Random files of every size near whole records, half of them starting from a good record:
// loading never fails badly and whatever it takes obeys every rule.
TEST_F(TltFileTest, RandomFilesLoadSafely) {
  std::mt19937 rng(12345);
  const std::string good = fileOf({latin1(), named("IBMPC")});
  size_t kept = 0;
  for (int round = 0; round < 400; ++round) {
    size_t size = (rng() % 5) * kTltRecordSize + (rng() % 3 == 0 ? rng() % kTltRecordSize : 0);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    if (round % 2 == 0) {
      for (size_t i = 0; i < bytes.size() && i < good.size(); ++i) bytes[i] = good[i];
      // A few bytes spoiled anywhere, the length bytes most of all.
      for (int k = 0; k < 3 && !bytes.empty(); ++k) {
        size_t at = rng() % 2 ? (rng() % 2 ? 0 : 11) + kTltRecordSize * (rng() % 2)
                              : rng() % bytes.size();
        if (at < bytes.size()) bytes[at] = static_cast<char>(rng());
      }
    }
    std::vector<Translation> got = parseTranslationFile(bytes);
    ASSERT_LE(got.size(), bytes.size() / kTltRecordSize);
    kept += got.size();
    for (const Translation& t : got) {
      ASSERT_GE(t.name.size(), 1u);
      ASSERT_LE(t.name.size(), kTranslationNameMax);
      ASSERT_LE(t.description.size(), kTranslationDescriptionMax);
      for (char c : t.name) ASSERT_FALSE(isControlCode(static_cast<uint8_t>(c)));
      for (int c = 0; c < 256; ++c) {
        uint8_t b = static_cast<uint8_t>(c);
        for (const auto* table : {&t.showing, &t.typing}) {
          uint8_t v = (*table)[b];
          if (isControlCode(b)) ASSERT_EQ(v, b);
          else ASSERT_FALSE(isControlCode(v) && v != 0);
        }
      }
    }
    loadTranslations(write(bytes));
    for (uint8_t i = 0; i <= translateState.lastTranslation; ++i) ASSERT_EQ(switchTranslation(i), 0);
    ASSERT_EQ(translateState.translationNames.size(), translateState.lastTranslation + 1u);
  }
  EXPECT_GT(kept, 100u) << "the spoiled good records must mostly load, or nothing was tested";
}

}  // namespace
}  // namespace kavel
