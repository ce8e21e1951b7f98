// kavel-demo DIR: builds the demo FidoNet system in DIR.
#include <cstdio>
#include <string>

#include "tools/demo_system.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "Usage: kavel-demo DIR\n"
                         "Builds a small FidoNet node for KAVEL in DIR (rebuilt when it exists)\n"
                         "and prints the path of its KAVEL.CFG.\n");
    return argc == 2 ? 0 : 2;
  }
  kavel::DemoSystem built;
  std::string error;
  if (!kavel::buildDemoSystem(argv[1], &built, &error)) {
    std::fprintf(stderr, "kavel-demo: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", built.configPath.c_str());
  return 0;
}
