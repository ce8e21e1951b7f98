#include "msgbase/area_scan.h"

#include <array>
#include <bit>
#include <string_view>
#include <vector>

#include "core/area_table.h"
#include "core/config.h"
#include "msgbase/area_files.h"
#include "msgbase/area_settings.h"
#include "msgbase/last_read.h"
#include "msgbase/message_base.h"
#include "msgbase/msg_list.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"
#include "ui/keys.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

constexpr std::string_view kScanningText = "Scanning Area # ";

// One bit per message number: the scan's duplicate check and its sort in one.
using NumberSet = std::array<uint64_t, 65536 / 64>;
NumberSet gSeen;

bool testBit(const NumberSet& s, uint16_t n) { return (s[n >> 6] >> (n & 63)) & 1; }
void setBit(NumberSet& s, uint16_t n) { s[n >> 6] |= uint64_t{1} << (n & 63); }

// Numbers in the set above `after`. Most words of a set are empty, and counting the bits of
// one may be a library call: those are passed over.
uint16_t countAbove(const NumberSet& s, uint16_t after) {
  uint32_t count = 0;
  size_t w = after >> 6;
  uint64_t first = s[w] & ~((uint64_t{2} << (after & 63)) - 1);
  count += static_cast<uint32_t>(std::popcount(first));
  for (++w; w < s.size(); ++w)
    if (s[w] != 0) count += static_cast<uint32_t>(std::popcount(s[w]));
  return static_cast<uint16_t>(count);
}

AreaPos gStartupList;  // the area whose list the start-up scan built, until the next scan

// The spelling of a per-area file that a lookup without regard to case would pick: the name itself when it is there,
// else the first of the others in byte order.
void noteSpelling(std::string& kept, std::string_view name, std::string_view wanted) {
  if (!equalsNoCase(name, wanted) || kept == wanted) return;
  if (kept.empty() || name == wanted || name < kept) kept = name;
}

uint16_t increment(uint16_t v) { return v < 65535 ? static_cast<uint16_t>(v + 1) : v; }

}  // namespace

void scanAreaNumbers(AreaPos area, bool buildList, const NumberLister& list) {
  gStartupList = kNoArea;
  AreaRecord* a = areaAt(area);
  if (a == nullptr) return;
  bool isListArea = msgList.area == area;
  // Re-reading the pointer of the area being read must not throw the reading position back.
  if (isListArea && a->scanned) messageBase(area).writeLastRead(area);
  StatusBox(std::string(kScanningText) + std::to_string(a->number));

  // A count scan of the area being read keeps its marks in the refreshed list.
  std::vector<uint16_t> keptMarks;
  if (!buildList && isListArea) {
    for (size_t i = 1; i < msgList.entries.size(); ++i) {
      if (msgList.entries[i].markedFlag) keptMarks.push_back(msgList.entries[i].number);
    }
  }

  gSeen.fill(0);
  const uint16_t lastRead = list([](uint16_t n) { setBit(gSeen, n); });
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

void ScanArea(AreaPos area, bool buildList) {
  const AreaRecord* a = areaAt(area);
  if (a == nullptr) return;
  scanAreaNumbers(area, buildList, [&](const std::function<void(uint16_t)>& add) {
    AreaFiles& f = areaFiles(area);
    f = AreaFiles{};
    f.fromPath = a->path;
    f.dir = a->path.empty() ? std::string() : withTrailingSeparator(resolveNoCase(a->path));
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
          noteSpelling(f.charsetName, name, kCharsetFileName);
          return;
        }
        std::string_view ext = name.substr(name.size() - 3);
        bool canonical = name[0] != '0' && (ext == "MSG" || ext == "msg");
        if (testBit(gSeen, *n)) {
          if (canonical) f.oddNames.erase(*n);  // 42.msg beside 042.msg: the plain name serves
          return;
        }
        add(*n);
        if (canonical) {
          (ext == "MSG" ? upper : lower)++;
        } else {
          f.oddNames.emplace(*n, std::string(name));
        }
      });
    }
    f.upperExt = upper > lower;
    f.listed = true;

    return f.lastreadName.empty() ? uint16_t{0} : lastReadFromFile(f.dir + f.lastreadName);
  });
}

bool ScanAllAreas() {
  const bool startUp = !msgList.area;
  bool listed = false;
  bool done = true;
  for (AreaPos p{1}; p.value <= areaCount(); ++p.value) {
    const AreaRecord* a = areaAt(p);
    if (a == nullptr) break;
    if (!a->dontScan && a->name != kStoreAreaName) {
      const bool list = startUp && p == config.netmailArea;
      messageBase(p).scan(p, list);
      listed = listed || list;
    }
    if (keyPressed() && ReadKeyCode() == kEsc) {
      done = false;
      break;
    }
  }
  gStartupList = listed ? config.netmailArea : kNoArea;
  return done;
}

bool takeStartupList(AreaPos area) {
  const bool fresh = area && gStartupList == area && msgList.area == area;
  gStartupList = kNoArea;
  return fresh;
}

void resetMsgbaseState() {
  gStartupList = kNoArea;
  resetMsgList();
  resetAreaSettings();
  resetAreaFiles();
  resetLastReadState();
}

}  // namespace kavel
