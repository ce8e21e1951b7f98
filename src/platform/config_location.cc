#include "platform/config_location.h"

#include <cstdlib>

#include "platform/platform.h"

namespace kavel {

namespace {

constexpr std::string_view kUserSubdirectory = "kavel/";
constexpr std::string_view kFoundMark = " (found)";

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

}  // namespace

std::string userConfigDirectory() {
  // A relative XDG_CONFIG_HOME is to be ignored, as the XDG base directory rules say.
  std::string base = environment("XDG_CONFIG_HOME");
  if (base.empty() || base[0] != '/') {
    std::string home = environment("HOME");
    if (home.empty()) return "";
    base = withTrailingSeparator(home) + ".config";
  }
  return withTrailingSeparator(base) + std::string(kUserSubdirectory);
}

ConfigLookup findDefaultConfig(const std::string& programDir, std::string_view name) {
  ConfigLookup r;
  std::vector<std::string> places = {programDir};
  std::string user = userConfigDirectory();
  if (!user.empty() && user != withTrailingSeparator(programDir)) places.push_back(user);
  for (const std::string& dir : places) {
    std::string candidate = joinNoCase(dir, name);
    r.looked.push_back(candidate);
    if (!r.found && fileExists(candidate)) {
      r.found = true;
      r.path = candidate;
    }
  }
  if (!r.found) r.path = r.looked.back();
  return r;
}

std::string describeConfigLookup(const ConfigLookup& lookup, std::string_view indent) {
  std::string out;
  for (const std::string& place : lookup.looked) {
    out += indent;
    out += place;
    if (lookup.found && place == lookup.path) out += kFoundMark;
    out += '\n';
  }
  return out;
}

}  // namespace kavel
