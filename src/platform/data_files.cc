#include "platform/data_files.h"

#include "platform/platform.h"

namespace kavel {

namespace {

constexpr std::string_view kInstalledDataDir = "share/kavel/";

// The file in dir, whatever the case of its name; "" when there is none.
std::string fileIn(const std::string& dir, std::string_view name) {
  if (dir.empty()) return "";
  std::string path = joinNoCase(dir, name);
  return fileExists(path) ? path : "";
}

}  // namespace

std::string dataFileDirectory(std::string_view baseDir) {
  return withTrailingSeparator(baseDir.empty() ? programDirectory() : std::string(baseDir));
}

std::string installedDataDirectory(std::string_view baseDir) {
  std::string dir = dataFileDirectory(baseDir);
  // "/usr/bin/" gives "/usr/share/kavel/". The program directory comes from /proc/self/exe,
  // which has no symbolic links left in it, so taking the parent by its name is the same as
  // following "..", and reads better in messages.
  std::string trimmed = dir.substr(0, dir.size() - 1);
  size_t slash = trimmed.find_last_of('/');
  std::string last = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return dir + "../" + std::string(kInstalledDataDir);
  return trimmed.substr(0, slash + 1) + std::string(kInstalledDataDir);
}

std::string findDataFile(std::string_view name, std::string_view baseDir) {
  if (name.empty()) return "";
  std::string found = fileIn(dataFileDirectory(baseDir), name);
  if (found.empty()) found = fileIn(installedDataDirectory(baseDir), name);
  return found;
}

}  // namespace kavel
