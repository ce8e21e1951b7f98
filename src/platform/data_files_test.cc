#include "platform/data_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include "support/test_support.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;

// A prefix as an installer leaves it: PREFIX/bin for the program, PREFIX/share/kavel for data.
struct Prefix {
  testing::TempDir tmp{"kavel-datafiles"};
  std::string root = tmp.path;
  Prefix() {
    fs::create_directories(root + "bin");
    fs::create_directories(root + "share/kavel");
  }
  std::string bin() const { return root + "bin/"; }
  void put(const std::string& relative) const { std::ofstream(root + relative) << "x"; }
};

TEST(FindDataFile, ProgramDirectoryFirstThenShareWhateverTheCase) {
  struct Case {
    const char* label;
    std::vector<std::string> files;  // relative to the prefix
    std::string expected;            // relative to the prefix, "" = not found
  } cases[] = {
      {"beside the program", {"bin/KAVEL.HLP"}, "bin/KAVEL.HLP"},
      {"lower case beside the program", {"bin/kavel.hlp"}, "bin/kavel.hlp"},
      {"installed", {"share/kavel/KAVEL.HLP"}, "share/kavel/KAVEL.HLP"},
      {"installed, mixed case", {"share/kavel/Kavel.Hlp"}, "share/kavel/Kavel.Hlp"},
      {"the program directory wins", {"share/kavel/KAVEL.HLP", "bin/KAVEL.HLP"}, "bin/KAVEL.HLP"},
      {"nowhere", {"bin/KAVEL.TLT", "share/KAVEL.HLP"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Prefix p;
    for (const std::string& f : c.files) p.put(f);
    std::string found = findDataFile("KAVEL.HLP", p.bin());
    EXPECT_EQ(found, c.expected.empty() ? "" : p.root + c.expected);
  }
}

TEST(FindDataFile, OnlyRegularFilesCountAndTheBaseNeedsNoSeparator) {
  Prefix p;
  fs::create_directories(p.root + "bin/KAVEL.HLP");  // a directory by that name is no help file
  p.put("share/kavel/KAVEL.HLP");
  std::string base = p.root + "bin";
  EXPECT_EQ(findDataFile("KAVEL.HLP", base), p.root + "share/kavel/KAVEL.HLP");
  EXPECT_EQ(findDataFile("", base), "");
}

TEST(FindDataFile, InstalledDirectoryIsTheSiblingShare) {
  EXPECT_EQ(installedDataDirectory("/usr/local/bin/"), "/usr/local/share/kavel/");
  EXPECT_EQ(installedDataDirectory("/opt/kavel/bin"), "/opt/kavel/share/kavel/");
  EXPECT_EQ(installedDataDirectory("bin/"), "share/kavel/");
  EXPECT_EQ(installedDataDirectory("./"), "./../share/kavel/");
  EXPECT_EQ(dataFileDirectory("/x/y"), "/x/y/");
}

}  // namespace
}  // namespace kavel
