// kavel-setup: see crashmail_setup.h.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/setup/crashmail_setup.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out, err;
  int code = kavel::runSetup(args, out, err);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  if (std::fflush(stdout) != 0 && code == 0) code = 1;
  return code;
}
