// A hundred saves into a JAM base by the program (fault_saver), killed at random moments and
// started again until the hundred are in. After every kill the base reads whole and every
// message in it is a complete one of its writer. At the end crashmail scans the base: what it
// exports of the messages whose fields it reads (crashmail 1.7 misreads 32-bit fields with a
// byte of 80h or more below the top one) arrives whole, and what it writes back leaves every
// message readable here.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fault_messages.h"
#include "fault_util.h"
#include "msgbase/jam/jam_base.h"
#include "msgbase/jam/jam_testing.h"

namespace kavel::fault {
namespace {

// 116 lines of 71 bytes: a text of 8 236 bytes (202ch, a length crashmail reads), large enough
// that kills land inside the writes too.
constexpr int kLines = 116;

pid_t startJamSaver(const std::string& base, const std::string& tag, long count, int readyFd) {
  return startProgram({KAVEL_FAULT_SAVER, "!" + base, tag, std::to_string(count),
                       std::to_string(kLines), std::to_string(readyFd)});
}

// The text a save of message seq from tag stores: its lines, each ended by CR.
std::string expectedText(const std::string& tag, uint32_t seq) {
  std::string t;
  for (const std::string& l : faultBodyLines(tag, seq, kLines)) t += l + '\r';
  return t;
}

struct Stored {
  std::string subject, text;
  uint32_t headerOffset = 0;
  jam::MessageHeader header;
};

// Every message of the base, checked to be a whole one of its writer; "" or what is wrong.
std::string readBase(const std::string& base, std::map<uint32_t, Stored>& out) {
  out.clear();
  jam::Base b;
  if (jam::Status s = b.open(base); !s.ok()) return "open: " + s.text();
  if (jam::Status s = b.verify(); !s.ok()) return "verify: " + s.text();
  std::string wrong;
  jam::Status s = b.forEach([&](uint32_t n, const jam::MessageHeader& h) {
    Stored m;
    m.subject = h.first(jam::kSubject);
    m.header = h;
    m.headerOffset = b.index()[n - b.firstNumber()].headerOffset;
    if (jam::Status t = b.readText(h, m.text); !t.ok()) {
      wrong = "message " + std::to_string(n) + ": " + t.text();
      return false;
    }
    const size_t blank = m.subject.find(' ');
    if (blank == std::string::npos ||
        m.text != expectedText(m.subject.substr(0, blank),
                               static_cast<uint32_t>(std::atol(m.subject.c_str() + blank + 1)))) {
      wrong = "message " + std::to_string(n) + " (" + m.subject + ") is not whole";
      return false;
    }
    out[n] = std::move(m);
    return true;
  });
  if (!s.ok()) return "walk: " + s.text();
  return wrong;
}

// What crashmail 1.7 misreads: a 32-bit field with a byte of 80h or more below its top byte.
bool crashmailReads(uint64_t v) { return (v & 0x808080u) == 0; }

TEST(JamCrash, SigkillDuringAHundredSavesLeavesEveryCompletedMessageReadable) {
  constexpr size_t kSaves = 100;
  ScratchDir root;
  const std::string base = (root.path / "fidotest").string();
  std::mt19937 random(20240506u);
  std::uniform_int_distribution<int> delayUs(0, 200);

  std::map<uint32_t, Stored> kept, now;
  std::set<std::string> subjects;
  int kills = 0;
  for (int run = 1; kept.size() < kSaves && run <= 1000; ++run) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = startJamSaver(base, "K" + std::to_string(run),
                              static_cast<long>(kSaves - kept.size()), ready[1]);
    ASSERT_GT(pid, 0);
    close(ready[1]);
    char byte = 0;
    const ssize_t got = read(ready[0], &byte, 1);  // the first save of the run is in
    close(ready[0]);
    ASSERT_EQ(got, 1) << "fault_saver ended before its first save (run " << run << ")";
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) ++kills;
    else ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    const std::string wrong = readBase(base, now);
    ASSERT_EQ(wrong, "") << "after run " << run;
    for (const auto& [n, m] : kept) {
      ASSERT_TRUE(now.count(n)) << "message " << n << " vanished in run " << run;
      ASSERT_EQ(now[n].subject, m.subject) << "message " << n << " changed in run " << run;
      ASSERT_EQ(now[n].text, m.text) << "message " << n << " changed in run " << run;
    }
    ASSERT_GT(now.size(), kept.size()) << "run " << run << " saved nothing";
    for (const auto& [n, m] : now) {
      if (!kept.count(n)) {
        ASSERT_TRUE(subjects.insert(m.subject).second) << m.subject << " twice";
      }
    }
    kept = now;
  }
  ASSERT_EQ(kept.size(), kSaves);
  EXPECT_GT(kills, 0);
  // The numbers run from 1 without a gap.
  EXPECT_EQ(kept.begin()->first, 1u);
  EXPECT_EQ(kept.rbegin()->first, kSaves);
  std::printf("runs killed: %d, messages: %zu\n", kills, kept.size());

  if (!kavel::testing::crashmailInstalled()) GTEST_SKIP() << "crashmail is not installed";
  // crashmail scans a copy of the base as an echo area of its own and exports what it reads.
  // A copy: marking a message Sent, crashmail writes back the fields it misread (at offsets it
  // misread too), which can spoil any message of the base; what it does to a base is its own.
  for (const char* d : {"inbound", "outbound", "temp", "packets", "scanned"})
    fs::create_directories(root.path / d);
  const std::string r = root.path.string();
  const std::string scanned = r + "/scanned/fidotest";
  for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"})
    if (fs::exists(base + ext)) fs::copy_file(base + ext, scanned + ext);
  writeBytes(root.path / "crashmail.prefs",
             "SYSOP \"Fault Sysop\"\n" + kavel::testing::crashmailWorkingPlaces(r) +
                 "DEFAULTZONE 2\nAKA 2:280/1.0\nDOMAIN \"FidoNet\"\nNODE 2:280/2.0 \"\" \"\"\n"
                 "ROUTE \"*\" \"2:280/2.0\" 2:280/1.0\n"
                 "NETMAIL \"NETMAIL\" 2:280/1.0 JAM \"" + r + "/netmail\"\n"
                 "AREA \"FIDO.TEST\" 2:280/1.0 JAM \"" + scanned + "\"\nEXPORT 2:280/2.0\n");
  const std::string cmd = "timeout 120 crashmail SETTINGS " + r + "/crashmail.prefs SCAN >" + r +
                          "/crashmail.out 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readBytes(root.path / "crashmail.out");
  std::map<std::string, std::string> exported;  // subject -> body
  for (const char* d : {"packets", "outbound", "temp"})
    for (const std::string& name : kavel::testing::dirNames(root.path / d))
      for (const auto& e : jam::testing::packetMessages(readBytes(root.path / d / name))) {
        EXPECT_EQ(e.from, "Fault Writer");
        EXPECT_EQ(e.to, "Fault Reader");
        EXPECT_TRUE(exported.emplace(e.subject, e.body).second) << e.subject << " twice";
      }
  // Each message crashmail can read (see crashmailReads) that it exported arrived whole. Its
  // scan of an area ends at a header it misreads, so not every one of them is exported.
  size_t whole = 0;
  for (const auto& [n, m] : kept) {
    const jam::MessageHeader& h = m.header;
    const bool reads = crashmailReads(m.headerOffset) && crashmailReads(h.subfieldBytes()) &&
                       crashmailReads(h.txtOffset) && crashmailReads(h.txtLen);
    auto e = exported.find(m.subject);
    if (!reads || e == exported.end()) continue;
    ++whole;
    EXPECT_EQ(e->second.substr(0, 15), "AREA:FIDO.TEST\r") << m.subject;
    EXPECT_NE(e->second.find("\r" + m.text), std::string::npos) << m.subject;
  }
  EXPECT_GT(whole, 0u) << readBytes(root.path / "crashmail.out");
  // The base KAVEL wrote is as it was: every message whole.
  EXPECT_EQ(readBase(base, now), "");
  EXPECT_EQ(now.size(), kSaves);
  std::printf("crashmail exported %zu messages, %zu of them with fields it reads\n",
              exported.size(), whole);
}

}  // namespace
}  // namespace kavel::fault
