#include "tools/tlt/tlt_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "translate/tlt_file.h"
#include "support/test_support.h"

namespace kavel {
namespace {

std::vector<Translation> defaultFile(int screen) {
  std::vector<Translation> records;
  std::string error;
  EXPECT_TRUE(buildTranslationFile(screen, true, {}, records, &error)) << error;
  return records;
}

const Translation* byName(const std::vector<Translation>& records, std::string_view name) {
  for (const Translation& t : records)
    if (t.name == name) return &t;
  return nullptr;
}

bool isIdentity(const Translation& t) {
  for (int c = 0; c < 256; ++c) {
    if (t.showing[static_cast<size_t>(c)] != c || t.typing[static_cast<size_t>(c)] != c) return false;
  }
  return true;
}

TEST(TltBuilder, DefaultFilesHoldTheIdentityRecordsFirstThenTheSets) {
  struct Case {
    int screen;
    std::vector<std::string> names;
    std::vector<std::string> identities;
  } cases[] = {
      {437, {"CP437", "IBMPC", "PC-8", "LATIN-1", "CP850", "CP866", "KOI8-R", "CP1251"},
       {"CP437", "IBMPC", "PC-8"}},
      // On a Cyrillic screen PC-8 is still CP437, which now needs a translation.
      {866, {"CP866", "IBMPC", "PC-8", "CP437", "LATIN-1", "CP850", "KOI8-R", "CP1251"},
       {"CP866", "IBMPC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    std::vector<Translation> records = defaultFile(c.screen);
    std::vector<std::string> names;
    for (const Translation& t : records) {
      names.push_back(t.name);
      EXPECT_LE(t.name.size(), kCharsetNameMax);
      EXPECT_LE(t.description.size(), kTranslationDescriptionMax);
      EXPECT_FALSE(t.description.empty());
      bool identity = std::find(c.identities.begin(), c.identities.end(), t.name) != c.identities.end();
      EXPECT_EQ(isIdentity(t), identity) << t.name;
    }
    EXPECT_EQ(names, c.names);
  }
}

TEST(TltBuilder, CharactersLandWhereTheScreenHasThem) {
  struct Case {
    int screen;
    const char* set;
    uint8_t message;  // a byte of the set
    uint8_t screenByte;  // what it shows as; 0 = the screen has no such character
  } cases[] = {
      {437, "LATIN-1", 0xE9, 0x82},  // e acute
      {437, "LATIN-1", 0xFC, 0x81},  // u umlaut
      {437, "LATIN-1", 0xA0, 0xFF},  // no-break space
      {437, "LATIN-1", 0x80, 0},     // a C1 control code is no character
      {437, "LATIN-1", 0xBE, 0},     // three quarters: not in CP437
      {437, "CP850", 0x82, 0x82},
      {437, "CP850", 0xD5, 0},       // dotless i
      {437, "CP866", 0x80, 0},       // Cyrillic A: not on a 437 screen
      {437, "CP866", 0xC4, 0xC4},    // frames are the same in both
      {437, "KOI8-R", 0x80, 0xC4},   // KOI8-R's horizontal line
      {437, "CP1251", 0xE9, 0},
      {866, "CP866", 0x8D, 0x8D},    // capital EN: identity on its own screen
      {866, "KOI8-R", 0xEE, 0x8D},   // capital EN
      {866, "KOI8-R", 0xE1, 0x80},   // capital A
      {866, "KOI8-R", 0xC1, 0xA0},   // small a
      {866, "KOI8-R", 0xD2, 0xE0},   // small er
      {866, "KOI8-R", 0xB3, 0xF0},   // capital IO
      {866, "CP1251", 0xC0, 0x80},
      {866, "CP1251", 0xFF, 0xEF},   // small ya
      {866, "CP1251", 0xB9, 0xFC},   // numero sign
      {866, "LATIN-1", 0xE9, 0},     // e acute: not on an 866 screen
      {866, "PC-8", 0xC9, 0xC9},     // double frame corner
      {866, "PC-8", 0x82, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " on " + std::to_string(c.screen) + ", byte " +
                 std::to_string(c.message));
    std::vector<Translation> records = defaultFile(c.screen);
    const Translation* t = byName(records, c.set);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->showing[c.message], c.screenByte);
    if (c.screenByte != 0) {
      EXPECT_EQ(t->typing[c.screenByte], c.message);
    }
  }
}

// Controls untouched, and typing undoes showing on every character both sets have.
TEST(TltBuilder, ControlsAreKeptAndTypingUndoesShowing) {
  for (int screen : {437, 866}) {
    for (const Translation& t : defaultFile(screen)) {
      SCOPED_TRACE(t.name + " on " + std::to_string(screen));
      int shared = 0;
      for (int c = 0; c < 256; ++c) {
        const uint8_t b = static_cast<uint8_t>(c);
        if (isControlCode(b)) {
          ASSERT_EQ(t.showing[b], b);
          ASSERT_EQ(t.typing[b], b);
          continue;
        }
        ASSERT_FALSE(isControlCode(t.showing[b]) && t.showing[b] != 0);
        ASSERT_FALSE(isControlCode(t.typing[b]) && t.typing[b] != 0);
        if (t.showing[b] != 0) {
          ++shared;
          EXPECT_EQ(t.typing[t.showing[b]], b) << "message byte " << c;
        }
        if (t.typing[b] != 0) {
          EXPECT_EQ(t.showing[t.typing[b]], b) << "screen byte " << c;
        }
      }
      EXPECT_GE(shared, 95) << "at least ASCII";
    }
  }
  // The Cyrillic sets share all 66 letters on an 866 screen.
  std::vector<Translation> ru = defaultFile(866);
  for (const char* set : {"KOI8-R", "CP1251"}) {
    int letters = 0;
    for (int c = 128; c < 256; ++c) {
      uint8_t s = byName(ru, set)->showing[static_cast<size_t>(c)];
      letters += (s >= 0x80 && s <= 0xAF) || (s >= 0xE0 && s <= 0xF1);
    }
    EXPECT_EQ(letters, 66) << set;
  }
}

TEST(TltBuilder, RefusesWhatCannotBeATranslation) {
  struct Case {
    CharsetDef def;
    const char* message;
  } cases[] = {
      {{"UTF-8", "UTF-8", "Unicode"}, "multibyte"},
      {{"UTF-16", "UTF-16LE", "Unicode"}, "multibyte"},
      {{"JIS", "ISO-2022-JP", "Japanese"}, "multibyte"},
      {{"SJIS", "SHIFT_JIS", "Japanese"}, "multibyte"},
      {{"EBCDIC", "IBM037", "Mainframe"}, "kludge lines"},
      {{"NOSUCH", "NO-SUCH-SET-9", "x"}, "does not know"},
      {{"LATIN-1", "ISO-8859-1", "again"}, "named twice"},
      {{"IBMPC", "ISO-8859-1", "again"}, "named twice"},
      {{"TOOLONGNM", "ISO-8859-2", "x"}, "not a character set name"},
      {{"latin-2", "ISO-8859-2", "x"}, "not a character set name"},
      {{"LAT 2", "ISO-8859-2", "x"}, "not a character set name"},
      {{"", "ISO-8859-2", "x"}, "not a character set name"},
      {{"LATIN-2", "ISO-8859-2", "a description of more than 20"}, "at most 20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.def.name + "=" + c.def.iconvName);
    std::vector<Translation> records;
    std::string error;
    EXPECT_FALSE(buildTranslationFile(437, true, {c.def}, records, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // 31 records fit, 32 do not.
  std::vector<CharsetDef> many;
  for (int i = 0; i < 28; ++i) many.push_back({"S" + std::to_string(i), "ISO-8859-5", "Cyrillic ISO"});
  std::vector<Translation> records;
  std::string error;
  EXPECT_TRUE(buildTranslationFile(437, false, many, records, &error)) << error;
  EXPECT_EQ(records.size(), kMaxTranslations);
  many.push_back({"S28", "ISO-8859-5", "x"});
  EXPECT_FALSE(buildTranslationFile(437, false, many, records, &error));
  EXPECT_NE(error.find("31"), std::string::npos);
  EXPECT_FALSE(buildTranslationFile(850, true, {}, records, &error));
}

struct ToolRun {
  int code;
  std::string out;
};

class TltCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_ = std::make_unique<testing::TempDir>("kavel-tlt-cmd");
    dir_ = tmp_->dir();
  }
  void TearDown() override {
    tmp_.reset();
  }
  ToolRun run(const std::string& args) {
    std::string outFile = dir_ + "/out.txt";
    std::string cmd = "cd '" + dir_ + "' && " + KAVEL_TLT_TOOL + " " + args + " >" + outFile + " 2>&1";
    int status = std::system(cmd.c_str());
    ToolRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(outFile)};
    ::unlink(outFile.c_str());
    return r;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> namesIn(const std::string& path) {
    std::vector<std::string> names;
    for (const Translation& t : parseTranslationFile(read(path))) names.push_back(t.name);
    return names;
  }
  std::unique_ptr<testing::TempDir> tmp_;
  std::string dir_;
};

TEST_F(TltCommandTest, WritesTheFileWithTheSetsAskedFor) {
  ToolRun r = run("");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.rfind("KAVEL.TLT: 8 translations for screen code page 437:", 0), 0u) << r.out;
  std::string bytes = read(dir_ + "/KAVEL.TLT");
  EXPECT_EQ(bytes.size(), 8 * kTltRecordSize);
  std::string expected;
  for (const Translation& t : defaultFile(437)) expected += encodeTranslationRecord(t);
  EXPECT_EQ(bytes, expected);

  r = run("--screen 866 -o ru.tlt latin-2 LATIN-5=ISO-8859-9,Turkish");
  ASSERT_EQ(r.code, 0) << r.out;
  std::vector<std::string> want = {"CP866", "IBMPC", "PC-8", "CP437", "LATIN-1", "CP850",
                                   "KOI8-R", "CP1251", "LATIN-2", "LATIN-5"};
  EXPECT_EQ(namesIn(dir_ + "/ru.tlt"), want);
  EXPECT_EQ(parseTranslationFile(read(dir_ + "/ru.tlt")).back().description, "Turkish");

  r = run("--only --screen=437 --output=only.tlt ISO5=ISO-8859-5");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(namesIn(dir_ + "/only.tlt"), (std::vector<std::string>{"CP437", "IBMPC", "PC-8", "ISO5"}));
  EXPECT_EQ(parseTranslationFile(read(dir_ + "/only.tlt")).back().description, "ISO-8859-5");
}

TEST_F(TltCommandTest, HelpListAndErrorsByExitCode) {
  ToolRun r = run("--help");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("Usage: kavel-tlt"), std::string::npos);
  r = run("--list");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("KOI8-R   KOI8-R"), std::string::npos) << r.out;

  struct Case {
    const char* args;
    int code;
    const char* message;
  } cases[] = {
      {"--screen 850", 2, "437 or 866"},
      {"--screen", 2, "needs a value"},
      {"-o", 2, "needs a value"},
      {"--bogus", 2, "unknown option"},
      {"WHATEVER", 2, "not a set known by name"},
      {"X=", 2, "no character set"},
      {"UTF8=UTF-8", 1, "multibyte"},
      {"-o no/such/dir/KAVEL.TLT", 1, "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    r = run(c.args);
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_EQ(r.out.rfind("kavel-tlt: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  EXPECT_FALSE(std::ifstream(dir_ + "/KAVEL.TLT").good()) << "no file after an error";
}

// The build leaves the default file beside the program, so translations work out of the box.
TEST(TltBuild, DefaultFileLiesInTheBuildDirectory) {
  std::ifstream in(KAVEL_TLT_FILE, std::ios::binary);
  ASSERT_TRUE(in.good()) << KAVEL_TLT_FILE;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string expected;
  for (const Translation& t : defaultFile(437)) expected += encodeTranslationRecord(t);
  EXPECT_EQ(bytes, expected);
}

}  // namespace
}  // namespace kavel
