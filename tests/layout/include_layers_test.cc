// The folders of src/ stand in layers, each using only the ones below it. This reads every
// source file of the program (tests aside) and checks each #include "folder/..." against the
// table, so a call that runs upwards is caught the day it is written, not the day a cycle
// stops the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Bottom to top.
const std::vector<std::string> kLayers = {"platform", "translate", "core",   "ui",
                                          "startup",  "msgbase",   "address", "reader",
                                          "output",   "editor",    "compose", "app"};

// Sub-folders that stand lower than their folder: a file there includes only the folders named
// (and its own sub-folder), so the folder's code can sit on top of it.
const std::map<std::string, std::vector<std::string>> kNarrowFolders = {
    {"msgbase/jam", {"platform", "core", "msgbase/jam"}},
};

int rankOf(const std::string& folder) {
  for (size_t i = 0; i < kLayers.size(); ++i)
    if (kLayers[i] == folder) return static_cast<int>(i);
  return -1;
}

bool isTestSource(const std::string& name) {
  auto endsWith = [&](const std::string& tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  return endsWith("_test.cc") || endsWith("_test_util.h") || endsWith("_testing.h");
}

// The path an include line names ("msgbase/jam/jam_base.h").
std::string includedPath(const std::string& line) {
  const size_t open = line.find('"');
  const size_t close = line.find('"', open + 1);
  return line.substr(open + 1, close - open - 1);
}

struct Violation {
  std::string file;
  std::string include;
};

std::vector<Violation> violationsIn(const fs::path& src, std::vector<std::string>* unknownFolders) {
  std::vector<Violation> found;
  const std::regex includeLine(R"(^\s*#\s*include\s+"([A-Za-z_]+)/[^"]+")");
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const fs::path& p = entry.path();
    const std::string ext = p.extension().string();
    if ((ext != ".cc" && ext != ".h") || isTestSource(p.filename().string())) continue;
    const std::string folder = fs::relative(p, src).begin()->string();
    const int rank = rankOf(folder);
    if (rank < 0) {
      unknownFolders->push_back(folder);
      continue;
    }
    const std::string relative = fs::relative(p, src).string();
    const std::vector<std::string>* narrow = nullptr;
    for (const auto& [sub, allowed] : kNarrowFolders)
      if (relative.compare(0, sub.size() + 1, sub + "/") == 0) narrow = &allowed;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, includeLine)) continue;
      const int used = rankOf(m[1].str());
      bool allowed = used >= 0 && used <= rank;
      if (allowed && narrow) {
        const std::string target = includedPath(line);
        allowed = false;
        for (const std::string& a : *narrow)
          if (target.compare(0, a.size() + 1, a + "/") == 0) allowed = true;
      }
      if (!allowed) found.push_back({relative, line});
    }
  }
  return found;
}

TEST(IncludeLayers, NoFolderIncludesOneAboveIt) {
  const fs::path src = fs::path(KAVEL_SOURCE_DIR) / "src";
  std::vector<std::string> unknown;
  std::vector<Violation> v = violationsIn(src, &unknown);
  for (const Violation& x : v) ADD_FAILURE() << x.file << ": " << x.include;
  for (const std::string& f : unknown)
    ADD_FAILURE() << "src/" << f << " is not in the table of layers: give it its place there";
}

// The check itself: a file of the fixture that includes upwards is found.
TEST(IncludeLayers, AnUpwardIncludeIsFound) {
  kavel::testing::TempDir dir("kavel-layers");
  const fs::path root = dir.path;
  fs::create_directories(root / "core");
  fs::create_directories(root / "reader");
  std::ofstream(root / "core" / "bad.cc") << "#include \"reader/read_loop.h\"\n";
  std::ofstream(root / "reader" / "good.cc") << "#include \"core/header.h\"\n";
  std::ofstream(root / "core" / "bad_test.cc") << "#include \"app/commands.h\"\n";
  // The narrow sub-folder: the header layer is fine, its own folder's other files are not.
  fs::create_directories(root / "msgbase" / "jam");
  std::ofstream(root / "msgbase" / "jam" / "narrow.cc")
      << "#include \"core/header.h\"\n#include \"msgbase/jam/x.h\"\n#include \"msgbase/msgfile.h\"\n";
  std::vector<std::string> unknown;
  std::vector<Violation> v = violationsIn(root, &unknown);
  ASSERT_EQ(v.size(), 2u);
  std::sort(v.begin(), v.end(), [](const Violation& a, const Violation& b) { return a.file < b.file; });
  EXPECT_EQ(v[0].file, "core/bad.cc");
  EXPECT_EQ(v[1].file, "msgbase/jam/narrow.cc");
  EXPECT_EQ(v[1].include, "#include \"msgbase/msgfile.h\"");
  EXPECT_TRUE(unknown.empty());
}

}  // namespace
