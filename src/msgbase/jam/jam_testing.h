// What the JAM tests share: a scratch base, messages to write, and type-2+ packets for the
// tosser (crashmail) with a configuration that keeps FIDO.TEST and NETMAIL as JAM bases.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "msgbase/jam/jam_base.h"
#include "msgbase/jam/jam_convert.h"
#include "support/test_support.h"

namespace kavel::jam::testing {

using kavel::testing::readBytes;
using kavel::testing::TempDir;
using kavel::testing::writeBytes;

using kavel::testing::crashmailInstalled;
using kavel::testing::crashmailWorkingPlaces;

// A header from sender to receiver with this subject, written at `date`.
inline MessageHeader messageFrom(std::string_view from, std::string_view to,
                                 std::string_view subject, uint32_t date = 1798775009u,
                                 uint32_t attribute = kMsgLocal | kMsgTypeEcho) {
  MessageHeader h;
  h.add(kSenderName, from);
  h.add(kReceiverName, to);
  h.add(kSubject, subject);
  h.dateWritten = date;
  h.attribute = attribute;
  return h;
}

// Appends under the lock; gives the number.
inline uint32_t appendOne(const std::string& base, const MessageHeader& h, std::string_view text) {
  Writer w;
  Status s = w.open(base);
  EXPECT_TRUE(s.ok()) << s.text();
  uint32_t n = 0;
  s = w.append(h, text, &n);
  EXPECT_TRUE(s.ok()) << s.text();
  return n;
}

// ---- Packets --------------------------------------------------------------------------------

inline void put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

struct PacketMessage {
  uint16_t origNet = 280, origNode = 2, destNet = 280, destNode = 1, attribute = 0;
  std::string date = "01 Jan 27  03:43:29";  // 19 characters
  std::string to, from, subject, body;       // body: lines ended by CR
};

// A type-2+ packet from 2:280/2 to 2:280/1 holding the messages.
inline std::string packet(const std::vector<PacketMessage>& messages) {
  std::string p;
  for (uint16_t v : {2, 1, 2027, 0, 1, 3, 43, 29, 0, 2, 280, 280}) put16(p, v);
  p += std::string(2, '\0');  // product code, revision
  p += std::string(8, '\0');  // password
  put16(p, 2);                // zones
  put16(p, 2);
  put16(p, 0);  // aux net
  put16(p, 0x0100);
  p += std::string(2, '\0');
  put16(p, 0x0001);
  for (uint16_t v : {2, 2, 0, 0}) put16(p, v);
  p += std::string(4, '\0');
  for (const PacketMessage& m : messages) {
    for (uint16_t v : {uint16_t{2}, m.origNode, m.destNode, m.origNet, m.destNet, m.attribute,
                       uint16_t{0}})
      put16(p, v);
    p += m.date + '\0' + m.to + '\0' + m.from + '\0' + m.subject + '\0' + m.body + '\0';
  }
  return p + std::string(2, '\0');
}

// The messages of a packet as (to, from, subject, body); the date goes to dates when given.
struct PacketEntry {
  std::string date, to, from, subject, body;
};
inline std::vector<PacketEntry> packetMessages(std::string_view p) {
  std::vector<PacketEntry> out;
  size_t pos = 58;
  auto field = [&](size_t limit) {
    size_t end = p.find('\0', pos);
    if (end == std::string_view::npos || end - pos > limit) end = p.size();
    std::string f(p.substr(pos, end - pos));
    pos = end + 1;
    return f;
  };
  while (pos + 14 <= p.size() && p[pos] == 2 && p[pos + 1] == 0) {
    pos += 14;
    PacketEntry e;
    e.date = p.substr(pos, 20);
    pos += 20;
    e.to = field(36);
    e.from = field(36);
    e.subject = field(72);
    e.body = field(p.size());
    out.push_back(e);
  }
  return out;
}

// ---- crashmail ------------------------------------------------------------------------------

// Node 2:280/1 with its uplink 2:280/2; NETMAIL and FIDO.TEST are JAM bases in msg/.
class CrashmailJamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!crashmailInstalled()) GTEST_SKIP() << "crashmail is not installed";
    root_ = dir_.dir();
    for (const char* d : {"inbound", "outbound", "temp", "packets", "msg", "toss"})
      kavel::testing::makeDir(root_ + "/" + d);
    writeBytes(root_ + "/crashmail.prefs",
               "SYSOP \"Joe Sysop\"\n" + crashmailWorkingPlaces(root_) +
               "DEFAULTZONE 2\nIMPORTSEENBY\n"
               "AKA 2:280/1.0\nDOMAIN \"FidoNet\"\n"
               "NODE 2:280/2.0 \"\" \"\"\n"
               "ROUTE \"*\" \"2:280/2.0\" 2:280/1.0\n"
               "NETMAIL \"NETMAIL\" 2:280/1.0 JAM \"" + root_ + "/msg/netmail\"\n"
               "AREA \"FIDO.TEST\" 2:280/1.0 JAM \"" + root_ + "/msg/fidotest\"\n"
               "EXPORT 2:280/2.0\n");
    echo_ = root_ + "/msg/fidotest";
    net_ = root_ + "/msg/netmail";
  }
  // Runs crashmail (or crashmaint) with the arguments, bounded in time; gives its exit code.
  int run(const std::string& program, const std::string& args) {
    std::string cmd = "timeout 120 " + program + " SETTINGS " + root_ + "/crashmail.prefs " +
                      args + " >>" + root_ + "/crashmail.out 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  // Tosses the packet (from a directory of its own, without the packet password check).
  int toss(const std::string& bytes, const std::string& name = "00000001.pkt") {
    writeBytes(root_ + "/toss/" + name, bytes);
    return run("crashmail", "TOSSDIR " + root_ + "/toss NOSECURITY");
  }
  std::string output() { return readBytes(root_ + "/crashmail.out"); }
  // Every packet crashmail wrote for the uplink, concatenated message lists.
  std::vector<PacketEntry> outgoing() {
    std::vector<PacketEntry> all;
    for (const char* d : {"packets", "outbound", "temp"})
      for (const std::string& name : kavel::testing::dirNames(root_ + "/" + d))
        for (PacketEntry& e : packetMessages(readBytes(root_ + "/" + d + "/" + name)))
          all.push_back(e);
    return all;
  }

  TempDir dir_{"kavel-jam"};
  std::string root_, echo_, net_;
};

}  // namespace kavel::jam::testing
