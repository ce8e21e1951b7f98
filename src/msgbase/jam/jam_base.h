// JAM message bases on disk: reading a base (base header, index, headers in windows, texts),
// the lock tossers take, and the writers that cooperate with them.
//
//   JAM(mbp) - Copyright 1993 Joaquim Homrighausen, Andrew Milner,
//                             Mats Birch, Mats Wallin.
//                             ALL RIGHTS RESERVED.
//
// Message numbers are the base's BaseMsgNum plus the position in the index. A message whose
// header has the Deleted attribute, or whose index record points nowhere, is skipped.
//
// Locking: a program that changes any of the four files first takes a write lock on the first
// byte of the .jhr (a POSIX record lock, fcntl F_SETLK, l_start 0, l_len 1), as crashmail does
// for every message it tosses, and keeps it until the change is complete. Readers take no lock;
// writers append text, then header, then index record, then update the base header, so a
// reader never meets an index record whose header is not there yet. This program takes the
// lock as an open-file-description lock on the same byte, which conflicts with crashmail's
// and, unlike a process lock, is not dropped when another descriptor of the file is closed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/jam/jam_format.h"

namespace kavel::jam {

// An error, the DOS code of a failed system call (0 when none) and where it was met: the
// message number, or the file offset when no number applies.
struct Status {
  Error error = Error::none;
  int dosError = 0;
  uint64_t where = 0;
  bool ok() const { return error == Error::none; }
  // "JAM message header without the JAM signature (message 12)"
  std::string text() const;
};

// The four file names of the base at `basePath` (the path without extension): each found
// whatever the case of its name, else with the extension in lower case.
struct Paths {
  std::string jhr, jdt, jdx, jlr;
};
Paths basePaths(std::string_view basePath);

struct LockOptions {
  int timeoutMs = 10000;  // how long a lock held by another program is waited for
  int retryMs = 100;      // the pause between tries
};

// Creates an empty base (base header only, the other three files empty) under the lock. A base
// that exists already is left alone: Error::cannotOpen with the DOS code of "access denied".
Status createBase(std::string_view basePath, uint32_t baseMsgNum, uint32_t dateCreated);

// A base as read: its base header and index, and its .jhr, .jdt and .jdx open for reading
// (the .jlr is read by readLastRead and written by the Writer).
class Base {
 public:
  Base() = default;
  Base(const Base&) = delete;
  Base& operator=(const Base&) = delete;
  ~Base();

  // Reads the base header and the whole index; every index record is checked to point inside
  // the .jhr. Headers are read only when asked for.
  Status open(std::string_view basePath);
  // Closes the files. The object can be opened again, on any base; its index keeps its memory.
  void close() { closeFiles(); }

  const BaseHeader& baseHeader() const { return base_; }
  const std::vector<IndexRecord>& index() const { return index_; }
  const Paths& paths() const { return paths_; }
  // The lowest number the base can hold (BaseMsgNum) and the highest (firstNumber - 1 when
  // the index is empty).
  uint32_t firstNumber() const { return base_.baseMsgNum; }
  uint32_t lastNumber() const { return base_.baseMsgNum + static_cast<uint32_t>(index_.size()) - 1; }

  // Every message that is not deleted, in number order, until each gives false. Headers are
  // read in large windows, so a walk over a whole base reads each byte of the .jhr about once.
  // Without subfields the headers come without them (what counts and flags need), cheaper.
  Status forEach(const std::function<bool(uint32_t number, const MessageHeader&)>& each,
                 bool subfields = true) const;
  // The numbers of the messages that are not deleted, as forEach without subfields gives them
  // but from the fixed parts alone, read in large blocks straight through the .jhr: what
  // entering an area needs, at about the cost of reading the .jdx and the .jhr once.
  Status numbers(std::vector<uint32_t>& out) const;
  // The header of message `number`; Error::noSuchMessage for a number outside the base, an
  // empty index record or (unless includeDeleted) a deleted message.
  Status readHeader(uint32_t number, MessageHeader& out, bool includeDeleted = false) const;
  // The text of a header read from this base, as the .jdt holds it.
  Status readText(const MessageHeader& h, std::string& out) const;
  // The same as a view into a window of the .jdt that stays valid until the next call: a walk
  // over the texts in the order they are stored reads the .jdt once, in large blocks.
  Status textView(const MessageHeader& h, std::string_view& out) const;
  // Every header that an index record points to, and every text of a message that is not
  // deleted, is readable: the check before anything is written.
  Status verify() const;

 protected:
  Status openFiles(std::string_view basePath, bool forWriting);
  Status load();
  Status headerAt(uint32_t offset, MessageHeader& out, bool subfields = true) const;
  void closeFiles();

  Paths paths_;
  int jhr_ = -1, jdt_ = -1, jdx_ = -1;
  BaseHeader base_;
  std::vector<IndexRecord> index_;
  uint64_t jhrSize_ = 0, jdtSize_ = 0;
  // The window of the .jhr the last header read came from (not zero-filled before a read: a
  // walk over a base reads every byte of the .jhr into it once).
  struct Window {
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0, size = 0;
    uint64_t start = 0;
    std::string_view view() const { return {bytes.get(), size}; }
    char* room(size_t n);
    void clear() { size = 0, start = 0; }
  };
  mutable Window window_;
  mutable Window textWindow_;  // the one of textView, over the .jdt
};

// A base open for writing: the lock is taken by open and kept until the object goes. open
// refuses (and nothing is ever written) when the base cannot be read whole.
class Writer : public Base {
 public:
  ~Writer();
  Status open(std::string_view basePath, const LockOptions& lock = {});
  // The counter of changes as it was when the lock was taken: a caller that read the base
  // earlier without the lock compares it with what it read.
  uint32_t modCounterAtOpen() const { return modCounterAtOpen_; }

  // Appends a message: text to the .jdt, header to the .jhr (number, text offset and length,
  // the MSGID and REPLY CRCs filled in), an index record with the receiver's CRC, then the
  // base header's ActiveMsgs and ModCounter. A write that fails part-way takes back what it
  // had written, so the base stays as it was.
  Status append(MessageHeader h, std::string_view text, uint32_t* number = nullptr);
  // Sets and clears attribute bits of message `number` in place (deleted ones included, so a
  // deletion can be taken back); ActiveMsgs follows the Deleted bit.
  Status setAttributes(uint32_t number, uint32_t set, uint32_t clear);
  // Replaces header and text of message `number`: both are appended, the index record points to
  // the new header, and the old one is marked Deleted with a text length of 0. The number stays.
  Status rewrite(uint32_t number, MessageHeader h, std::string_view text);
  // ReplyTo, Reply1st and ReplyNext of message `number`, in place.
  Status setReplyLinks(uint32_t number, uint32_t replyTo, uint32_t reply1st, uint32_t replyNext);
  // DateReceived of message `number`, in place.
  Status setDateReceived(uint32_t number, uint32_t date);
  // Stores the record of r.userCrc: over the user's record, else over a deleted one, else
  // appended. The .jlr is made when it is missing.
  Status writeLastRead(const LastRead& r);

 private:
  Status lock(const LockOptions& options);
  void unlock();
  Status bumpCounters(int activeDelta);
  Status locate(uint32_t number, uint32_t& offset, MessageHeader& h);
  Status patch(int fd, uint64_t offset, std::string_view bytes);
  bool locked_ = false;
  uint32_t modCounterAtOpen_ = 0;
};

// The last-read record of `userName` (its CRC as crc32Lower gives it) in the base's .jlr:
// *found false, and a record of zeros, when there is none (also for a missing or empty .jlr,
// which tossers create so). Error::lastReadSize when the file is not whole records.
Status readLastRead(std::string_view basePath, std::string_view userName, LastRead& out,
                    bool* found = nullptr);

}  // namespace kavel::jam
