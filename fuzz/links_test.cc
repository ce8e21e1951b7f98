// The reply-link property on random sequences from a fixed seed, so that every run of the test
// drives the same steps: new messages, replies, Kill, the four Delete choices and Change
// Message on a small area, with and without damaged links among them. runLinks aborts on a
// broken invariant, naming it on standard error.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "fuzz_inputs.h"

namespace kavel::fuzz {
namespace {

std::string randomSteps(std::mt19937& random, bool damaging) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(1, static_cast<char>(damaging ? 1 : 0));
  for (int i = 0; i < 200; ++i) bytes += static_cast<char>(byte(random));
  return bytes;
}

void runAll(bool damaging) {
  std::mt19937 random(damaging ? 20270101u : 20261231u);
  for (int sequence = 0; sequence < 150; ++sequence) {
    const std::string bytes = randomSteps(random, damaging);
    runLinks(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
}

TEST(Links, RandomStepsKeepEveryLinkOnAMessageThereWithoutLoopsOrInheritedLinks) {
  runAll(false);
}

TEST(Links, DamagedLinksNeverMakeKillOrDeleteLoopOrWriteOutsideTheChain) { runAll(true); }

}  // namespace
}  // namespace kavel::fuzz
