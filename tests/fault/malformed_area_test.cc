// The read loop stepped message by message through an area of damaged and hostile files, as
// tossers and strangers leave them. Under the sanitizer build this proves that nothing a file
// holds can crash the reader; in every build, that it gets through, ends on the right message
// and changes none of the files it read.
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/commands.h"
#include "core/config.h"
#include "core/header.h"
#include "platform/text.h"
#include "fault_util.h"
#include "reader/read_loop.h"
#include "core/area_table.h"
#include "startup/area_sources.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::fault {
namespace {

std::string headerBytes(const MsgHeader& h) { return std::string(storedHeaderBytes(storeHeader(h))); }

MsgHeader plainHeader(const std::string& subject) {
  MsgHeader h;
  h.fromName = "Some One";
  h.toName = "Any Body";
  h.subject = subject;
  h.dateText = dateText(2001, 3, 5, 9, 7, 3);
  h.origAddr = NetAddress{2, 280, 5, 0};
  h.destAddr = NetAddress{2, 280, 6, 0};
  h.routeTo = h.destAddr;
  return h;
}

std::string randomBytes(std::mt19937& r, size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(r() & 0xFF);
  return s;
}

// Number -> bytes of each file of the area, in the order the loop meets them.
std::vector<std::pair<uint16_t, std::string>> malformedFiles() {
  std::mt19937 r(4242);
  std::vector<std::pair<uint16_t, std::string>> f;
  f.push_back({1, headerBytes(plainHeader("A plain message")) + "Hello\r\0"});
  f.push_back({2, headerBytes(plainHeader("cut")).substr(0, 100)});  // truncated header
  f.push_back({3, ""});                                               // empty
  f.push_back({4, randomBytes(r, 5000)});                             // noise
  {
    // 10 MB: a header, some text, then megabytes of NULs, CRs and bare line feeds.
    std::string big = headerBytes(plainHeader("ten megabytes"));
    big += "start of a huge message\r";
    std::string filler(10u << 20, '\0');
    for (size_t i = 0; i < filler.size(); i += 4093) filler[i] = (i / 4093) % 3 ? '\n' : '\x8d';
    big += filler;
    big += "\r\x01MSGID: 1:1/1 1\r";
    f.push_back({5, big});
  }
  {
    // Kludges nobody wrote on purpose.
    std::string k = headerBytes(plainHeader("absurd kludges"));
    k += "\x01INTL 99999999999:-5/abc 70000:1/1.99999\r";
    k += "\x01INTL\r\x01INTL \r\x01FMPT 40000\r\x01TOPT -1\r\x01FMPT\r";
    k += "\x01MSGID: " + std::string(500, '9') + " " + std::string(300, 'f') + "\r";
    k += "\x01REPLY:\r\x01CHARSET: " + std::string(200, 'X') + "\r\x01\r\x01\x01\x01\r";
    for (int i = 0; i < 2000; ++i) k += "\x01VIA " + std::to_string(i) + "\r";
    k += "\x01";  // a kludge without its line end at the end of the file
    f.push_back({6, k});
  }
  {
    // Every field full, no NUL anywhere, every bit set, reply links at the top.
    std::string h(190, '\xFF');
    f.push_back({7, h + randomBytes(r, 3000)});
  }
  {
    // Control bytes and escape sequences that must never reach the terminal.
    std::string c = headerBytes(plainHeader("\x1b[2J\x1b]0;title\x07"));
    for (int b = 0; b < 256; ++b) c += static_cast<char>(b);
    c += "\r\x1b[31mred\x1b[0m\x1b[H\x1b[?1049l\r\x9b" "2J\r";
    f.push_back({10, c});
  }
  {
    // One line of 100 KB without a blank, and one of blanks only.
    std::string l = headerBytes(plainHeader("long lines"));
    l += std::string(100000, 'W') + "\r" + std::string(5000, ' ') + "\r";
    f.push_back({11, l});
  }
  {
    std::string o = headerBytes(plainHeader("origin"));
    o += " * Origin: " + std::string(300, '(') + "\r * Origin: x (99999:99999/99999.99999)\r";
    f.push_back({12, o});
  }
  f.push_back({65535, headerBytes(plainHeader("the highest number")) + "Last\r\0"});
  return f;
}

class MalformedArea : public ::testing::Test {
 protected:
  ScratchDir scratch;
  fs::path areaDir;
  AreaPos area;
  Snapshot before;
  std::vector<uint16_t> numbers;

  void SetUp() override {
    resetSystem();
    areaDir = scratch.path / "bad";
    fs::create_directories(areaDir);
    for (const auto& [n, bytes] : malformedFiles()) {
      writeBytes(areaDir / (std::to_string(n) + ".msg"), bytes);
      numbers.push_back(n);
    }
    // A name the scan counts whose file is gone: the loop must ask about it.
    fs::create_symlink(areaDir / "nowhere", areaDir / "8.msg");
    // A directory with a message's name, and names that are no message numbers.
    fs::create_directories(areaDir / "9.msg");
    writeBytes(areaDir / "0.msg", "zero");
    writeBytes(areaDir / "99999.msg", "too high");
    writeBytes(areaDir / "README.MSG", "readme");
    before = snapshot(areaDir);
    area = addArea(areaDir.string(), "Malformed", kAreaNetmail);
    config.netmailArea = area;
    addArea((scratch.path / "echo").string(), "ECHO", kAreaEcho);
  }
  void TearDown() override { testing::resetProgram(); }
};

// Right from the first message to the last, Left back to the first, with kludges shown on
// the way back; the missing message is answered Cancel. Both ways end where they must.
TEST_F(MalformedArea, ReadLoopStepsThroughEveryFileBothWays) {
  std::string keys = "<Home>";
  // 1 2 3 4 5 6 7 8 10 11 12 65535: the missing 8 asks once on each pass.
  for (uint16_t n : {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 65535}) {
    keys += "<Right>";
    if (n == 8) keys += "C";
    keys += "<PgDn><Down>";
  }
  keys += "<Right><Ctrl-F4>";  // beyond the last stays on it
  for (uint16_t n : {12, 11, 10, 8, 7, 6, 5, 4, 3, 2, 1}) {
    const std::string cancel = n == 8 ? "C" : "";
    // Left onto n; End and Home jump away, the typed number comes back to n.
    keys += "<Left>" + cancel + "<End><Home><F6>" + std::to_string(n) + "<Enter>" + cancel;
  }
  keys += "<Left><F1><Esc><Alt-X>";
  scriptText(keys);
  ReadLoop(readerState, readerCommands());
  EXPECT_EQ(scriptRemaining(), 0u);
  const AreaRecord* a = areaAt(area);
  EXPECT_EQ(a->total, 12);  // eleven files and the dangling name
  EXPECT_EQ(a->highest, 65535);
  EXPECT_EQ(a->lastRead, 1);
  Snapshot after = snapshot(areaDir);
  after.erase("LASTREAD");
  after.erase("lastread");
  EXPECT_EQ(after, before) << "reading changed a file";
  EXPECT_EQ(trimBlanks(textAt(11, 2, 5)), "1") << "the header panel shows another message";
}

// The same files in an echomail area: the origin rule runs on every one of them.
TEST_F(MalformedArea, EchoAreaReadsTheSameFiles) {
  areaAt(area)->kind = kAreaEcho;
  std::string keys = "<Home>";
  for (int i = 0; i < 11; ++i) keys += i == 6 ? "<Right>C" : "<Right>";
  keys += "<Alt-X>";
  scriptText(keys);
  ReadLoop(readerState, readerCommands());
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(areaAt(area)->lastRead, 65535);
}

}  // namespace
}  // namespace kavel::fault
