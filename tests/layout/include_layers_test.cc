// The folders of src/ stand in layers, each using only the ones below it. This reads every
// source file of the program (tests aside) and checks each #include "folder/..." against the
// table, so a call that runs upwards is caught the day it is written, not the day a cycle
// stops the build.
#include <gtest/gtest.h>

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
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, includeLine)) continue;
      const int used = rankOf(m[1].str());
      if (used < 0 || used > rank) found.push_back({fs::relative(p, src).string(), line});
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
  std::vector<std::string> unknown;
  std::vector<Violation> v = violationsIn(root, &unknown);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].file, "core/bad.cc");
  EXPECT_TRUE(unknown.empty());
}

}  // namespace
