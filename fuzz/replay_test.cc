// Replays every kept fuzz input (the seed corpora and the crash inputs found so far) through
// its target, so a fault a fuzzer once found stays fixed in the normal and sanitizer builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_inputs.h"

namespace kavel::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsIn(const fs::path& dir) {
  std::vector<fs::path> files;
  if (!fs::is_directory(dir)) return files;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void replay(const FuzzTarget& target, const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SCOPED_TRACE(file.string());
  target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

class Replay : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(Replay, SeedCorpusPassesEveryInvariant) {
  const fs::path dir = fs::path(KAVEL_SOURCE_DIR) / "fuzz" / "corpus" / std::string(GetParam().name);
  std::vector<fs::path> files = inputsIn(dir);
  ASSERT_FALSE(files.empty()) << "no seed inputs in " << dir;
  for (const fs::path& f : files) replay(GetParam(), f);
}

TEST_P(Replay, CrashInputsStayFixed) {
  const fs::path dir =
      fs::path(KAVEL_SOURCE_DIR) / "fuzz" / "regressions" / std::string(GetParam().name);
  for (const fs::path& f : inputsIn(dir)) replay(GetParam(), f);
}

// Inputs every parser must survive whatever the corpus holds.
TEST_P(Replay, EdgeInputs) {
  const std::vector<std::string> inputs = {
      "",
      std::string(1, '\0'),
      std::string(189, 'A'),
      std::string(190, '\0'),
      std::string(191, '\x01'),
      std::string(5000, '\r'),
      std::string(3000, ' ').append("\x01INTL 99999:-1/x 1:1/1\r"),
      std::string(190, '\xFF') + std::string(2000, '\x01'),
      "\x01MSGID: " + std::string(400, '9').append(" ") + std::string(400, 'f').append("\r"),
      "AREA 65535,M-,n,t," + std::string(300, 'p').append("\n"),
      std::string("-C\0-L", 5) + std::string(40, 'x') + std::string("\0-N__a_b__", 10),
      std::string(544, '\xFF'),
      std::string(1021, '\x02') + std::string(70, '\x0A'),
      "\xFF\xFF" + std::string(300, '\n') + std::string(5000, ','),
      std::string(10, 'x').append("\n") + std::string(9, '\0').append("\n"),
  };
  for (const std::string& s : inputs) {
    GetParam().run(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay, ::testing::ValuesIn(fuzzTargets()),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kavel::fuzz
