#include "msgbase/msg_maintenance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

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
    : replyTo(kNumbers, 0), nextReply(kNumbers, 0), present(kNumbers, 0), known(kNumbers, 0) {}

namespace {

// Reads the links of numbers [first, last) through the area's directory descriptor. Each
// number is another slot of `links`, so workers never share one; a name that is a link is
// left in `links` to check for the caller (see openTrustedFile).
void readLinksOf(int dirFd, const AreaFiles& files, const uint16_t* first, const uint16_t* last,
                 AreaLinks& links, std::vector<uint16_t>& symlinks) {
  char header[kStoredHeaderSize];
  for (const uint16_t* p = first; p != last; ++p) {
    const uint16_t n = *p;
    auto odd = files.oddNames.find(n);
    const bool isOdd = odd != files.oddNames.end();
    auto open = [&](const std::string& name) {
      return ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    };
    int fd = open(isOdd ? odd->second : canonicalMessageName(n, files.upperExt));
    if (fd < 0 && errno == ENOENT && !isOdd) fd = open(canonicalMessageName(n, !files.upperExt));
    if (fd < 0) {
      if (errno == ELOOP) symlinks.push_back(n);
      continue;
    }
    struct stat st;
    const bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                       ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
    ::close(fd);
    if (!whole) continue;
    StoredMsgHeader s;
    std::copy(header, header + sizeof header, s.bytes.begin());
    links.known[n] = 1;
    links.replyTo[n] = storedWord(s, kOffReplyTo);
    links.nextReply[n] = storedWord(s, kOffNextReply);
  }
}

}  // namespace

void readAreaLinks(AreaPos area, const std::vector<uint16_t>& numbers, AreaLinks& links) {
  std::vector<uint16_t> wanted;
  wanted.reserve(numbers.size());
  for (uint16_t n : numbers) {
    if (n == 0) continue;
    links.present[n] = 1;
    wanted.push_back(n);
  }
  const std::string& dir = areaDirectory(area);
  const int dirFd = dir.empty() ? -1 : ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::vector<uint16_t> symlinks;
  if (dirFd >= 0) {
    // Opening is what costs: a large area is read by a few workers side by side, so that
    // Delete Messages stays near what rm costs. The workers take no signals: those go to
    // the program as before.
    const AreaFiles& files = areaFiles(area);
    const size_t workers =
        wanted.size() < 4096 ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<std::vector<uint16_t>> found(workers);
    std::vector<std::thread> threads;
    const size_t chunk = (wanted.size() + workers - 1) / std::max<size_t>(workers, 1);
    auto part = [&](size_t i) {
      const size_t from = std::min(wanted.size(), i * chunk);
      const size_t to = std::min(wanted.size(), from + chunk);
      readLinksOf(dirFd, files, wanted.data() + from, wanted.data() + to, links, found[i]);
    };
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    size_t started = 1;
    for (; started < workers; ++started) {
      try {
        threads.emplace_back(part, started);
      } catch (const std::system_error&) {
        break;  // no thread to be had: the rest is read here
      }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    part(0);
    for (size_t i = started; i < workers; ++i) part(i);
    for (std::thread& t : threads) t.join();
    ::close(dirFd);
    for (const std::vector<uint16_t>& f : found) symlinks.insert(symlinks.end(), f.begin(), f.end());
  } else {
    symlinks = wanted;
  }
  // Links, and every file of an area whose directory could not be opened: one by one, under
  // the rule for links.
  for (uint16_t n : symlinks) {
    StoredMsgHeader s;
    if (!readMessageHeader(area, n, s)) continue;
    links.known[n] = 1;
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
