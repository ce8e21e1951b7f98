#include "msgbase/area_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

#include "core/config.h"
#include "core/msgtext.h"
#include "platform/text.h"
#include "msgbase/area_files.h"
#include "platform/platform.h"
#include "startup/areas.h"
#include "translate/translate.h"
#include "ui/dialogs.h"
#include "ui/keys.h"

namespace kavel {

MsgList msgList;
AreaOriginState originState;

namespace {

constexpr std::string_view kScanningText = "Scanning Area # ";
constexpr std::string_view kOriginFileName = "ORIGIN";
constexpr std::string_view kCharsetFileName = "CHARSET";
constexpr size_t kOriginMax = 80;
constexpr size_t kCharsetLineMax = 20;
constexpr size_t kSmallFileRead = 4096;  // ORIGIN and CHARSET: only the first line counts
constexpr std::string_view kStampText1 = "Wanna stamp the ";
constexpr std::string_view kStampText2 = "translation into this area?";
constexpr std::string_view kStampOk = "    OK    ";
constexpr std::string_view kStampAbort = "   Abort  ";

bool gOriginFound = false;  // what LoadAreaOrigin gave for originState.originArea
SwitchTranslationFn gSwitchTranslation = nullptr;

// One bit per message number: the scan's duplicate check and its sort in one.
using NumberSet = std::array<uint64_t, 65536 / 64>;
NumberSet gSeen;

bool testBit(const NumberSet& s, uint16_t n) { return (s[n >> 6] >> (n & 63)) & 1; }
void setBit(NumberSet& s, uint16_t n) { s[n >> 6] |= uint64_t{1} << (n & 63); }

// Numbers in the set above `after`.
uint16_t countAbove(const NumberSet& s, uint16_t after) {
  uint32_t count = 0;
  size_t w = after >> 6;
  uint64_t first = s[w] & ~((uint64_t{2} << (after & 63)) - 1);
  count += static_cast<uint32_t>(std::popcount(first));
  for (++w; w < s.size(); ++w) count += static_cast<uint32_t>(std::popcount(s[w]));
  return static_cast<uint16_t>(count);
}

AreaRecord* listAreaRecord(uint16_t area) {
  return msgList.area == area ? areaAt(area) : nullptr;
}

std::vector<MsgEntry>::iterator lowerBound(uint16_t number) {
  return std::lower_bound(msgList.entries.begin() + 1, msgList.entries.end(), number,
                          [](const MsgEntry& e, uint16_t n) { return e.number < n; });
}

// Brings the counters that follow from the list into step with it.
void takeCountsFromList(AreaRecord& a) {
  a.total = msgListCount();
  a.highest = a.total > 0 ? msgList.entries.back().number : 0;
}

uint16_t decrement(uint16_t v) { return v > 0 ? static_cast<uint16_t>(v - 1) : 0; }
uint16_t increment(uint16_t v) { return v < 65535 ? static_cast<uint16_t>(v + 1) : v; }

uint16_t lastReadFromFile(const std::string& path) {
  std::string data;
  // Only a regular file: opening a pipe of that name would wait for a writer.
  if (path.empty() || !fileExists(path) || !readWholeFile(path, data, 2) || data.size() < 2) {
    return 0;
  }
  return static_cast<uint16_t>(static_cast<uint8_t>(data[0]) |
                               (static_cast<uint8_t>(data[1]) << 8));
}

// The real name of a per-area file: as the scan found it, else looked up in the directory.
std::string perAreaFile(uint16_t area, std::string_view name) {
  const std::string& dir = areaDirectory(area);
  if (dir.empty()) return std::string();
  return joinNoCase(dir, name);
}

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

}  // namespace

void setSwitchTranslationHook(SwitchTranslationFn fn) { gSwitchTranslation = fn; }

int msgListIndexOf(uint16_t number) {
  if (number == 0) return 0;
  auto it = lowerBound(number);
  if (it == msgList.entries.end() || it->number != number) return 0;
  return static_cast<int>(it - msgList.entries.begin());
}

void ScanArea(uint16_t area, bool buildList) {
  AreaRecord* a = areaAt(area);
  if (a == nullptr) return;
  bool isListArea = msgList.area == area;
  // Re-reading the pointer of the area being read must not throw the reading position back.
  if (isListArea && a->scanned) WriteLastRead(area);
  StatusBox(std::string(kScanningText) + std::to_string(a->number));

  // A count scan of the area being read keeps its marks in the refreshed list.
  std::vector<uint16_t> keptMarks;
  if (!buildList && isListArea) {
    for (size_t i = 1; i < msgList.entries.size(); ++i) {
      if (msgList.entries[i].markedFlag) keptMarks.push_back(msgList.entries[i].number);
    }
  }

  AreaFiles& f = areaFiles(area);
  f = AreaFiles{};
  f.fromPath = a->path;
  f.dir = a->path.empty() ? std::string() : withTrailingSeparator(resolveNoCase(a->path));
  gSeen.fill(0);
  uint32_t upper = 0, lower = 0;
  const std::string& lastreadName = lastreadFileName;
  if (!f.dir.empty()) {
    listDirectory(f.dir, [&](std::string_view name, bool isFile) {
      if (!isFile) return;  // a directory or a pipe named like a message is no message
      std::optional<uint16_t> n = messageNumberOfName(name);
      if (!n) {
        if (name.substr(0, kTempPrefix.size()) == kTempPrefix) {
          removeStaleTempFile(f.dir, name);
          return;
        }
        if (equalsNoCase(name, lastreadName) && (f.lastreadName.empty() || name == lastreadName)) {
          f.lastreadName = name;
        }
        return;
      }
      std::string_view ext = name.substr(name.size() - 3);
      bool canonical = name[0] != '0' && (ext == "MSG" || ext == "msg");
      if (testBit(gSeen, *n)) {
        if (canonical) f.oddNames.erase(*n);  // 42.msg beside 042.msg: the plain name serves
        return;
      }
      setBit(gSeen, *n);
      if (canonical) {
        (ext == "MSG" ? upper : lower)++;
      } else {
        f.oddNames.emplace(*n, std::string(name));
      }
    });
  }
  f.upperExt = upper > lower;
  f.listed = true;

  uint16_t lastRead = f.lastreadName.empty() ? 0 : lastReadFromFile(f.dir + f.lastreadName);
  a->lastRead = lastRead;
  a->total = countAbove(gSeen, 0);
  a->unread = countAbove(gSeen, lastRead);
  a->highest = 0;
  for (size_t w = gSeen.size(); w-- > 0;) {
    if (gSeen[w] != 0) {
      a->highest = static_cast<uint16_t>(w * 64 + 63 - std::countl_zero(gSeen[w]));
      break;
    }
  }
  a->marked = 0;
  a->scanned = true;

  if (buildList || isListArea) {
    msgList.area = area;
    msgList.entries.assign(1, MsgEntry{});
    msgList.entries.reserve(static_cast<size_t>(a->total) + 1);
    for (size_t w = 0; w < gSeen.size(); ++w) {
      for (uint64_t bits = gSeen[w]; bits != 0; bits &= bits - 1) {
        auto number = static_cast<uint16_t>(w * 64 + std::countr_zero(bits));
        msgList.entries.push_back(MsgEntry{number, number > lastRead, false});
      }
    }
    for (uint16_t m : keptMarks) {
      if (int i = msgListIndexOf(m); i > 0) {
        msgList.entries[i].markedFlag = true;
        a->marked = increment(a->marked);
      }
    }
  }
}

uint16_t ReadLastRead(uint16_t area) {
  if (areaAt(area) == nullptr) return 0;
  return lastReadFromFile(perAreaFile(area, lastreadFileName));
}

void WriteLastRead(uint16_t area) {
  AreaRecord* a = areaAt(area);
  // An area never scanned has no pointer in memory: writing would wipe the one on disk.
  if (a == nullptr || !a->scanned) return;
  const std::string& dir = areaDirectory(area);
  if (dir.empty()) return;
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
  if (a->lastRead != 0 || !tail.empty()) {
    data += static_cast<char>(a->lastRead & 0xFF);
    data += static_cast<char>(a->lastRead >> 8);
  }
  data += tail;
  if (writeFileAtomic(dir + name, data) == 0) f.lastreadName = name;
}

void MarkRead(uint16_t area, uint16_t number) {
  AreaRecord* a = areaAt(area);
  if (a == nullptr) return;
  if (msgList.area == area) {
    if (int i = msgListIndexOf(number); i > 0 && msgList.entries[i].unreadFlag) {
      msgList.entries[i].unreadFlag = false;
      a->unread = decrement(a->unread);
    }
  }
  a->lastRead = number;
}

void SnapToMessage(uint16_t& number, bool forward, uint16_t area) {
  const AreaRecord* a = areaAt(area);
  uint16_t highest = a != nullptr ? a->highest : 0;
  if (number > highest) number = highest;
  if (msgListCount() == 0) {
    number = 0;
    return;
  }
  if (forward) {
    auto it = lowerBound(number);
    number = it == msgList.entries.end() ? msgList.entries.back().number : it->number;
  } else {
    auto it = std::upper_bound(msgList.entries.begin() + 1, msgList.entries.end(), number,
                               [](uint16_t n, const MsgEntry& e) { return n < e.number; });
    number = it == msgList.entries.begin() + 1 ? msgList.entries[1].number : (it - 1)->number;
  }
}

void SortList(uint16_t area) {
  AreaRecord* a = listAreaRecord(area);
  if (a == nullptr) return;
  msgList.entries[0] = MsgEntry{};
  std::stable_sort(msgList.entries.begin() + 1, msgList.entries.end(),
                   [](const MsgEntry& x, const MsgEntry& y) { return x.number < y.number; });
  takeCountsFromList(*a);
}

void ListAdd(uint16_t number, uint16_t area, bool unreadFlag) {
  AreaRecord* a = listAreaRecord(area);
  if (a == nullptr) {
    CountAdded(number, area);
    return;
  }
  a->written = true;
  if (number == 0) return;
  auto it = lowerBound(number);
  if (it != msgList.entries.end() && it->number == number) return;  // counted already
  msgList.entries.insert(it, MsgEntry{number, unreadFlag, false});
  if (unreadFlag) a->unread = increment(a->unread);
  takeCountsFromList(*a);
}

void CountAdded(uint16_t number, uint16_t area) {
  AreaRecord* a = areaAt(area);
  if (a == nullptr) return;
  if (msgList.area == area) {
    ListAdd(number, area, number > a->lastRead);  // keeps the list in step with the counters
    return;
  }
  a->written = true;
  if (number > a->highest) {
    a->highest = number;
    a->total = increment(a->total);
    if (number > a->lastRead) a->unread = increment(a->unread);
  }
}

void ListRemove(uint16_t number, uint16_t area) {
  AreaRecord* a = areaAt(area);
  if (a == nullptr || a->total == 0) return;
  if (msgList.area != area) {
    if (a->scanned) ScanArea(area, false);  // no list to take it from: count afresh
    return;
  }
  int i = msgListIndexOf(number);
  if (i == 0) return;
  const MsgEntry gone = msgList.entries[i];
  msgList.entries.erase(msgList.entries.begin() + i);
  if (gone.unreadFlag) a->unread = decrement(a->unread);
  if (gone.markedFlag) a->marked = decrement(a->marked);
  takeCountsFromList(*a);
}

bool LoadAreaOrigin(uint16_t area) {
  if (area == originState.originArea && area != 0) return gOriginFound;
  originState.originArea = area;
  originState.areaOrigin.clear();
  gOriginFound = false;
  std::string line;
  if (areaAt(area) == nullptr || !firstLine(perAreaFile(area, kOriginFileName), line)) return false;
  assignCut(originState.areaOrigin, line, kOriginMax);
  gOriginFound = true;
  return true;
}

void LoadAreaCharset(uint16_t area) {
  if (!translationsAvailable() || areaAt(area) == nullptr) return;
  TranslateState& t = translateState;
  t.areaIndex = config.translation;
  std::string line;
  if (firstLine(perAreaFile(area, kCharsetFileName), line)) {
    std::string cut = cutTo(line, kCharsetLineMax);
    uint8_t found = findTranslation(wordAt(cut, 1));
    msgCharset = found;
    if (found != kTranslationNotFound) t.areaIndex = found;
  }
  if (t.activeIndex != t.areaIndex) {
    // Without the switch the old tables stay in force, and so does their index.
    if (gSwitchTranslation == nullptr || gSwitchTranslation(t.areaIndex, true) != 0) return;
  }
  t.activeIndex = t.areaIndex;
}

void StampAreaCharset(uint16_t area) {
  if (!translationsAvailable() || areaAt(area) == nullptr) return;
  std::string name = trimBlanks(translateState.currentTranslation.name);
  setDialogText(1, std::string(kStampText1) + name);
  setDialogText(2, kStampText2);
  setDialogText(3, "");
  setDialogButton(1, kStampOk);
  setDialogButton(2, kStampAbort);
  setDialogButton(3, "");
  if (DialogBox() != 1) return;
  const std::string& dir = areaDirectory(area);
  if (dir.empty()) return;
  writeFileAtomic(perAreaFile(area, kCharsetFileName), name + "\r\n");
}

bool ScanAllAreas() {
  for (uint16_t p = 1; p <= areaCount(); ++p) {
    const AreaRecord* a = areaAt(p);
    if (a == nullptr) break;
    if (!a->dontScan && a->name != kStoreAreaName) ScanArea(p, false);
    if (KeyPressed() && ReadKeyCode() == kEsc) return false;
  }
  return true;
}

void resetMsgbaseState() {
  msgList = MsgList{};
  originState = AreaOriginState{};
  gOriginFound = false;
  resetAreaFiles();
}

}  // namespace kavel
