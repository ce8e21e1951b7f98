// kavel-demo DIR: builds the demo FidoNet system in DIR.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/tool_cli.h"
#include "tools/demo_system.h"

namespace {

// Checks that exactly one directory was named, leaves all of the building to buildDemoSystem, and
// prints the resulting configuration path alone on stdout, where a script can pick it up. A failed
// build is reported on stderr.
constexpr const char* kUsage =
    "Usage: kavel-demo [--] DIR\n"
    "Builds a small FidoNet node for KAVEL in DIR (rebuilt when it exists): netmail,\n"
    "local, echo and store areas, a nodelist and pointlist compiled into NODELIST.IDX,\n"
    "NODELIST.DAT and FIDOUSER.LST, a Latin-1 and a CP866 area. Prints the path of\n"
    "its KAVEL.CFG.\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version\n"
    "  --             ends the options (for a DIR beginning with '-')\n"
    "Exit status: 0 built, 1 the demo could not be written, 2 wrong arguments.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace kavel;
  ToolCommandLine cl;
  std::string error = parseToolCommandLine({argv + 1, argv + argc}, {}, cl);
  // Zero operands and two or more get different messages; an error from the parser is left as it
  // is.
  if (error.empty() && cl.operands.size() != 1)
    error = cl.operands.empty() ? "no DIR given" : "only one DIR is built at a time";
  if (int code = toolFirstAnswer("kavel-demo", kUsage, cl, error); code >= 0) return code;
  DemoSystem built;
  // The string that carried argument errors is reused here for the reason a build failed.
  if (!buildDemoSystem(cl.operands[0], &built, &error)) {
    std::fprintf(stderr, "kavel-demo: %s\n", printableBytes(error, 4096).c_str());
    return 1;
  }
  std::printf("%s\n", built.configPath.c_str());
  return 0;
}
