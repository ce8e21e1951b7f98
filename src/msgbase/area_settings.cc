#include "msgbase/area_settings.h"

#include <optional>
#include <vector>

#include "core/area_table.h"
#include "core/config.h"
#include "core/msgtext.h"
#include "msgbase/area_files.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "translate/charsets.h"
#include "translate/translate.h"

namespace kavel {

AreaOriginState originState;

namespace {

constexpr std::string_view kOriginFileName = "ORIGIN";
constexpr size_t kOriginMax = 80;
constexpr size_t kCharsetLineMax = 20;
constexpr size_t kSmallFileRead = 4096;  // ORIGIN and CHARSET: only the first line counts

bool gOriginFound = false;  // what LoadAreaOrigin gave for originState.originArea

// The real name of a per-area file: as the scan found it, else looked up in the directory.
}  // namespace

std::string perAreaFile(AreaPos area, std::string_view name) {
  const std::string& dir = areaDirectory(area);
  if (dir.empty()) return std::string();
  return joinNoCase(dir, name);
}

namespace {

// The CHARSET file to read when entering the area: the spelling the scan of the entry found
// (or the stamp wrote since), else the plain name. Looking it up without regard to case would
// list the whole directory again, the largest area's 65 535 names at every entry.
std::string charsetFileToRead(AreaPos area) {
  const AreaFiles& f = areaFiles(area);
  const std::string& dir = areaDirectory(area);
  if (!f.listed || dir.empty()) return perAreaFile(area, kCharsetFileName);
  return dir + (f.charsetName.empty() ? std::string(kCharsetFileName) : f.charsetName);
}

}  // namespace

// The first line of a small text file; false when it cannot be read or holds no line.
bool firstLine(const std::string& path, std::string& line) {
  std::string data;
  if (path.empty() || !fileExists(path) || !readWholeFile(path, data, kSmallFileRead)) {
    return false;
  }
  std::vector<std::string> lines = splitTextLines(data);
  if (lines.empty()) return false;
  line = std::move(lines.front());
  return true;
}



bool LoadAreaOrigin(AreaPos area) {
  if (area == originState.originArea && area) return gOriginFound;
  originState.originArea = area;
  originState.areaOrigin.clear();
  gOriginFound = false;
  std::string line;
  if (areaAt(area) == nullptr || !firstLine(perAreaFile(area, kOriginFileName), line)) return false;
  assignCut(originState.areaOrigin, line, kOriginMax);
  gOriginFound = true;
  return true;
}

bool LoadAreaCharset(AreaPos area) {
  if (!translationsAvailable() || areaAt(area) == nullptr) return false;
  TranslateState& t = translateState;
  t.areaIndex = config.translation;
  t.areaUtf8 = false;
  std::string line;
  if (firstLine(charsetFileToRead(area), line)) {
    std::string cut = cutTo(line, kCharsetLineMax);
    uint8_t found = findTranslation(wordAt(cut, 1));
    if (found != kTranslationNotFound) {
      t.areaIndex = found;
    } else if (std::optional<Charset> cs = charsetByName(wordAt(cut, 1)); cs && cs->isUtf8()) {
      t.areaUtf8 = true;
    }
  }
  return true;
}

std::optional<Charset> areaCharsetSet(AreaPos area) {
  std::string line;
  if (areaAt(area) == nullptr || !firstLine(charsetFileToRead(area), line)) return std::nullopt;
  return charsetByName(wordAt(cutTo(line, kCharsetLineMax), 1));
}

int writeAreaCharset(AreaPos area, std::string_view name) {
  if (areaAt(area) == nullptr) return kDosPathNotFound;
  const std::string& dir = areaDirectory(area);
  if (dir.empty() || !directoryExists(dir)) return kDosPathNotFound;
  // Written under the name already there in whatever case (looked up afresh: another program
  // may have made one since the scan), and read back under that name from now on.
  const std::string path = perAreaFile(area, kCharsetFileName);
  const int rc = writeFileAtomic(path, std::string(name) + "\r\n");
  AreaFiles& f = areaFiles(area);
  if (rc == 0 && f.listed) f.charsetName = fileNameOf(path);
  return rc;
}

void resetAreaSettings() {
  originState = AreaOriginState{};
  gOriginFound = false;
}

}  // namespace kavel
