// JAM(mbp) - Copyright 1993 Joaquim Homrighausen, Andrew Milner, Mats Birch, Mats Wallin.
// ALL RIGHTS RESERVED.
#include "msgbase/jam/jam_base.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <type_traits>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/platform.h"
#include "platform/text.h"

namespace kavel::jam {

namespace {

// The .jhr is read in windows of this size; a header larger than a window gets one of its own.
constexpr size_t kWindow = 64 * 1024;
constexpr size_t kTextWindow = 256 * 1024;
// The walk for the numbers reads in blocks of this size: fewer, larger reads cost less CPU.
constexpr size_t kScanBlock = 256 * 1024;
// A text longer than this is refused rather than held.
constexpr uint32_t kTextMax = 64u << 20;

Status fail(Error e, uint64_t where = 0, int dosError = 0) { return {e, dosError, where}; }
Status failErrno(Error e, uint64_t where = 0) { return {e, dosErrorFromErrno(errno), where}; }

// Reads exactly n bytes at offset (fewer only at the end of the file); -1 on a failed read.
ssize_t readAt(int fd, char* buf, size_t n, uint64_t offset) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd, buf + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(done);
}

bool writeAt(int fd, std::string_view data, uint64_t offset) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t w = ::pwrite(fd, data.data() + done, data.size() - done,
                         static_cast<off_t>(offset + done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

int64_t sizeOf(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  return st.st_size;
}

// Opens (or creates) a file of the base; a pipe or device under its name is refused with
// EACCES, never waited on.
int openFile(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  struct stat st;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

Status openError(uint64_t where = 0) {
  if (errno == ENOENT) return failErrno(Error::missing, where);
  return failErrno(Error::cannotOpen, where);
}

// The lock on the first byte of the .jhr. F_OFD_SETLK where the kernel has it (it conflicts
// with the process locks crashmail takes with F_SETLK on the same byte), F_SETLK otherwise.
int tryLock(int fd, short type) {
  struct flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
#ifdef F_OFD_SETLK
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
  if (errno != EINVAL) return -1;
  fl.l_pid = 0;
#endif
  return ::fcntl(fd, F_SETLK, &fl);
}

uint32_t crcOrNone(const MessageHeader& h, uint16_t id) {
  for (const Subfield& f : h.subfields)
    if (f.loId == id) return crc32Lower(trimBlanks(f.data));
  return kNone;
}

}  // namespace

std::string Status::text() const {
  std::string t = errorText(error);
  if (dosError != 0) t += ": " + fileErrorText(dosError);
  if (where != 0) t += " (" + numberToText(static_cast<int64_t>(where)) + ")";
  return t;
}

Paths basePaths(std::string_view basePath) {
  const std::string base(basePath);
  return {resolveNoCase(base + ".jhr"), resolveNoCase(base + ".jdt"), resolveNoCase(base + ".jdx"),
          resolveNoCase(base + ".jlr")};
}

// ---- Base -----------------------------------------------------------------------------------

Base::~Base() { closeFiles(); }

void Base::closeFiles() {
  for (int* fd : {&jhr_, &jdt_, &jdx_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  window_.clear();
  textWindow_.clear();
}

Status Base::openFiles(std::string_view basePath, bool forWriting) {
  closeFiles();
  paths_ = basePaths(basePath);
  const int flags = forWriting ? O_RDWR : O_RDONLY;
  jhr_ = openFile(paths_.jhr, flags);
  if (jhr_ < 0) return openError();
  jdt_ = openFile(paths_.jdt, flags);
  if (jdt_ < 0) return openError();
  jdx_ = openFile(paths_.jdx, flags);
  if (jdx_ < 0) return openError();
  return {};
}

Status Base::load() {
  window_.clear();
  std::string head(kBaseHeaderSize, '\0');
  ssize_t got = readAt(jhr_, head.data(), head.size(), 0);
  if (got < 0) return failErrno(Error::readFailed);
  head.resize(static_cast<size_t>(got));
  if (Error e = parseBaseHeader(head, base_); e != Error::none) return fail(e);
  // The index before the header file's size: a writer adds a header before its index record.
  const int64_t jdxSize = sizeOf(jdx_);
  if (jdxSize < 0) return failErrno(Error::readFailed);
  if (static_cast<uint64_t>(jdxSize) / kIndexRecordSize > 0xFFFFFFFFull) return fail(Error::tooLarge);
  // Read straight into the records: on disk each is the two little-endian words in this order.
  static_assert(sizeof(IndexRecord) == kIndexRecordSize && std::is_standard_layout_v<IndexRecord>);
  // Not cleared first: records the read overwrites need not be filled in before (a base read
  // again into the same object fills nothing).
  index_.resize((static_cast<size_t>(jdxSize) + kIndexRecordSize - 1) / kIndexRecordSize);
  got = readAt(jdx_, reinterpret_cast<char*>(index_.data()), static_cast<size_t>(jdxSize), 0);
  if (got < 0 || static_cast<size_t>(got) % kIndexRecordSize != 0) {
    const Status s = got < 0 ? failErrno(Error::readFailed) : fail(Error::indexSize);
    index_.clear();
    return s;
  }
  index_.resize(static_cast<size_t>(got) / kIndexRecordSize);
  if constexpr (std::endian::native == std::endian::big) {
    for (IndexRecord& r : index_) {
      r.toCrc = le32({reinterpret_cast<const char*>(&r.toCrc), 4}, 0);
      r.headerOffset = le32({reinterpret_cast<const char*>(&r.headerOffset), 4}, 0);
    }
  }
  const int64_t jhrSize = sizeOf(jhr_), jdtSize = sizeOf(jdt_);
  if (jhrSize < 0 || jdtSize < 0) return failErrno(Error::readFailed);
  jhrSize_ = static_cast<uint64_t>(jhrSize);
  jdtSize_ = static_cast<uint64_t>(jdtSize);
  if (!index_.empty() &&
      static_cast<uint64_t>(base_.baseMsgNum) + index_.size() - 1 > 0xFFFFFFFFull)
    return fail(Error::tooLarge);
  // Without a branch per record (the loop is vectorized); the record at fault is looked for
  // only when there is one.
  auto outside = [&](const IndexRecord& r) {
    return r.headerOffset != kNone &&
           (r.headerOffset < kBaseHeaderSize || r.headerOffset + uint64_t{kFixedHeaderSize} > jhrSize_);
  };
  bool any = false;
  for (const IndexRecord& r : index_) any |= outside(r);
  if (any) {
    for (size_t i = 0; i < index_.size(); ++i)
      if (outside(index_[i])) return fail(Error::indexOutside, base_.baseMsgNum + i);
  }
  return {};
}

Status Base::open(std::string_view basePath) {
  if (Status s = openFiles(basePath, false); !s.ok()) return s;
  return load();
}

char* Base::Window::room(size_t n) {
  if (n > capacity) {
    bytes.reset(new char[n]);
    capacity = n;
  }
  return bytes.get();
}

Status Base::headerAt(uint32_t offset, MessageHeader& out, bool subfields) const {
  if (offset < kBaseHeaderSize || offset + uint64_t{kFixedHeaderSize} > jhrSize_)
    return fail(Error::indexOutside, offset);
  // The header's fixed part and subfields, from the window when it holds them, else from a new
  // window that starts at the header (one large enough for it when it is larger than a window).
  auto holds = [&](uint64_t from, uint64_t n) {
    return from >= window_.start && from + n <= window_.start + window_.size;
  };
  uint64_t need = kFixedHeaderSize;
  if (holds(offset, need)) need += le32(window_.view(), static_cast<size_t>(offset - window_.start) + 8);
  if (!holds(offset, need)) {
    if (need > jhrSize_ - offset) return fail(Error::headerTruncated, offset);
    size_t want = static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(kWindow, need), jhrSize_ - offset));
    for (int pass = 0; pass < 2; ++pass) {
      window_.clear();
      ssize_t got = readAt(jhr_, window_.room(want), want, offset);
      if (got < 0) return failErrno(Error::readFailed, offset);
      window_.size = static_cast<size_t>(got);
      window_.start = offset;
      if (window_.size < kFixedHeaderSize) break;
      const uint64_t full = kFixedHeaderSize + uint64_t{le32(window_.view(), 8)};
      if (full <= window_.size || full > jhrSize_ - offset) break;
      want = static_cast<size_t>(full);  // larger than a window: read it whole
    }
  }
  Error e = parseMessageHeader(window_.view(), window_.start, offset, out, nullptr, subfields);
  if (e != Error::none) return fail(e, offset);
  return {};
}

Status Base::forEach(const std::function<bool(uint32_t, const MessageHeader&)>& each,
                     bool subfields) const {
  MessageHeader h;
  for (size_t i = 0; i < index_.size(); ++i) {
    if (index_[i].empty()) continue;
    const uint32_t number = base_.baseMsgNum + static_cast<uint32_t>(i);
    Status s = headerAt(index_[i].headerOffset, h, subfields);
    if (!s.ok()) {
      s.where = number;
      return s;
    }
    if (h.attribute & kMsgDeleted) continue;
    if (!each(number, h)) break;
  }
  return {};
}

// The numbers take only the signature, revision, SubfieldLen and attribute of each header,
// looked at where they lie in the window. The .jhr is read on in blocks at block-aligned offsets
// (a fixed part cut by a block's end is carried to the front of the next), so a walk over a base
// whose headers follow each other reads every byte of it once; a header elsewhere starts a new
// block at the page below it.
Status Base::numbers(std::vector<uint32_t>& out) const {
  out.clear();
  out.reserve(index_.size());
  constexpr uint64_t kPage = 4096;
  // One block for every walk of the thread, kept: a new one each time would be fresh pages of
  // memory, which cost as much as reading them.
  thread_local const std::unique_ptr<char[]> block(new char[kScanBlock + kFixedHeaderSize]);
  char* const bytes = block.get();
  // The window of headerAt is not this block.
  window_.clear();
  struct {
    uint64_t start = 0;
    size_t size = 0;
  } held;
  auto word = [](const char* p) {
    return static_cast<uint32_t>(static_cast<uint8_t>(p[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24;
  };
  for (size_t i = 0; i < index_.size(); ++i) {
    const uint32_t offset = index_[i].headerOffset;
    if (offset == kNone) continue;
    const uint32_t number = base_.baseMsgNum + static_cast<uint32_t>(i);
    // load() checked that the fixed part lies inside the .jhr.
    const uint64_t end = held.start + held.size;
    if (offset < held.start || offset + uint64_t{kFixedHeaderSize} > end) {
      size_t keep = 0;
      uint64_t from = offset & ~(kPage - 1);
      if (offset >= held.start && offset < end && end % kPage == 0) {
        keep = static_cast<size_t>(end - offset);  // the start of this fixed part, carried over
        std::memmove(bytes, bytes + (offset - held.start), keep);
        from = end;
      }
      ssize_t got = readAt(jhr_, bytes + keep, kScanBlock, from);
      if (got < 0) return failErrno(Error::readFailed, number);
      held.start = from - keep;
      held.size = keep + static_cast<size_t>(got);
      if (offset + uint64_t{kFixedHeaderSize} > held.start + held.size)
        return fail(Error::headerTruncated, number);  // the file was cut meanwhile
    }
    const char* h = bytes + (offset - held.start);
    if (std::memcmp(h, kSignature.data(), kSignature.size()) != 0)
      return fail(Error::headerSignature, number);
    if ((static_cast<uint8_t>(h[4]) | static_cast<uint8_t>(h[5]) << 8) != kCurrentRevision)
      return fail(Error::headerRevision, number);
    if (word(h + 8) > jhrSize_ - offset - kFixedHeaderSize) return fail(Error::headerTruncated, number);
    if (!(word(h + kOffAttribute) & kMsgDeleted)) out.push_back(number);
  }
  return {};
}

Status Base::readHeader(uint32_t number, MessageHeader& out, bool includeDeleted) const {
  if (number < base_.baseMsgNum || number - base_.baseMsgNum >= index_.size())
    return fail(Error::noSuchMessage, number);
  const IndexRecord& r = index_[number - base_.baseMsgNum];
  if (r.empty()) return fail(Error::noSuchMessage, number);
  Status s = headerAt(r.headerOffset, out);
  if (!s.ok()) {
    s.where = number;
    return s;
  }
  if (!includeDeleted && (out.attribute & kMsgDeleted)) return fail(Error::noSuchMessage, number);
  return {};
}

Status Base::readText(const MessageHeader& h, std::string& out) const {
  out.clear();
  if (uint64_t{h.txtOffset} + h.txtLen > jdtSize_) return fail(Error::textOutside, h.messageNumber);
  if (h.txtLen > kTextMax) return fail(Error::tooLarge, h.messageNumber);
  out.resize(h.txtLen);
  ssize_t got = readAt(jdt_, out.data(), out.size(), h.txtOffset);
  if (got < 0) {
    out.clear();
    return failErrno(Error::readFailed, h.messageNumber);
  }
  if (static_cast<size_t>(got) != out.size()) {
    out.clear();
    return fail(Error::textOutside, h.messageNumber);
  }
  return {};
}

Status Base::textView(const MessageHeader& h, std::string_view& out) const {
  out = {};
  if (uint64_t{h.txtOffset} + h.txtLen > jdtSize_) return fail(Error::textOutside, h.messageNumber);
  if (h.txtLen > kTextMax) return fail(Error::tooLarge, h.messageNumber);
  Window& w = textWindow_;
  const uint64_t from = h.txtOffset;
  if (!(from >= w.start && from + h.txtLen <= w.start + w.size)) {
    const size_t want = static_cast<size_t>(
        std::min<uint64_t>(std::max<uint64_t>(kTextWindow, h.txtLen), jdtSize_ - from));
    w.clear();
    const ssize_t got = readAt(jdt_, w.room(want), want, from);
    if (got < 0) return failErrno(Error::readFailed, h.messageNumber);
    w.size = static_cast<size_t>(got);
    w.start = from;
    if (w.size < h.txtLen) {
      w.clear();
      return fail(Error::textOutside, h.messageNumber);
    }
  }
  out = w.view().substr(static_cast<size_t>(from - w.start), h.txtLen);
  return {};
}

Status Base::verify() const {
  MessageHeader h;
  for (size_t i = 0; i < index_.size(); ++i) {
    if (index_[i].empty()) continue;
    const uint32_t number = base_.baseMsgNum + static_cast<uint32_t>(i);
    Status s = headerAt(index_[i].headerOffset, h);
    if (!s.ok()) {
      s.where = number;
      return s;
    }
    if (!(h.attribute & kMsgDeleted) && uint64_t{h.txtOffset} + h.txtLen > jdtSize_)
      return fail(Error::textOutside, number);
  }
  return {};
}

// ---- Creating -------------------------------------------------------------------------------

Status createBase(std::string_view basePath, uint32_t baseMsgNum, uint32_t dateCreated) {
  const Paths p = basePaths(basePath);
  int jhr = openFile(p.jhr, O_RDWR | O_CREAT | O_EXCL);
  if (jhr < 0) return errno == EEXIST ? fail(Error::cannotOpen, 0, kDosAccessDenied) : openError();
  Status s;
  if (tryLock(jhr, F_WRLCK) != 0) {
    s = failErrno(Error::locked);
  } else {
    for (const std::string* name : {&p.jdt, &p.jdx, &p.jlr}) {
      int fd = openFile(*name, O_RDWR | O_CREAT | O_TRUNC);
      if (fd < 0) {
        s = openError();
        break;
      }
      ::close(fd);
    }
    BaseHeader b;
    b.dateCreated = dateCreated;
    b.baseMsgNum = baseMsgNum;
    if (s.ok() && !writeAt(jhr, encodeBaseHeader(b), 0)) s = failErrno(Error::writeFailed);
    tryLock(jhr, F_UNLCK);
  }
  ::close(jhr);
  if (!s.ok())
    for (const std::string* name : {&p.jhr, &p.jdt, &p.jdx, &p.jlr}) ::unlink(name->c_str());
  return s;
}

// ---- Writer ---------------------------------------------------------------------------------

Writer::~Writer() { unlock(); }

void Writer::unlock() {
  if (locked_ && jhr_ >= 0) tryLock(jhr_, F_UNLCK);
  locked_ = false;
}

Status Writer::lock(const LockOptions& options) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
  for (;;) {
    if (tryLock(jhr_, F_WRLCK) == 0) {
      locked_ = true;
      return {};
    }
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return failErrno(Error::cannotOpen);
    if (std::chrono::steady_clock::now() >= until) return fail(Error::locked);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, options.retryMs)));
  }
}

Status Writer::open(std::string_view basePath, const LockOptions& lockOptions) {
  unlock();
  if (Status s = openFiles(basePath, true); !s.ok()) return s;
  if (Status s = lock(lockOptions); !s.ok()) {
    closeFiles();
    return s;
  }
  Status s = load();
  if (s.ok()) s = verify();
  if (!s.ok()) {
    unlock();
    closeFiles();
    return s;
  }
  modCounterAtOpen_ = base_.modCounter;
  return {};
}

Status Writer::patch(int fd, uint64_t offset, std::string_view bytes) {
  if (!locked_) return fail(Error::cannotOpen, 0, kDosInvalidHandle);
  if (!writeAt(fd, bytes, offset)) return failErrno(Error::writeFailed, offset);
  window_.clear();
  return {};
}

Status Writer::bumpCounters(int activeDelta) {
  BaseHeader b = base_;
  b.modCounter += 1;  // wraps to 0 after ffffffff
  b.activeMsgs = static_cast<uint32_t>(static_cast<int64_t>(b.activeMsgs) + activeDelta);
  if (Status s = patch(jhr_, kOffModCounter, le32Bytes(b.modCounter) + le32Bytes(b.activeMsgs));
      !s.ok())
    return s;
  base_ = b;
  return {};
}

Status Writer::locate(uint32_t number, uint32_t& offset, MessageHeader& h) {
  if (!locked_) return fail(Error::cannotOpen, number, kDosInvalidHandle);
  Status s = readHeader(number, h, true);
  if (!s.ok()) return s;
  offset = index_[number - base_.baseMsgNum].headerOffset;
  return {};
}

Status Writer::append(MessageHeader h, std::string_view text, uint32_t* number) {
  if (!locked_) return fail(Error::cannotOpen, 0, kDosInvalidHandle);
  const uint64_t n = uint64_t{base_.baseMsgNum} + index_.size();
  const uint64_t headerOffset = jhrSize_, textOffset = jdtSize_;
  h.revision = kCurrentRevision;
  h.messageNumber = static_cast<uint32_t>(n);
  h.txtOffset = static_cast<uint32_t>(textOffset);
  h.txtLen = static_cast<uint32_t>(text.size());
  h.msgIdCrc = crcOrNone(h, kMsgId);
  h.replyCrc = crcOrNone(h, kReplyId);
  const std::string header = encodeMessageHeader(h);
  if (n > 0xFFFFFFFFull || text.size() > kTextMax || textOffset + text.size() > 0xFFFFFFFFull ||
      headerOffset + header.size() > 0xFFFFFFFFull || h.subfieldBytes() > 0xFFFFFFFFull)
    return fail(Error::tooLarge);
  const IndexRecord record{crc32Lower(h.first(kReceiverName)), static_cast<uint32_t>(headerOffset)};
  const uint64_t indexOffset = index_.size() * kIndexRecordSize;
  // Text, header, index record, counters: a step that fails takes the earlier ones back.
  auto undo = [&](int upTo) {
    const int err = errno;
    if (upTo >= 3) (void)!::ftruncate(jdx_, static_cast<off_t>(indexOffset));
    if (upTo >= 2) (void)!::ftruncate(jhr_, static_cast<off_t>(headerOffset));
    (void)!::ftruncate(jdt_, static_cast<off_t>(textOffset));
    errno = err;
  };
  if (!writeAt(jdt_, text, textOffset)) {
    Status s = failErrno(Error::writeFailed);
    undo(1);
    return s;
  }
  if (!writeAt(jhr_, header, headerOffset)) {
    Status s = failErrno(Error::writeFailed);
    undo(2);
    return s;
  }
  if (!writeAt(jdx_, encodeIndexRecord(record), indexOffset)) {
    Status s = failErrno(Error::writeFailed);
    undo(3);
    return s;
  }
  if (Status s = bumpCounters((h.attribute & kMsgDeleted) ? 0 : 1); !s.ok()) {
    undo(3);
    return s;
  }
  index_.push_back(record);
  jhrSize_ = headerOffset + header.size();
  jdtSize_ = textOffset + text.size();
  window_.clear();
  if (number) *number = static_cast<uint32_t>(n);
  return {};
}

Status Writer::setAttributes(uint32_t number, uint32_t set, uint32_t clear) {
  uint32_t offset = 0;
  MessageHeader h;
  if (Status s = locate(number, offset, h); !s.ok()) return s;
  const uint32_t next = (h.attribute | set) & ~clear;
  if (next == h.attribute) return {};
  if (Status s = patch(jhr_, uint64_t{offset} + kOffAttribute, le32Bytes(next)); !s.ok()) return s;
  const bool wasDeleted = h.attribute & kMsgDeleted, isDeleted = next & kMsgDeleted;
  return bumpCounters(wasDeleted == isDeleted ? 0 : (isDeleted ? -1 : 1));
}

Status Writer::setReplyLinks(uint32_t number, uint32_t replyTo, uint32_t reply1st,
                             uint32_t replyNext) {
  uint32_t offset = 0;
  MessageHeader h;
  if (Status s = locate(number, offset, h); !s.ok()) return s;
  if (Status s = patch(jhr_, uint64_t{offset} + kOffReplyTo,
                       le32Bytes(replyTo) + le32Bytes(reply1st) + le32Bytes(replyNext));
      !s.ok())
    return s;
  return bumpCounters(0);
}

Status Writer::setDateReceived(uint32_t number, uint32_t date) {
  uint32_t offset = 0;
  MessageHeader h;
  if (Status s = locate(number, offset, h); !s.ok()) return s;
  if (Status s = patch(jhr_, uint64_t{offset} + kOffDateReceived, le32Bytes(date)); !s.ok())
    return s;
  return bumpCounters(0);
}

Status Writer::rewrite(uint32_t number, MessageHeader h, std::string_view text) {
  uint32_t oldOffset = 0;
  MessageHeader old;
  if (Status s = locate(number, oldOffset, old); !s.ok()) return s;
  const uint64_t headerOffset = jhrSize_, textOffset = jdtSize_;
  h.revision = kCurrentRevision;
  h.messageNumber = number;
  h.txtOffset = static_cast<uint32_t>(textOffset);
  h.txtLen = static_cast<uint32_t>(text.size());
  h.msgIdCrc = crcOrNone(h, kMsgId);
  h.replyCrc = crcOrNone(h, kReplyId);
  const std::string header = encodeMessageHeader(h);
  if (text.size() > kTextMax || textOffset + text.size() > 0xFFFFFFFFull ||
      headerOffset + header.size() > 0xFFFFFFFFull)
    return fail(Error::tooLarge, number);
  const size_t pos = number - base_.baseMsgNum;
  const IndexRecord record{crc32Lower(h.first(kReceiverName)), static_cast<uint32_t>(headerOffset)};
  auto undo = [&] {
    const int err = errno;
    (void)!::ftruncate(jhr_, static_cast<off_t>(headerOffset));
    (void)!::ftruncate(jdt_, static_cast<off_t>(textOffset));
    errno = err;
  };
  if (!writeAt(jdt_, text, textOffset) || !writeAt(jhr_, header, headerOffset)) {
    Status s = failErrno(Error::writeFailed, number);
    undo();
    return s;
  }
  // From here on the new message is the one the index names; the old header is left for the
  // packer, deleted and without text so that no text is removed twice.
  if (!writeAt(jdx_, encodeIndexRecord(record), pos * kIndexRecordSize)) {
    Status s = failErrno(Error::writeFailed, number);
    (void)!writeAt(jdx_, encodeIndexRecord(index_[pos]), pos * kIndexRecordSize);
    undo();
    return s;
  }
  index_[pos] = record;
  jhrSize_ = headerOffset + header.size();
  jdtSize_ = textOffset + text.size();
  window_.clear();
  if (Status s = patch(jhr_, uint64_t{oldOffset} + kOffAttribute,
                       le32Bytes(old.attribute | kMsgDeleted));
      !s.ok())
    return s;
  if (Status s = patch(jhr_, uint64_t{oldOffset} + kOffTxtLen, le32Bytes(0)); !s.ok()) return s;
  const bool wasDeleted = old.attribute & kMsgDeleted, isDeleted = h.attribute & kMsgDeleted;
  return bumpCounters(wasDeleted == isDeleted ? 0 : (isDeleted ? -1 : 1));
}

Status Writer::writeLastRead(const LastRead& r) {
  if (!locked_) return fail(Error::cannotOpen, 0, kDosInvalidHandle);
  // A .jlr made here that could not take its record goes again: the base stays as it was.
  bool made = false;
  int fd = openFile(paths_.jlr, O_RDWR);
  if (fd < 0 && errno == ENOENT) {
    fd = openFile(paths_.jlr, O_RDWR | O_CREAT | O_EXCL);
    made = fd >= 0;
  }
  if (fd < 0) return openError();
  Status s;
  std::string bytes;
  const int64_t size = sizeOf(fd);
  if (size < 0 || size > (64 << 20)) {
    s = size < 0 ? failErrno(Error::readFailed) : fail(Error::tooLarge);
  } else {
    bytes.resize(static_cast<size_t>(size));
    ssize_t got = readAt(fd, bytes.data(), bytes.size(), 0);
    if (got != size) s = failErrno(Error::readFailed);
  }
  std::vector<LastRead> records;
  if (s.ok()) {
    if (Error e = parseLastReads(bytes, records); e != Error::none) s = fail(e);
  }
  if (s.ok()) {
    size_t slot = records.size();
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].userCrc == r.userCrc) {
        slot = i;
        break;
      }
    if (slot == records.size())
      for (size_t i = 0; i < records.size(); ++i)
        if (records[i].userCrc == kNone && records[i].userId == kNone) {
          slot = i;
          break;
        }
    if (!writeAt(fd, encodeLastRead(r), slot * kLastReadSize)) s = failErrno(Error::writeFailed);
  }
  ::close(fd);
  if (!s.ok() && made) ::unlink(paths_.jlr.c_str());
  if (!s.ok()) return s;
  return bumpCounters(0);
}

// ---- Last-read ------------------------------------------------------------------------------

Status readLastRead(std::string_view basePath, std::string_view userName, LastRead& out,
                    bool* found) {
  out = LastRead{};
  out.lastReadMsg = out.highReadMsg = 0;
  if (found) *found = false;
  const Paths p = basePaths(basePath);
  std::string bytes;
  int dos = 0;
  if (!readWholeFile(p.jlr, bytes, 64u << 20, &dos)) {
    if (dos == kDosFileNotFound) return {};
    return fail(Error::cannotOpen, 0, dos);
  }
  std::vector<LastRead> records;
  if (Error e = parseLastReads(bytes, records); e != Error::none) return fail(e);
  const uint32_t crc = crc32Lower(userName);
  for (const LastRead& r : records)
    if (r.userCrc == crc) {
      out = r;
      if (found) *found = true;
      return {};
    }
  return {};
}

}  // namespace kavel::jam
