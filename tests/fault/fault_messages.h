// The messages the fault tests save and check: each one says who wrote it and its sequence
// number in its subject, and its body follows from those two, so a checker can tell a whole
// message from a damaged one byte for byte without knowing the order of the saves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/reader_state.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "platform/text.h"

namespace kavel {
// The reader's state this program drives.
extern ReaderState readerState;
}  // namespace kavel

namespace kavel::fault {

// "<tag> <seq>" in the subject.
inline std::string faultSubject(std::string_view tag, uint32_t seq) {
  return std::string(tag) + " " + std::to_string(seq);
}

// Body lines of message seq from writer tag: at most 77 characters, so reading never wraps.
inline std::vector<std::string> faultBodyLines(std::string_view tag, uint32_t seq, int lines) {
  std::vector<std::string> out;
  for (int i = 1; i <= lines; ++i) {
    std::string l = std::string(tag) + " message " + std::to_string(seq) + " line " +
                    std::to_string(i) + " ";
    while (l.size() < 70) l += static_cast<char>('a' + (seq + i + l.size()) % 26);
    out.push_back(l);
  }
  return out;
}

// The bytes a save of it writes after the header (nothing queued in a local area): the lines
// with CR LF and the closing NUL.
inline std::string faultBodyBytes(std::string_view tag, uint32_t seq, int lines) {
  std::string out;
  for (const std::string& l : faultBodyLines(tag, seq, lines)) out += l + "\r\n";
  out += '\0';
  return out;
}

inline MsgHeader faultHeader(std::string_view tag, uint32_t seq) {
  MsgHeader h;
  h.fromName = "Fault Writer";
  h.toName = "Fault Reader";
  h.subject = faultSubject(tag, seq);
  h.dateText = dateText(2024, 5, 6, 7, 8, 9);
  h.origAddr = NetAddress{2, 280, 1, 0};
  h.destAddr = NetAddress{2, 280, 1, 0};
  return h;
}

// Puts the body of message seq into the text buffer.
inline void fillFaultBody(std::string_view tag, uint32_t seq, int lines) {
  clearMsgLines(readerState.shown.text);
  std::vector<std::string> body = faultBodyLines(tag, seq, lines);
  for (size_t i = 0; i < body.size() && i < static_cast<size_t>(kMaxLines); ++i) {
    readerState.shown.text.lines[i + 1] = body[i];
  }
}

struct FaultMessage {
  std::string tag;
  uint32_t seq = 0;
};

// Which message a file holds, when it is a complete one: a stored header whose subject is
// "<tag> <seq>" followed by exactly the body that message has. Anything else gives nothing,
// with the reason in *why.
inline std::optional<FaultMessage> parseFaultMessage(std::string_view bytes, int lines,
                                                     std::string* why = nullptr) {
  auto fail = [&](const char* reason) -> std::optional<FaultMessage> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (bytes.size() < kStoredHeaderSize + 1) return fail("shorter than a header and a NUL");
  if (bytes.back() != '\0') return fail("no closing NUL");
  MsgHeader h = loadHeader(storedHeaderFromBytes(bytes.substr(0, kStoredHeaderSize)));
  size_t blank = h.subject.find(' ');
  if (blank == std::string::npos) return fail("subject is not '<tag> <seq>'");
  FaultMessage m;
  m.tag = h.subject.substr(0, blank);
  uint32_t seq = 0;
  if (!parseUnsigned(std::string_view(h.subject).substr(blank + 1), 1u << 30, seq)) {
    return fail("sequence number unreadable");
  }
  m.seq = seq;
  if (bytes.substr(kStoredHeaderSize) != faultBodyBytes(m.tag, m.seq, lines)) {
    return fail("body differs from what was saved");
  }
  return m;
}

}  // namespace kavel::fault
