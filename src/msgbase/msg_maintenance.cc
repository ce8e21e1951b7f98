#include "msgbase/msg_maintenance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/header.h"
#include "msgbase/area_files.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"

namespace kavel {

namespace {

constexpr size_t kNumbers = 65536;

int removeWritable(const std::string& name) {
  if (int rc = checkWritable(name); rc != 0) return rc;
  if (::unlink(name.c_str()) == 0) return 0;
  return dosErrorFromErrno(errno);
}

}  // namespace

int deleteMessageFile(AreaPos area, uint16_t number) {
  const std::string& dir = areaDirectory(area);
  if (dir.empty() || number == 0) return kDosPathNotFound;
  const AreaFiles& files = areaFiles(area);
  if (auto odd = files.oddNames.find(number); odd != files.oddNames.end()) {
    return removeWritable(dir + odd->second);
  }
  const int rc = removeWritable(dir + canonicalMessageName(number, files.upperExt));
  if (rc != kDosFileNotFound) return rc;
  return removeWritable(dir + canonicalMessageName(number, !files.upperExt));
}

int writeMessageHeader(AreaPos area, uint16_t number, const StoredMsgHeader& header) {
  std::string name = messageFileName(area, number);
  if (name.empty()) return kDosPathNotFound;
  return patchFile(name, 0, storedHeaderBytes(header));
}

AreaLinks::AreaLinks()
    : replyTo(kNumbers, 0), nextReply(kNumbers, 0), present(kNumbers, false),
      known(kNumbers, false) {}

void readAreaLinks(AreaPos area, const std::vector<uint16_t>& numbers, AreaLinks& links) {
  for (uint16_t n : numbers) {
    if (n == 0) continue;
    links.present[n] = true;
    StoredMsgHeader s;
    if (!readMessageHeader(area, n, s)) continue;
    links.known[n] = true;
    links.replyTo[n] = storedWord(s, kOffReplyTo);
    links.nextReply[n] = storedWord(s, kOffNextReply);
  }
}

LinkRepair unlinkDeleted(AreaPos area, const AreaLinks& links, const std::vector<bool>& gone) {
  LinkRepair out;
  auto isGone = [&](uint16_t n) { return n != 0 && n < gone.size() && gone[n]; };
  std::vector<bool> walked(kNumbers, false);
  std::vector<uint16_t> marks;  // what `walked` holds, cleared after each walk
  for (size_t i = 1; i < kNumbers; ++i) {
    const auto m = static_cast<uint16_t>(i);
    if (!links.known[m] || isGone(m)) continue;
    const uint16_t replyTo = links.replyTo[m], next = links.nextReply[m];
    const bool replyGone = isGone(replyTo), nextGone = isGone(next);
    if (!replyGone && !nextGone) continue;
    uint16_t spliced = next;
    if (nextGone) {
      // Through the deleted messages to the first one left; each is walked once at most.
      uint16_t x = next;
      while (isGone(x) && !walked[x]) {
        walked[x] = true;
        marks.push_back(x);
        x = links.known[x] ? links.nextReply[x] : 0;
      }
      if (isGone(x) || x == m || !links.present[x]) x = 0;
      for (uint16_t w : marks) walked[w] = false;
      marks.clear();
      spliced = x;
    }
    const int rc = patchLinkWords(area, m, {replyTo, replyGone ? uint16_t{0} : replyTo},
                                  {next, spliced});
    if (rc != 0) {
      if (out.failed++ == 0) out.error = rc;
    }
  }
  return out;
}

}  // namespace kavel
