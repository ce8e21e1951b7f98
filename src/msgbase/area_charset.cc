#include "msgbase/area_charset.h"

#include <string>

#include "msgbase/area_files.h"
#include "platform/platform.h"
#include "startup/areas.h"

namespace kavel {

namespace {
constexpr std::string_view kCharsetFileName = "CHARSET";
}  // namespace

int WriteAreaCharset(uint16_t area, std::string_view name) {
  if (areaAt(area) == nullptr) return kDosPathNotFound;
  const std::string& dir = areaDirectory(area);
  if (dir.empty() || !directoryExists(dir)) return kDosPathNotFound;
  return writeFileAtomic(joinNoCase(dir, kCharsetFileName), std::string(name) + "\r\n");
}

}  // namespace kavel
