#include "msgbase/area_files.h"

#include <deque>

#include "platform/platform.h"
#include "core/area_table.h"

namespace kavel {

namespace {

// index = area position; a deque, so a reference handed out stays valid when it grows
std::deque<AreaFiles> gAreaFiles;
AreaFiles gNoArea;                  // what an unknown position gets (never remembered)

}  // namespace

AreaFiles& areaFiles(AreaPos area) {
  if (areaAt(area) == nullptr) {
    gNoArea = AreaFiles{};
    return gNoArea;
  }
  if (gAreaFiles.size() <= area.value) gAreaFiles.resize(static_cast<size_t>(area.value) + 1);
  return gAreaFiles[area.value];
}

const std::string& areaDirectory(AreaPos area) {
  AreaFiles& f = areaFiles(area);
  const AreaRecord* a = areaAt(area);
  if (a != nullptr && (f.dir.empty() || f.fromPath != a->path)) {
    // A position that now names another directory starts over.
    if (f.fromPath != a->path) f = AreaFiles{};
    f.fromPath = a->path;
    f.dir = a->path.empty() ? std::string() : withTrailingSeparator(resolveNoCase(a->path));
  }
  return f.dir;
}

std::optional<uint16_t> messageNumberOfName(std::string_view name) {
  // Shortest form "1.msg"; digits before the only dot.
  if (name.size() < 5 || name.size() > 255) return std::nullopt;
  size_t dot = name.size() - 4;
  if (name[dot] != '.' || !equalsNoCase(name.substr(dot + 1), "msg")) return std::nullopt;
  uint32_t value = 0;
  for (size_t i = 0; i < dot; ++i) {
    char c = name[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
    if (value > 65535) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return static_cast<uint16_t>(value);
}

std::string canonicalMessageName(uint16_t number, bool upperExt) {
  return std::to_string(number) + (upperExt ? ".MSG" : ".msg");
}

void resetAreaFiles() {
  gAreaFiles.clear();
  gNoArea = AreaFiles{};
}

}  // namespace kavel
