// One libFuzzer executable per input kind; KAVEL_FUZZ_TARGET names which.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const kavel::fuzz::FuzzTarget* target = [] {
    const kavel::fuzz::FuzzTarget* t = kavel::fuzz::findFuzzTarget(KAVEL_FUZZ_TARGET);
    if (t == nullptr) {
      std::fprintf(stderr, "unknown fuzz target %s\n", KAVEL_FUZZ_TARGET);
      std::abort();
    }
    return t;
  }();
  target->run(data, size);
  return 0;
}
