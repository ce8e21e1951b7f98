// kavel-demo DIR: builds the demo FidoNet system in DIR.
#include <cstdio>
#include <string>

#include "tools/demo_system.h"

int main(int argc, char** argv) {
  const bool help = argc == 2 && std::string(argv[1]) == "--help";
  if (argc != 2 || help) {
    // Asked for, the usage goes to standard output; a wrong command line gets it on stderr.
    std::fprintf(help ? stdout : stderr,
                 "Usage: kavel-demo DIR\n"
                 "Builds a small FidoNet node for KAVEL in DIR (rebuilt when it exists): netmail,\n"
                 "local, echo and store areas, a nodelist and pointlist compiled into NODELIST.IDX,\n"
                 "NODELIST.DAT and FIDOUSER.LST, a Latin-1 and a CP866 area. Prints the path of\n"
                 "its KAVEL.CFG.\n");
    return help ? 0 : 2;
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
