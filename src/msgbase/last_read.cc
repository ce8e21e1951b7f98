#include "msgbase/last_read.h"

#include <map>

#include "core/area_table.h"
#include "core/config.h"
#include "msgbase/area_files.h"
#include "msgbase/area_settings.h"
#include "platform/platform.h"

namespace kavel {

namespace {
std::map<AreaPos, UnsavedLastRead> gUnsaved;
}  // namespace

uint16_t lastReadFromFile(const std::string& path) {
  std::string data;
  // Only a regular file: opening a pipe of that name would wait for a writer.
  if (path.empty() || !fileExists(path) || !readWholeFile(path, data, 2) || data.size() < 2) {
    return 0;
  }
  return static_cast<uint16_t>(static_cast<uint8_t>(data[0]) |
                               (static_cast<uint8_t>(data[1]) << 8));
}

std::string lastReadBytes(uint16_t number) {
  return {static_cast<char>(number & 0xFF), static_cast<char>(number >> 8)};
}

uint16_t ReadLastRead(AreaPos area) {
  if (areaAt(area) == nullptr) return 0;
  return lastReadFromFile(perAreaFile(area, lastreadFileName));
}

int WriteLastRead(AreaPos area) {
  AreaRecord* a = areaAt(area);
  // An area never scanned has no pointer in memory: writing would wipe the one on disk.
  if (a == nullptr || !a->scanned) return 0;
  const std::string& dir = areaDirectory(area);
  if (dir.empty()) return 0;
  AreaFiles& f = areaFiles(area);
  std::string name = f.lastreadName;
  if (name.empty()) name = f.listed ? lastreadFileName : fileNameOf(joinNoCase(dir, lastreadFileName));
  // Words after the first belong to other users of a multi-user program: they are kept.
  std::string tail;
  if (!f.lastreadName.empty() && fileExists(dir + name) && readWholeFile(dir + name, tail) &&
      tail.size() > 2) {
    tail.erase(0, 2);
  } else {
    tail.clear();
  }
  std::string data;
  if (a->lastRead != 0 || !tail.empty()) data = lastReadBytes(a->lastRead);
  data += tail;
  const int rc = writeFileAtomic(dir + name, data);
  if (rc == 0) f.lastreadName = name;
  noteLastReadWrite(area, dir + name, rc);
  return rc;
}

void noteLastReadWrite(AreaPos area, const std::string& path, int rc) {
  const AreaRecord* a = areaAt(area);
  if (rc == 0 || a == nullptr) {
    gUnsaved.erase(area);
    return;
  }
  gUnsaved[area] = UnsavedLastRead{area, a->echoTag.empty() ? a->name : a->echoTag, path, rc};
}

std::vector<UnsavedLastRead> unsavedLastReads() {
  std::vector<UnsavedLastRead> out;
  for (const auto& [area, u] : gUnsaved) out.push_back(u);
  return out;
}

std::vector<std::string> unsavedLastReadLines() {
  std::vector<std::string> lines;
  for (const UnsavedLastRead& u : unsavedLastReads()) {
    lines.push_back("Last-read pointer of " + u.label + " not saved in " + u.path + ": " +
                    fileErrorText(u.error));
  }
  return lines;
}

void resetLastReadState() { gUnsaved.clear(); }

}  // namespace kavel
