// A JAM base from the bytes: its .jhr, .jdx, .jlr (each after a 2-byte length) and .jdt (the
// rest), read as the reader walks it, and written to when it reads whole.
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "msgbase/jam/jam_base.h"
#include "msgbase/jam/jam_convert.h"

namespace kavel::fuzz {

// Feeds one input to the JAM reader and then to the writer, and aborts when two ways of reading
// the same base disagree. The input is split into four files under one base name, which is opened,
// verified and walked. The verify result drives the rest: it decides how strict the walk checks
// are and whether the writer must accept the base. Only a base that verifies goes on to an append,
// which a second reader then checks against the count of the first walk.
void runJamBase(const uint8_t* data, size_t size) {
  using namespace kavel::jam;
  InputCursor in(data, size);
  // All three lengths come first, then the parts. For example 02 00 01 00 00 00 "abcd" gives jhr
  // "ab", jdx "c", an empty jlr and jdt "d". A length beyond the input takes what is left.
  const size_t jhrLen = in.word(), jdxLen = in.word(), jlrLen = in.word();
  const std::string_view jhr = in.take(jhrLen), jdx = in.take(jdxLen), jlr = in.take(jlrLen);
  const std::string_view jdt = in.rest;
  const std::string base = scratchPath("jam_base");
  writeFileOrDie(base + ".jhr", jhr);
  writeFileOrDie(base + ".jdx", jdx);
  writeFileOrDie(base + ".jlr", jlr);
  writeFileOrDie(base + ".jdt", jdt);

  Base b;
  Status opened = b.open(base);
  // A failed open stands in for the verify result, so whole.ok() implies that the base is open.
  Status whole = opened.ok() ? b.verify() : opened;
  require(!whole.text().empty(), "every status has a text");
  size_t live = 0;
  if (opened.ok()) {
    uint32_t last = 0;
    bool first = true;
    Status walk = b.forEach([&](uint32_t n, const MessageHeader& h) {
      // The flag lets the first number be 0, which would fail against the starting value of last.
      require(first || n > last, "numbers ascend");
      require(n >= b.firstNumber() && n <= b.lastNumber(), "numbers lie in the base");
      require(!(h.attribute & kMsgDeleted), "deleted messages are skipped");
      first = false;
      last = n;
      std::string text;
      Status t = b.readText(h, text);
      require(!whole.ok() || t.ok() || t.error == Error::tooLarge, "a base read whole gives every text");
      std::string_view view;
      Status v = b.textView(h, view);
      // Both reads must succeed or fail together; the contents count only on success.
      require(v.ok() == t.ok() && (!t.ok() || view == text), "a text read through the window is the same");
      if (t.ok()) {
        require(text.size() == h.txtLen, "a text has its length");
        // The conversion results are dropped: these calls only have to return.
        MessageHeader split;
        (void)textToJam(bodyFromJam(h, text), split);
      }
      (void)dateTextFromUnix(h.dateWritten);
      (void)msgAttributesFromJam(h.attribute);
      ++live;
      return true;
    });
    require(!whole.ok() || walk.ok(), "a base read whole is walked whole");
    // The scan's numbers are those of a walk over the fixed parts, up to the same failure.
    std::vector<uint32_t> numbers, walked;
    Status listed = b.numbers(numbers);
    Status fixed = b.forEach(
        [&](uint32_t n, const MessageHeader&) {
          walked.push_back(n);
          return true;
        },
        false);
    require(listed.ok() == fixed.ok() && numbers == walked, "the numbers are those of the walk");
  }
  LastRead lr;
  Status lastRead = readLastRead(base, "Fuzz Sysop", lr);
  // An empty .jlr passes, since 0 is a multiple of the record size.
  require(lastRead.ok() == (jlr.size() % kLastReadSize == 0), "last-read records are whole");

  // Writing: refused exactly when the base does not read whole, and what is written reads back.
  Writer w;
  LockOptions now;
  now.timeoutMs = 0;
  Status writable = w.open(base, now);
  require(writable.ok() == whole.ok(), "a writer opens exactly the bases that read whole");
  // Past this point the base verified, so live is a complete count.
  if (!writable.ok()) return;
  MessageHeader h;
  h.add(kSenderName, "Fuzz Sysop");
  h.add(kReceiverName, "All");
  h.add(kSubject, "appended");
  uint32_t number = 0;
  Status added = w.append(h, "text\r", &number);
  if (!added.ok()) {
    require(added.error == Error::tooLarge, "an append into a whole base fails only when too large");
    return;
  }
  // This write may fail only if the .jlr already ended in a partial record.
  require(w.writeLastRead({crc32Lower("fuzz sysop"), 1, number, number}).ok() || !lastRead.ok(),
          "a last-read record is stored in whole records");
  Base again;
  require(again.open(base).ok() && again.verify().ok(), "an appended base reads whole");
  MessageHeader back;
  require(again.readHeader(number, back).ok(), "the appended message is there");
  require(back.subfields == h.subfields, "with its subfields");
  std::string text;
  require(again.readText(back, text).ok() && text == "text\r", "and its text");
  size_t liveAfter = 0;
  require(again.forEach([&](uint32_t, const MessageHeader&) {
                 ++liveAfter;
                 return true;
               }).ok(),
          "walked whole");
  require(liveAfter == live + 1, "one more message");
  if (lastRead.ok()) {
    // The record was stored under the CRC of the lower-case name, so a lookup in capitals must
    // find it too.
    bool found = false;
    require(readLastRead(base, "FUZZ SYSOP", lr, &found).ok() && found && lr.lastReadMsg == number,
            "the last-read record reads back");
  }
}

}  // namespace kavel::fuzz
