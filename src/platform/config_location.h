// Where KAVEL looks for its configuration when -C names none. Beside the program first, as
// on DOS, where a build directory or a self-contained installation keeps it; then in the
// user's configuration directory, since nobody keeps a configuration in /usr/bin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavel {

struct ConfigLookup {
  // The file to read: the first place that has it (its name matched without regard to case),
  // else the user's place, where a new one belongs (the program's directory when the user has
  // no configuration directory).
  std::string path;
  bool found = false;
  std::vector<std::string> looked;  // every place, in the order they were looked at
};

// The user's configuration directory for KAVEL with a trailing "/": $XDG_CONFIG_HOME/kavel/
// when that variable holds an absolute path, else $HOME/.config/kavel/; empty when neither is
// known.
std::string userConfigDirectory();

// programDir is the program's directory with its trailing "/" (programDirectory()).
ConfigLookup findDefaultConfig(const std::string& programDir, std::string_view name = "KAVEL.CFG");

// For --help: one line per place looked at, after indent, the one found marked " (found)".
std::string describeConfigLookup(const ConfigLookup& lookup, std::string_view indent = "  ");

}  // namespace kavel
