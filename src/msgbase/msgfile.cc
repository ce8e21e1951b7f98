#include "msgbase/msgfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "platform/text.h"
#include "msgbase/area_files.h"
#include "msgbase/msg_list.h"
#include "msgbase/msg_maintenance.h"
#include "msgbase/area_settings.h"
#include "msgbase/area_scan.h"
#include "platform/platform.h"
#include "msgbase/activity_log.h"
#include "core/area_table.h"
#include "translate/translate.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

constexpr std::string_view kReadingText = "Reading message # ";
constexpr std::string_view kSavingText = "Saving message # ";
constexpr std::string_view kSysopName = "SYSOP";
constexpr std::string_view kLineEnd = "\r\n";
constexpr uint16_t kHighestNumber = 65535;


// A directory, a pipe or a device is no message file, and a pipe named 5.MSG must not hang
// the reader; a link another user put into the area leads nowhere.
int openMessageFile(const std::string& name, int flags, int& dosError) {
  return openTrustedFile(name, flags, &dosError);
}

enum class HeaderRead { ok, cannotOpen, shortHeader };

// The stored header of a message file.
HeaderRead readStoredHeader(const std::string& name, StoredMsgHeader& s, int& dosError) {
  int fd = openMessageFile(name, O_RDONLY, dosError);
  if (fd < 0) return HeaderRead::cannotOpen;
  ssize_t n = readFully(fd, s.bytes.data(), kStoredHeaderSize);
  ::close(fd);
  if (n != static_cast<ssize_t>(kStoredHeaderSize)) {
    dosError = kDosDiskReadError;
    return HeaderRead::shortHeader;
  }
  return HeaderRead::ok;
}

// Puts one word of a message's stored header in place: the 190 bytes go back in one write.
int patchHeaderWord(const std::string& name, StoredMsgHeader& s, size_t offset, uint16_t v) {
  setStoredWord(s, offset, v);
  return patchFile(name, 0, storedHeaderBytes(s));
}

bool nameTaken(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// A number is free only when no spelling of it that a scan would count is present.
bool numberTaken(const std::string& dir, uint16_t n, bool upperExt, const AreaFiles& files) {
  if (nameTaken(dir + canonicalMessageName(n, !upperExt))) return true;
  auto odd = files.oddNames.find(n);
  return odd != files.oddNames.end() && nameTaken(dir + odd->second);
}

// Opens one message file for reading: the name the area's last scan knows, else the other case
// of the extension (another program may have written it since). Never waits: a pipe or a device
// under a message's name must not block a search. With anyFile (a caller that reads only the
// 190-byte header) the extra fstat that refuses them is left out: opened without blocking, a
// pipe or a terminal gives no header and a directory fails to read, which counts as no message.
// A caller that reads to the end needs the check, or a device like /dev/zero would never end.
int openMessageNoWait(AreaPos area, uint16_t number, bool anyFile) {
  const std::string& dir = areaDirectory(area);
  if (dir.empty()) return -1;
  AreaFiles& files = areaFiles(area);
  // One buffer for every name: the next-to-sysop walk opens thousands.
  static std::string name;
  auto canonical = [&](bool upperExt) {
    name.assign(dir);
    char digits[8];
    name.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
    name.append(upperExt ? ".MSG" : ".msg");
  };
  auto open = [&] {
    if (!anyFile) return openTrustedFile(name, O_RDONLY);
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    // A link: followed only when it may be trusted.
    return fd < 0 && errno == ELOOP ? openTrustedFile(name, O_RDONLY) : fd;
  };
  if (auto odd = files.oddNames.find(number); odd != files.oddNames.end()) {
    name.assign(dir).append(odd->second);
  } else {
    canonical(files.upperExt);
  }
  int fd = open();
  if (fd >= 0 || errno != ENOENT) return fd;
  canonical(!files.upperExt);
  return open();
}

// True when the rest of the file from the current offset holds no CR. The offset is put back;
// a file that cannot seek counts as having one.
bool restWithoutCr(int fd) {
  off_t start = ::lseek(fd, 0, SEEK_CUR);
  if (start < 0) return false;
  char block[kBodyBlockSize];
  bool found = false;
  for (;;) {
    ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (std::memchr(block, '\x0D', static_cast<size_t>(n)) != nullptr) {
      found = true;
      break;
    }
  }
  if (::lseek(fd, start, SEEK_SET) != start) return false;
  return !found;
}


// Status box text with a number.
std::string withNumber(std::string_view text, uint16_t n) {
  return std::string(text) + std::to_string(n);
}

// The complete file goes to a temporary name first, then to the first free number from n on:
// it appears under its number whole or not at all, and a number another program took
// meanwhile is skipped. Then the log entry and the area's counters.
// 1.msg of a netmail or echomail area is the tosser's high-water mark: never exported.
uint32_t lowestNewNumber(const AreaRecord& a) { return a.kind == kAreaLocal ? 1 : 2; }


int publishNewMessage(AreaPos area, uint16_t n, const std::string& content,
                      const MsgHeader& logged, LogAction action, bool isCurrent,
                      std::string_view statusText, uint16_t* savedNumber, AreaPos sourceArea) {
  AreaRecord* a = areaAt(area);
  const std::string dir = areaDirectory(area);
  if (dir.empty()) return kDosPathNotFound;
  std::string temp;
  if (int rc = writeTempFile(dir, content, temp); rc != 0) return rc;

  const AreaFiles& files = areaFiles(area);
  // Lower case even in an area of "N.MSG" files: crashmail and its kin skip any other name.
  constexpr bool upperExt = false;
  bool collided = false;
  for (;;) {
    int rc = kPublishTaken;
    if (!numberTaken(dir, n, upperExt, files)) {
      rc = publishNewFile(temp, dir + canonicalMessageName(n, upperExt));
      if (rc == 0) break;
      if (rc != kPublishTaken) return rc;  // the temporary file is gone already
    }
    collided = true;
    // Count the area again and go on above its highest message, so a new message never fills
    // a gap below numbers a tosser wrote meanwhile; at least one further, in case the taken
    // name is one the scan cannot count.
    ScanArea(area, false);
    uint32_t next = std::max({uint32_t{n} + 1, uint32_t{a->highest} + 1, lowestNewNumber(*a)});
    if (next > kHighestNumber) {
      removeFile(temp);
      return kAreaFullError;
    }
    n = static_cast<uint16_t>(next);
    StatusBox(withNumber(statusText, n));
  }

  noteNewMessage(area, n, logged, action, isCurrent, collided, savedNumber, sourceArea);
  return 0;
}

}  // namespace

std::string newMessageBody(MsgHeader& header, AreaKind kind, MsgLines& text,
                           std::span<const std::string> notes, std::string_view replyToId,
                           std::string_view bodyTail, std::span<const std::string> trailer) {
  prepareRoute(header);
  if (isFromUs(header) || isToUs(header)) {
    header.attributes &= static_cast<uint16_t>(~kAttrInTransit);
  } else {
    header.attributes |= kAttrInTransit;
  }
  std::string content;
  appendLines(content, kludgeLinesForSave(header, kind, replyToId));
  appendLines(content, notes);
  writeBody(text, content, false);
  content += bodyTail;
  for (const std::string& line : trailer) {
    content += line;
    content += kLineEnd;
  }
  content += '\0';
  return content;
}

void noteNewMessage(AreaPos area, uint16_t n, const MsgHeader& logged, LogAction action,
                    bool isCurrent, bool recount, uint16_t* savedNumber, AreaPos sourceArea) {
  AreaRecord* a = areaAt(area);
  LogEntry(logged, area, n, action, sourceArea);
  if (recount) {
    // Someone else wrote into the area meanwhile: count it afresh (the new message included).
    messageBase(area).scan(area, false);
  } else if (isCurrent) {
    ListAdd(n, area, false);
  } else {
    CountAdded(n, area);
  }
  if (a != nullptr) a->written = true;
  if (savedNumber != nullptr) *savedNumber = n;
}

uint16_t firstNewNumber(const AreaRecord& a) {
  return static_cast<uint16_t>(std::max<uint32_t>(a.highest + 1u, lowestNewNumber(a)));
}

// Reads only the 190-byte stored header of a message; false when the file does not open or is
// shorter than a header.
bool readMessageHeader(AreaPos area, uint16_t number, StoredMsgHeader& out) {
  int fd = openMessageNoWait(area, number, true);
  if (fd < 0) return false;
  ssize_t got = readFully(fd, out.bytes.data(), kStoredHeaderSize);
  ::close(fd);
  return got == static_cast<ssize_t>(kStoredHeaderSize);
}

bool readMessageHeader(AreaPos area, uint16_t number, MsgHeader& out) {
  StoredMsgHeader stored;
  if (!readMessageHeader(area, number, stored)) return false;
  out = loadHeader(stored);
  return true;
}

namespace {

// The numeric fields by their place in the stored header.
struct WordField {
  uint16_t HeaderWords::*field;
  size_t offset;
};
constexpr WordField kWordFields[] = {
    {&HeaderWords::destNet, kOffDestNet},     {&HeaderWords::destNode, kOffDestNode},
    {&HeaderWords::origNet, kOffOrigNet},     {&HeaderWords::origNode, kOffOrigNode},
    {&HeaderWords::cost, kOffCost},           {&HeaderWords::replyTo, kOffReplyTo},
    {&HeaderWords::nextReply, kOffNextReply}, {&HeaderWords::attributes, kOffAttribute},
};

}  // namespace

bool readHeaderWords(AreaPos area, uint16_t number, HeaderWords& out) {
  StoredMsgHeader stored;
  if (!readMessageHeader(area, number, stored)) return false;
  for (const WordField& f : kWordFields) out.*f.field = storedWord(stored, f.offset);
  return true;
}

int patchHeaderWords(AreaPos area, uint16_t number, const HeaderWords& words) {
  StoredMsgHeader stored;
  if (!readMessageHeader(area, number, stored)) {
    const int rc = messageOpenError(area, number);
    return rc != 0 ? rc : kDosDiskReadError;
  }
  for (const WordField& f : kWordFields) setStoredWord(stored, f.offset, words.*f.field);
  return writeMessageHeader(area, number, stored);
}

int messageReadProblem(AreaPos area, uint16_t number) {
  char block[kStoredHeaderSize];
  size_t got = 0;
  const int rc = readMessageBlocks(area, number, block, sizeof block, [&](std::string_view b) {
    got += b.size();
    return got < kStoredHeaderSize;
  });
  if (rc != 0) return rc;
  return got < kStoredHeaderSize ? kDosDiskReadError : 0;
}

bool messageExists(AreaPos area, uint16_t number) {
  const std::string name = messageFileName(area, number);
  return !name.empty() && fileExists(name);
}

int loadBody(int fd, Message& m, BodyReadStop* stop) {
  const off_t bodyStart = ::lseek(fd, 0, SEEK_CUR);
  char block[kBodyBlockSize];
  ssize_t n;
  do {
    n = ::read(fd, block, sizeof block);
  } while (n < 0 && errno == EINTR);
  // Nearly every message has a CR in its first block; only one without looks further.
  const bool lfEndsLines =
      n <= 0 || (std::memchr(block, '\x0D', static_cast<size_t>(n)) == nullptr &&
                 (static_cast<size_t>(n) < sizeof block || restWithoutCr(fd)));
  BodyParser parser(m, lfEndsLines);
  int result = 0;
  for (;;) {
    if (n < 0) {
      if (errno == EINTR) {
        n = ::read(fd, block, sizeof block);
        continue;
      }
      result = dosErrorFromErrno(errno);
      break;
    }
    if (n == 0) break;
    if (!parser.feed(std::string_view(block, static_cast<size_t>(n)))) break;
    n = ::read(fd, block, sizeof block);
  }
  parser.finish();
  if (stop != nullptr) {
    stop->cut = parser.stopped && bodyStart >= 0;
    stop->restOffset = static_cast<uint64_t>(std::max<off_t>(bodyStart, 0)) +
                       parser.storedLineStart;
    stop->keepLines = parser.storedLineFirst - 1;
    stop->lfEndsLines = lfEndsLines;
    stop->readError = result;
  }
  return result;
}


std::string messageFileName(AreaPos area, uint16_t number) {
  const std::string& dir = areaDirectory(area);
  if (dir.empty()) return std::string();
  const AreaFiles& files = areaFiles(area);
  if (auto odd = files.oddNames.find(number); odd != files.oddNames.end()) {
    return dir + odd->second;
  }
  std::string name = dir + canonicalMessageName(number, files.upperExt);
  if (!nameTaken(name)) {
    // Another program may have written the other case since the last scan.
    std::string other = dir + canonicalMessageName(number, !files.upperExt);
    if (nameTaken(other)) return other;
  }
  return name;
}

ReadResult readMessage(AreaPos area, uint16_t number, Message& out) {
  AreaRecord* a = areaAt(area);
  if (a == nullptr) return ReadResult::cannotOpen;
  if (a->total == 0) return ReadResult::ok;
  StatusBox(withNumber(kReadingText, number));

  int err = 0;
  int fd = openMessageFile(messageFileName(area, number), O_RDONLY, err);
  if (fd < 0) return ReadResult::cannotOpen;
  StoredMsgHeader stored;
  if (readFully(fd, stored.bytes.data(), kStoredHeaderSize) !=
      static_cast<ssize_t>(kStoredHeaderSize)) {
    ::close(fd);
    return ReadResult::shortHeader;
  }

  out.msgId.clear();
  out.replyId.clear();
  out.charset = translateState.areaIndex;
  out.header = loadHeader(stored);
  BodyReadStop stop;
  stop.area = area;
  stop.number = number;
  struct stat st;
  if (::fstat(fd, &st) == 0) stop.fileSize = st.st_size;
  loadBody(fd, out, &stop);  // a read error part-way keeps what was read: the header is good
  ::close(fd);
  out.stop = stop;
  // The file only: the header shown keeps its bits.
  if (completeReadMessage(*a, out)) markReceived(number, area);
  return ReadResult::ok;
}

bool completeReadMessage(const AreaRecord& a, Message& out) {
  MsgHeader& h = out.header;
  const std::string to = upperCase(h.toName);
  const bool receive =
      ((!config.sysopName.empty() && to == upperCase(config.sysopName)) || to == kSysopName) &&
      isToUs(h) && (h.attributes & kAttrPrivate) != 0 && (h.attributes & kAttrReceived) == 0;
  if (a.kind == kAreaNetmail) {
    if (h.origAddr.zone == 0) h.origAddr.zone = config.mainAddress.zone;
    if (h.destAddr.zone == 0) h.destAddr.zone = config.mainAddress.zone;
  } else if (a.kind == kAreaEcho) {
    h.origAddr = parseAddress(originAddressText(out.text), false);
  }
  return receive;
}

int saveNewMessage(const MsgHeader& header, MsgLines& text, std::span<const std::string> notes,
                   AreaPos area, LogAction action,
                   std::string_view replyToId, bool isCurrent, uint16_t* savedNumber,
                   std::string_view bodyTail, std::span<const std::string> trailer,
                   AreaPos sourceArea) {
  AreaRecord* a = areaAt(area);
  if (a == nullptr) return kDosPathNotFound;
  MsgHeader copy = header;
  if (!a->scanned) ScanArea(area, false);
  if (a->highest >= kHighestNumber) return kAreaFullError;
  uint16_t n = firstNewNumber(*a);
  StatusBox(withNumber(kSavingText, n));

  // The whole file is built first: it appears under its number complete or not at all.
  std::string body = newMessageBody(copy, a->kind, text, notes, replyToId, bodyTail, trailer);
  std::string content(storedHeaderBytes(storeHeader(copy)));
  content += body;
  return publishNewMessage(area, n, content, copy, action, isCurrent, kSavingText, savedNumber,
                           sourceArea);
}

int saveNewMessageBytes(const MsgHeader& header, std::string_view body, AreaPos area,
                        LogAction action, bool isCurrent, std::string_view statusText,
                        uint16_t* savedNumber, AreaPos sourceArea) {
  AreaRecord* a = areaAt(area);
  if (a == nullptr) return kDosPathNotFound;
  if (!a->scanned) ScanArea(area, false);
  if (a->highest >= kHighestNumber) return kAreaFullError;
  uint16_t n = firstNewNumber(*a);
  StatusBox(withNumber(statusText, n));
  std::string content(storedHeaderBytes(storeHeader(header)));
  content.append(body);
  return publishNewMessage(area, n, content, header, action, isCurrent, statusText, savedNumber,
                           sourceArea);
}

int readMessageBlocks(AreaPos area, uint16_t number, char* buffer, size_t size,
                      const std::function<bool(std::string_view)>& each) {
  if (size == 0) return kDosInvalidHandle;
  errno = 0;
  int fd = openMessageNoWait(area, number, false);
  if (fd < 0) return errno != 0 ? dosErrorFromErrno(errno) : kDosFileNotFound;
  int result = 0;
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      result = kDosDiskReadError;
      break;
    }
    if (n == 0) break;
    if (!each(std::string_view(buffer, static_cast<size_t>(n)))) break;
    // A regular file reads short only at its end: the next read would give nothing.
    if (static_cast<size_t>(n) < size) break;
  }
  ::close(fd);
  return result;
}

int messageOpenError(AreaPos area, uint16_t number) {
  errno = 0;
  int fd = openMessageNoWait(area, number, false);
  if (fd >= 0) {
    ::close(fd);
    return 0;
  }
  return errno != 0 ? dosErrorFromErrno(errno) : kDosFileNotFound;
}

int readMessageBody(AreaPos area, uint16_t number, std::string& body) {
  body.clear();
  std::string whole;
  char block[64 * 1024];
  int rc = readMessageBlocks(area, number, block, sizeof block, [&](std::string_view b) {
    whole.append(b);
    return true;
  });
  if (rc != 0) return rc;
  if (whole.size() < kStoredHeaderSize) return kDosDiskReadError;
  body.assign(whole, kStoredHeaderSize);
  return 0;
}

int readMessageRest(const BodyReadStop& stop, std::string& rest) {
  rest.clear();
  std::string body;
  if (int rc = messageBase(stop.area).readBody(stop.area, stop.number, body); rc != 0) return rc;
  const uint64_t size = kStoredHeaderSize + body.size();
  // Another program rewrote it since it was read: the offset names nothing any more.
  if (static_cast<int64_t>(size) != stop.fileSize || stop.restOffset < kStoredHeaderSize ||
      stop.restOffset > size || size - stop.restOffset > kBodyRestMax) {
    return kDosDiskReadError;
  }
  rest.assign(body, static_cast<size_t>(stop.restOffset - kStoredHeaderSize));
  return 0;
}

int readRestLines(const BodyReadStop& stop, const BodyLineFn& each) {
  if (!stop.cut) return 0;
  if (const AreaRecord* a = areaAt(stop.area); a != nullptr && a->format != BaseFormat::msg) {
    // A base of another format gives the body whole: the rest is taken from it.
    std::string rest;
    if (int rc = readMessageRest(stop, rest); rc != 0) return rc;
    BodyParser parser(stop.lfEndsLines, each);
    parser.feed(rest);
    parser.finish();
    return 0;
  }
  // Another program rewrote it since it was read: the offset names nothing any more.
  if (stop.fileSize < 0 || fileSize(messageFileName(stop.area, stop.number)) != stop.fileSize)
    return kDosDiskReadError;
  BodyParser parser(stop.lfEndsLines, each);
  uint64_t at = 0;  // file offset of the block
  char block[64 * 1024];
  int rc = readMessageBlocks(stop.area, stop.number, block, sizeof block, [&](std::string_view b) {
    const uint64_t from = stop.restOffset > at ? stop.restOffset - at : 0;
    if (from < b.size()) parser.feed(b.substr(static_cast<size_t>(from)));
    at += b.size();
    return static_cast<int64_t>(at) <= stop.fileSize;
  });
  if (rc != 0) return rc;
  if (static_cast<int64_t>(at) != stop.fileSize) return kDosDiskReadError;
  parser.finish();
  return 0;
}

int saveCurrentMessage(AreaPos area, uint16_t number, const MsgHeader& header, MsgLines& text) {
  if (areaAt(area) == nullptr) return kDosPathNotFound;
  StatusBox(withNumber(kSavingText, number));
  std::string content(storedHeaderBytes(storeHeader(header)));
  writeBody(text, content, true);
  std::string name = messageFileName(area, number);
  if (name.empty()) return kDosPathNotFound;
  // The rename would replace a read-only file as easily as any other.
  if (int rc = checkWritable(name); rc != 0) return rc;
  return writeFileAtomic(name, content);
}

void markReceived(uint16_t number, AreaPos area) {
  std::string name = messageFileName(area, number);
  StoredMsgHeader s;
  int err = 0;
  if (name.empty() || readStoredHeader(name, s, err) != HeaderRead::ok) return;
  uint16_t attr = storedWord(s, kOffAttribute);
  if (attr & kAttrReceived) return;  // someone set it since the message was read
  patchHeaderWord(name, s, kOffAttribute, static_cast<uint16_t>(attr | kAttrReceived));
}

int linkReply(AreaPos area, uint16_t& number, uint16_t newReply) {
  const uint16_t original = number;
  number = 0;
  if (original == 0 || newReply == 0) return 0;
  std::string name = messageFileName(area, original);
  StoredMsgHeader s;
  int err = kDosPathNotFound;
  if (name.empty() || readStoredHeader(name, s, err) != HeaderRead::ok) {
    // The message answered is gone: the reply must not name its number, which a later
    // message may take.
    if (original != newReply) patchLinkWords(area, newReply, {original, 0}, {});
    return err != 0 ? err : kDosFileNotFound;
  }
  std::vector<bool> inChain(kHighestNumber + 1u, false);
  uint16_t cur = original;
  for (;;) {
    inChain[cur] = true;
    const uint16_t next = storedWord(s, kOffNextReply);
    if (next == newReply || cur == newReply) {
      number = cur;  // the chain reaches the new reply already
      return 0;
    }
    // A link to a message that is gone or shorter than a header, or one that closes a loop,
    // ends the chain here: the new reply takes its place.
    std::string nextName;
    StoredMsgHeader t;
    int e = 0;
    bool goesOn = next != 0 && !inChain[next];
    if (goesOn) {
      nextName = messageFileName(area, next);
      goesOn = !nextName.empty() && readStoredHeader(nextName, t, e) == HeaderRead::ok;
      // A message that is there but may not be read (a link of another user): where the
      // chain goes on is not known, so nothing is written.
      if (e == kDosAccessDenied) return e;
    }
    if (!goesOn) {
      if (int rc = patchHeaderWord(name, s, kOffNextReply, newReply); rc != 0) return rc;
      number = cur;
      return 0;
    }
    cur = next;
    name = std::move(nextName);
    s = t;
  }
}

int patchLinkWords(AreaPos area, uint16_t number, LinkChange replyTo, LinkChange nextReply) {
  std::string name = messageFileName(area, number);
  if (name.empty()) return kDosPathNotFound;
  StoredMsgHeader s;
  int err = 0;
  HeaderRead r = readStoredHeader(name, s, err);
  if (r == HeaderRead::cannotOpen) return err;
  if (r == HeaderRead::shortHeader) return 0;  // no header there to repair, and none is made
  bool changed = false;
  const std::pair<LinkChange, size_t> words[] = {{replyTo, kOffReplyTo},
                                                 {nextReply, kOffNextReply}};
  for (const auto& [change, offset] : words) {
    // Only a link that still names what it named when it was read: another program may have
    // changed it since.
    if (change.from == change.to || storedWord(s, offset) != change.from) continue;
    setStoredWord(s, offset, change.to);
    changed = true;
  }
  return changed ? patchFile(name, 0, storedHeaderBytes(s)) : 0;
}


}  // namespace kavel
