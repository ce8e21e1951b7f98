#include "compose/attach.h"

#include <string>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace kavel::testing {
namespace {

TEST(Attach, WhichSubjectsNameAFile) {
  for (const char* s : {"C:\\FILES\\X.ZIP", "c:x", "\\FILES\\X.ZIP", "/home/joe/x.zip", "a:"})
    EXPECT_TRUE(subjectNamesFile(s)) << s;
  for (const char* s : {"", "x.zip", "Re: hello", ":x", "~/x.zip"})
    EXPECT_FALSE(subjectNamesFile(s)) << s;
}

class AttachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProgram();
    dir = tmp.path.substr(0, tmp.path.size() - 1);
    writeBytes(dir + "/data.zip", "PK data");
    writeBytes(dir + "/Mixed.Zip", "PK mixed");
    writeBytes(dir + "/empty.zip", "");
    makeDir(dir + "/sub");
    writeBytes(dir + "/my data.zip", "PK blank");
  }
  TempDir tmp{"kavel-attach"};
  std::string dir;  // without the trailing '/'
};

TEST_F(AttachTest, NamesAsTheCheckSeesThem) {
  ScopedCwd cwd(dir + "/sub");
  ScopedEnv drive("KAVEL_DRIVE_X", dir.c_str());
  struct Case {
    std::string subject;
    int code;
    bool picker;
    std::string name;
  } cases[] = {
      {dir + "/data.zip", kAttachOk, false, dir + "/data.zip"},
      // The typed name becomes the absolute path; never upper-cased.
      {"../data.zip", kAttachOk, false, dir + "/data.zip"},
      {"  ./../sub/../data.zip  ", kAttachOk, false, dir + "/data.zip"},
      {"X:\\DATA.ZIP", kAttachOk, false, dir + "/data.zip"},  // DOS name: found whatever its case
      {"/" + dir.substr(1) + "/MIXED.ZIP", kAttachOk, false, dir + "/Mixed.Zip"},
      {"#" + dir + "/data.zip", kAttachOk, false, dir + "/data.zip"},  // an earlier treatment mark
      {"^" + dir + "/data.zip", kAttachOk, false, dir + "/data.zip"},
      {"", kAttachIllegal, false, ""},
      {"   ", kAttachIllegal, false, ""},
      {"../*.zip", kAttachOk, true, "../*.zip"},
      {"da?a.zip", kAttachOk, true, "da?a.zip"},
      {"../empty.zip", kAttachOk, true, "../empty.zip"},
      {"missing.zip", kAttachOk, true, "missing.zip"},
      {dir, kAttachOk, true, dir},  // a directory is no file to send
      // The tosser takes the subject's first word as the file: a blank in it is refused.
      {dir + "/my data.zip", kAttachIllegal, false, ""},
      {"^" + dir + "/my data.zip", kAttachIllegal, false, ""},
      {"../my data.zip", kAttachIllegal, false, ""},
  };
  for (const Case& c : cases) {
    AttachCheck r = checkAttachName(c.subject);
    EXPECT_EQ(r.code, c.code) << c.subject;
    EXPECT_EQ(r.offerPicker, c.picker) << c.subject;
    EXPECT_EQ(r.name, c.name) << c.subject;
  }
}

TEST_F(AttachTest, PathThatDoesNotFitTheSubjectIsRefusedNeverCut) {
  // Directories that make the absolute path exactly 71 and 72 characters long.
  const std::string file = "/f.zip";
  for (size_t length : {kAttachPathMax, kAttachPathMax + 1}) {
    std::string sub = dir + "/" + std::string(length - dir.size() - 1 - file.size(), 'd');
    makeDir(sub);
    writeBytes(sub + file, "data");
    ASSERT_EQ((sub + file).size(), length);
    AttachCheck typed = checkAttachName(sub + file);
    AttachCheck picked = acceptPickedFile(sub + file);
    if (length == kAttachPathMax) {
      EXPECT_EQ(typed.code, kAttachOk);
      EXPECT_EQ(typed.name, sub + file);
      EXPECT_EQ(picked.name, sub + file);
      EXPECT_EQ(treatedSubject(typed.name, kAttachTruncate).size(), kSubjectMax);
    } else {
      EXPECT_EQ(typed.code, kAttachIllegal);
      EXPECT_EQ(typed.name, "");
      EXPECT_EQ(picked.code, kAttachIllegal);
      EXPECT_EQ(attachErrorText(typed.code), "Illegal filename");
    }
  }
  EXPECT_EQ(acceptPickedFile("").code, kAttachIllegal);
  EXPECT_EQ(acceptPickedFile(dir + "/my data.zip").code, kAttachIllegal);
}

TEST(Attach, TreatmentMarksAndTexts) {
  EXPECT_EQ(treatedSubject("/f/x.zip", kAttachKeep), "/f/x.zip");
  EXPECT_EQ(treatedSubject("/f/x.zip", kAttachTruncate), "#/f/x.zip");
  EXPECT_EQ(treatedSubject("/f/x.zip", kAttachDelete), "^/f/x.zip");
  EXPECT_EQ(treatedSubject("/f/x.zip", 0), "/f/x.zip");  // Esc keeps
  for (const char* s : {"#/f/x.zip", "^/f/x.zip", "^C:\\X.ZIP"}) {
    EXPECT_TRUE(hasAttachMark(s)) << s;
    EXPECT_EQ(withoutAttachMark(s), std::string(s).substr(1)) << s;
  }
  for (const char* s : {"/f/x.zip", "#hashtag", "^", ""}) {
    EXPECT_FALSE(hasAttachMark(s)) << s;
    EXPECT_EQ(withoutAttachMark(s), s) << s;
  }
  EXPECT_EQ(attachErrorText(kAttachNoMemory), "Not enough memory for that directory");
  EXPECT_EQ(attachErrorText(kAttachUnknown), "Unknown error while reading directory");
  EXPECT_EQ(attachErrorText(kAttachPickerLeft), "");
}

}  // namespace
}  // namespace kavel::testing
