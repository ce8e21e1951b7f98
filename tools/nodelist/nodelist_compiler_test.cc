#include "tools/nodelist/nodelist_compiler.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include <memory>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "address/address_state.h"
#include "address/nodelist.h"
#include "address/user_list.h"
#include "core/config.h"
#include "platform/platform.h"
#include "ui/headless.h"
#include "ui/screen.h"
#include "support/test_support.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;

std::string fixture(const std::string& name) {
  std::string bytes;
  EXPECT_TRUE(readWholeFile(std::string(KAVEL_NODELIST_TESTDATA) + "/" + name, bytes)) << name;
  return bytes;
}

class CompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetCoreState();
    resetAddressState();
    headlessStart();
    config.mainAddress = NetAddress{2, 280, 5, 0};
    config.systemName = "Our System";
    tmp_ = std::make_unique<testing::TempDir>("kavel-nodelist");
    dir_ = tmp_->dir();
  }
  void TearDown() override {
    resetAddressState();
    tmp_.reset();
  }

  NodelistCompileResult compileFixture(bool points, bool pointUsers = false,
                                       const std::string& pointlist = "POINTS.TXT") {
    NodelistCompileOptions o;
    if (points) {
      o.boss = NetAddress{2, 280, 5, 0};
      o.pointNet = 20005;
      o.pointUsers = pointUsers;
    }
    return compileNodelist(fixture("NODELIST.005"), "NODELIST.005",
                           points ? fixture(pointlist) : "", pointlist, o);
  }

  // The compiled files as KAVEL reads them.
  void use(const NodelistCompileResult& r) {
    useNodelistBytes(r.index, r.data);
    std::string path = dir_ + "/FIDOUSER.LST";
    ASSERT_EQ(writeFileAtomic(path, r.userList), 0);
    config.userListPath = path;
  }

  std::unique_ptr<testing::TempDir> tmp_;

  std::string dir_;
};

struct Listed {
  const char* address;
  const char* name;
  const char* location;
  const char* sysop;
};
// Every entry of NODELIST.005, as typed by a user.
const Listed kListed[] = {
    {"2:2/0", "Europe Zone Coordinator", "Amsterdam NL", "Anna Zonecoord"},
    {"2:2/20", "Zone Two Independent", "Den Haag NL", "Ute Independent"},
    {"2:24/0", "Region 24 Germany", "Berlin DE", "Bernd Region"},
    {"2:24/3", "Berliner Luft", "Potsdam DE", "Vera Unabhaengig"},
    {"2:2400/0", "Net 2400 Host", "Hamburg DE", "Carla Host"},
    {"2:2400/10", "Hub North", "Kiel DE", "Dieter Hub"},
    {"2:2400/11", "Nordlicht BBS", "Luebeck DE", "Eva Nord"},
    {"2:2400/12", "Private Box", "Flensburg DE", "Frank Privat"},
    {"2:28/0", "Region 28 Netherlands", "Utrecht NL", "Gerrit Region"},
    {"2:280/0", "Net 280 Host", "Utrecht NL", "Hanna Host"},
    {"2:280/1", "Hub Utrecht", "Utrecht NL", "Rolf Hansen"},
    {"2:280/5", "Bobs BBS", "Utrecht", "Bob de Vries"},
    {"2:280/6", "Resting Place", "Zeist NL", "Ida Hold"},
    {"2:280/7", "Broken Modem", "Nieuwegein NL", "Jan Down"},
    {"2:281/0", "Net 281 Host", "Amersfoort NL", "Karin Host"},
    {"2:281/1", "Amersfoort Online", "Amersfoort NL", "Lars van der Berg"},
    {"1:1/0", "North America ZC", "Saint Louis MO", "Mona Zone"},
    {"1:105/0", "Net 105 Host", "Austin TX", "Ned Host"},
    {"1:105/6", "Lone Star Echo Station", "Austin TX", "Maria Lopez"},
    {"1:280/0", "Zone One Net 280", "Boston MA", "Olga Host"},
    {"1:280/5", "Zone One Five", "Cambridge MA", "Peter Five"},
};

TEST_F(CompilerTest, EveryListedAddressIsFoundWithItsNameAndLocation) {
  NodelistCompileResult r = compileFixture(true);
  for (const std::string& m : r.messages) EXPECT_EQ(m.find("NODELIST.005:"), std::string::npos) << m;
  // The placeholder, 21 entries, the point net's host and two points.
  EXPECT_EQ(r.entries, 1u + 21u + 3u);
  EXPECT_EQ(r.index.size(), r.entries * 4);
  EXPECT_EQ(r.data.size(), r.entries * 128);
  use(r);
  for (const Listed& l : kListed) {
    SCOPED_TRACE(l.address);
    NetAddress a = parseAddress(l.address, false);
    int e = findNode(a.zone, a.net, a.node);
    ASSERT_GT(e, 0);
    NodelistDataRecord rec;
    ASSERT_TRUE(readNodelistRecord(e, rec));
    EXPECT_EQ(rec.name, l.name);
    EXPECT_EQ(rec.location, l.location);
    EXPECT_EQ(zoneAtEntry(e), a.zone);
    EXPECT_EQ(nodeText(a, false), std::string(l.name) + ", " + l.location);
    EXPECT_FALSE(isUnlisted(a));
  }
  // The same net and node in two zones: the zone decides, a zone-less look-up takes the first.
  EXPECT_EQ(nodeText({1, 280, 5, 0}, false), "Zone One Five, Cambridge MA");
  EXPECT_EQ(nodeText({0, 280, 5, 0}, false), "Bobs BBS, Utrecht");
  EXPECT_EQ(findNode(1, 2400, 11), -1);
}

TEST_F(CompilerTest, TheBossesPointsAreFiledUnderThePointNetInsideItsZone) {
  for (const char* list : {"POINTS.TXT", "POINTS4D.TXT"}) {
    SCOPED_TRACE(list);
    NodelistCompileResult r = compileFixture(true, false, list);
    ASSERT_EQ(r.points, 2u);
    // Ken's point belongs to another node: left out, and said so.
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].find("1 points of other nodes"), std::string::npos) << r.messages[0];
    use(r);
    int host = findNode(2, 20005, 0);
    ASSERT_GT(host, 0);
    EXPECT_EQ(zoneAtEntry(host), 2);
    // Filed after the last entry of zone 2, before zone 1 begins.
    EXPECT_EQ(host, findNode(2, 281, 1) + 1);
    EXPECT_EQ(findNode(1, 1, 0), host + 3);

    // As our own points: we are 2:280/5 with point net 20005.
    config.pointNetAddress = NetAddress{0, 20005, 0, 0};
    EXPECT_EQ(nodeText({2, 280, 5, 1}, false), "Sams Point, Utrecht NL");
    EXPECT_EQ(nodeText({0, 280, 5, 2}, false), "Attic Point, Zeist NL");
    EXPECT_EQ(nodeText({2, 280, 5, 3}, false), "(Unknown System)");
    // The point net's host entry carries the boss's name.
    EXPECT_EQ(nodeText({2, 20005, 0, 0}, false), "Bobs BBS, Utrecht");
    config.pointNetAddress = NetAddress{};
  }
}

TEST_F(CompilerTest, UserListIsSortedFixedLengthAndFindsEverySysop) {
  for (bool pointUsers : {false, true}) {
    SCOPED_TRACE(pointUsers);
    NodelistCompileResult r = compileFixture(true, pointUsers);
    EXPECT_EQ(r.users, pointUsers ? 23u : 21u);
    const std::string& list = r.userList;
    const size_t L = list.find('\n') + 1;
    ASSERT_EQ(list.size(), L * r.users);
    for (size_t i = 0; i < r.users; ++i) {
      std::string_view rec = std::string_view(list).substr(i * L, L);
      EXPECT_EQ(rec.substr(L - 2), "\r\n");
      if (i > 0) {
        EXPECT_LE(std::string_view(list).substr((i - 1) * L, 40), rec.substr(0, 40));
      }
    }
    use(r);
    for (const Listed& l : kListed) {
      SCOPED_TRACE(l.sysop);
      std::string name = l.sysop;
      NetAddress found;
      ASSERT_TRUE(FindUserByName(name, found));
      EXPECT_EQ(formatAddress(found), l.address);
    }
    std::string sam = "sam pointer";
    NetAddress at;
    EXPECT_EQ(FindUserByName(sam, at), pointUsers);
    if (pointUsers) {
      EXPECT_EQ(formatAddress(at), "2:280/5.1");
    }
  }
}

TEST_F(CompilerTest, MalformedLinesAreReportedWithTheirNumberAndSkipped) {
  const std::string longName(100000, 'x');
  struct Case {
    std::string line;
    std::string message;  // empty: the line is taken
  } cases[] = {
      {"Zone,2,Z,L,S,P,300", ""},
      {"Host,280,H,L,S,P,300", ""},
      {"Bogus,5,N,L,S,P,300", "unknown keyword \"Bogus\""},
      // A title and a clipboard escape in the line reach the terminal only escaped.
      {"Bad\x1b]0;title\x07\x1b]52;c;aGk=\x07,5,N,L,S,P,300",
       "unknown keyword \"Bad\\x1B]0;title\\x07\\x1B]52;c;aGk=\\x07\""},
      {",5,N,L,S", "5 fields where at least 7 are needed"},
      {",40000,N,L,S,P,300", "\"40000\" is not a number from 1 to 32767"},
      {",0,N,L,S,P,300", "\"0\" is not a number from 1 to 32767"},
      {",x5,N,L,S,P,300", "\"x5\" is not a number"},
      {",-5,N,L,S,P,300", "\"-5\" is not a number"},
      {longName, "unknown keyword \"" + std::string(40, 'x') + "...\""},
      {"Pvt", "1 field where at least 7"},
      {"," + longName, "2 fields where"},
      {",6," + longName + ",L,S,P,300," + longName, ""},
      {"Boss,2:280/5", "a Boss line belongs in the pointlist"},
      {"Point,1,P,L,S,P,300", ""},
      {",7,N,L,S,P,300", ""},
  };
  std::string text;
  for (const Case& c : cases) text += c.line + "\n";
  NodelistCompileResult r = compileNodelist(text, "BAD.LST", "", "", {});
  std::vector<std::string> expected;
  size_t lineNumber = 0, taken = 0;
  for (const Case& c : cases) {
    ++lineNumber;
    if (c.message.empty()) {
      ++taken;
      continue;
    }
    expected.push_back("BAD.LST:" + std::to_string(lineNumber) + ": " + c.message);
  }
  ASSERT_EQ(r.messages.size(), expected.size() + 1);  // and the note on the point left out
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.messages[i].rfind(expected[i], 0), 0u) << r.messages[i] << "\n" << expected[i];
    EXPECT_NE(r.messages[i].find("line skipped"), std::string::npos);
    EXPECT_LT(r.messages[i].size(), 200u);  // a quoted field is shortened
  }
  EXPECT_EQ(r.entries, 1 + taken - 1);  // the Point line is not an index entry
  use(r);
  NodelistDataRecord rec;
  ASSERT_TRUE(readNodelistRecord(findNode(2, 280, 6), rec));
  EXPECT_EQ(rec.name, std::string(33, 'x'));
  EXPECT_GT(findNode(2, 280, 7), 0);
}

TEST_F(CompilerTest, LineEndsEndOfFileAndNodesBeforeAnyNet) {
  NodelistCompileResult r = compileNodelist(
      ",1,Lost,L,S,P,300\r\nZone,3,Z,L,S,P,300\nHost,30,H,L,S,P,300\r\n,1,One,Here,S,P,300\x1A"
      ",2,After_EOF,L,S,P,300\n",
      "N", "", "", {});
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].rfind("N:1: node entry before any Zone, Region or Host line", 0), 0u);
  EXPECT_EQ(r.entries, 4u);
  use(r);
  EXPECT_EQ(nodeText({3, 30, 1, 0}, false), "One, Here");
  EXPECT_EQ(findNode(3, 30, 2), -1);
}

// The program reads the nodelist in pieces of 64 KB: lines cut between pieces, a line longer
// than a piece, CR LF split between pieces and a late ^Z give what the whole text gives.
TEST_F(CompilerTest, ReadingFromAFileGivesWhatTheWholeTextGives) {
  const std::string body = fixture("NODELIST.005");
  std::string big;
  for (int i = 0; big.size() < 300000; ++i) {
    big += body;
    if (i == 40) big += ",77," + std::string(100000, 'x') + ",L,S,P,300\r\n";
    if (i % 7 == 3) big += std::string(static_cast<size_t>(i), ' ') + "\r\n";
  }
  NodelistCompileOptions o;
  o.boss = NetAddress{2, 280, 5, 0};
  o.pointNet = 20005;
  o.pointUsers = true;
  const std::string points = fixture("POINTS.TXT");
  for (const std::string& text : {big, big.substr(0, 200000) + "\x1A" + big.substr(200000),
                                  big.substr(0, 65535) + "\r", std::string()}) {
    const std::string path = dir_ + "/NODELIST.001";
    ASSERT_EQ(writeFileAtomic(path, text), 0);
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    NodelistCompileResult fromFile;
    std::string seenData, seenIndex;
    EXPECT_TRUE(compileNodelistFile(fd, "N", points, "P", o, fromFile,
                                    [&](std::string_view data, std::string_view index) {
                                      seenData = data;
                                      seenIndex = index;
                                    }));
    ::close(fd);
    const NodelistCompileResult whole = compileNodelist(text, "N", points, "P", o);
    EXPECT_EQ(fromFile.index, whole.index);
    EXPECT_EQ(fromFile.data, whole.data);
    EXPECT_EQ(seenData, whole.data);
    EXPECT_EQ(seenIndex, whole.index);
    EXPECT_EQ(fromFile.userList, whole.userList);
    EXPECT_EQ(fromFile.messages, whole.messages);
  }
  NodelistCompileResult r;
  bool called = false;
  EXPECT_FALSE(compileNodelistFile(-1, "N", "", "", {}, r,
                                   [&](std::string_view, std::string_view) { called = true; }));
  EXPECT_FALSE(called);
}

TEST_F(CompilerTest, PointlistErrorsAreReportedToo) {
  NodelistCompileOptions o;
  o.boss = NetAddress{2, 280, 5, 0};
  o.pointNet = 20005;
  NodelistCompileResult r = compileNodelist(
      "Zone,2,Z,L,S,P,300\nHost,280,H,L,S,P,300\n,5,Boss,L,S,P,300\n", "N",
      ",1,Orphan,L,S,P,300\nBoss,nonsense\n,2,P,L,S,P,300\nBoss,280/5\n,3,Three,Attic,S,P,300\n"
      ",99999,Big,L,S,P,300\n",
      "P", o);
  ASSERT_EQ(r.messages.size(), 4u);
  EXPECT_EQ(r.messages[0].rfind("P:1: node entry before any", 0), 0u) << r.messages[0];
  EXPECT_EQ(r.messages[1].rfind("P:2: \"nonsense\" is not a boss address", 0), 0u);
  EXPECT_EQ(r.messages[2].rfind("P:3: point entry without a valid Boss", 0), 0u);
  EXPECT_EQ(r.messages[3].rfind("P:6: \"99999\" is not a number", 0), 0u);
  EXPECT_EQ(r.points, 1u);
  use(r);
  config.pointNetAddress = NetAddress{0, 20005, 0, 0};
  EXPECT_EQ(nodeText({2, 280, 5, 3}, false), "Three, Attic");
}

TEST_F(CompilerTest, ProgramWritesTheThreeFilesAndExplainsItsArguments) {
  std::string out, err;
  EXPECT_EQ(runNodelistCompiler({"--help"}, out, err), 0);
  EXPECT_NE(out.find("Usage: kavel-nodelist"), std::string::npos);
  struct Bad {
    std::vector<std::string> args;
    const char* why;
  } bad[] = {
      {{}, "expected NODELIST and OUTDIR"},
      {{"a"}, "expected NODELIST and OUTDIR"},
      {{"--frob", "a", "b"}, "unknown option \"--frob\""},
      {{"--points", "p", "a", "b"}, "go together"},
      {{"--points", "p", "--boss", "280/5", "--pointnet", "9", "a", "b"}, "is not an address"},
      {{"--points", "p", "--boss", "2:280/5", "--pointnet", "40000", "a", "b"}, "from 1 to"},
      {{"--point-users", "a", "b"}, "needs --points"},
      {{"--boss"}, "--boss needs a value"},
      {{"--boss", "--help", "a", "b"}, "--boss needs a value"},
  };
  for (const Bad& b : bad) {
    out.clear();
    err.clear();
    EXPECT_EQ(runNodelistCompiler(b.args, out, err), 2) << b.why;
    EXPECT_NE(err.find(b.why), std::string::npos) << err;
  }
  err.clear();
  EXPECT_EQ(runNodelistCompiler({dir_ + "/missing", dir_ + "/out"}, out, err), 1);
  EXPECT_NE(err.find("cannot read the nodelist"), std::string::npos);
  EXPECT_NE(err.find(std::strerror(ENOENT)), std::string::npos) << err;

  const std::string data = KAVEL_NODELIST_TESTDATA;
  const std::string outDir = dir_ + "/nodelist";
  std::string cmd = std::string(KAVEL_NODELIST_TOOL) + " --points " + data +
                    "/POINTS.TXT --boss 2:280/5 --pointnet 20005 " + data + "/NODELIST.005 " +
                    outDir + " > " + dir_ + "/stdout 2> " + dir_ + "/stderr";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string stdoutText, stderrText;
  readWholeFile(dir_ + "/stdout", stdoutText);
  readWholeFile(dir_ + "/stderr", stderrText);
  EXPECT_EQ(stdoutText, "25 index entries (2 points), 21 user list records written to " +
                            outDir + "/\n");
  EXPECT_NE(stderrText.find("1 points of other nodes left out"), std::string::npos);

  // Start-up reads them as it does at every start.
  config.nodelistPath = outDir + "/";
  ASSERT_EQ(openNodelist(), 0);
  ASSERT_EQ(loadNodelistIndex(), 0);
  EXPECT_EQ(nodelistState.index.size(), 25u);
  EXPECT_EQ(nodeText({2, 280, 5, 0}, true), "Our System");
  EXPECT_EQ(nodeText({2, 280, 1, 0}, true), "Hub Utrecht, Utrecht NL");
  EXPECT_EQ(checkUserListAtStartup(), 0);
  EXPECT_EQ(config.userListPath, outDir + "/FIDOUSER.LST");
  std::string name;
  NetAddress a{2, 281, 1, 0};
  ASSERT_TRUE(FindUserByAddress(name, a));
  EXPECT_EQ(name, "Lars Van Der Berg");  // the list's proper case
}

// The three files of a directory, by name (with any temporary file left beside them).
std::map<std::string, std::string> filesIn(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = testing::readBytes(e.path());
  return files;
}

// An input without a single valid entry is refused, and the files already there stay.
TEST_F(CompilerTest, AnInputWithoutEntriesKeepsTheOldFiles) {
  const std::string outDir = dir_ + "/nodelist";
  std::string out, err;
  testing::writeBytes(dir_ + "/NODELIST.005", fixture("NODELIST.005"));
  ASSERT_EQ(runNodelistCompiler({dir_ + "/NODELIST.005", outDir}, out, err), 0) << err;
  const auto before = filesIn(outDir);
  ASSERT_EQ(before.size(), 3u);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"an empty file", ""},
      {"a compressed archive", "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xed\xc1\x01\x0d\x00"s},
      {"random bytes", [] {
         std::string b;
         uint32_t seed = 3;
         for (int i = 0; i < 5000; ++i) b += static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
         return b;
       }()},
      {"comments only", ";A nodelist\r\n;S nothing in it\r\n\x1A"},
  };
  for (const Case& c : cases) {
    testing::writeBytes(dir_ + "/NODELIST.BAD", c.bytes);
    out.clear();
    err.clear();
    EXPECT_EQ(runNodelistCompiler({dir_ + "/NODELIST.BAD", outDir}, out, err), 1) << c.what;
    EXPECT_NE(err.find("no valid entry"), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(out, "") << c.what;
    EXPECT_EQ(filesIn(outDir), before) << c.what;
    // Nor is a directory made for nothing.
    EXPECT_EQ(runNodelistCompiler({dir_ + "/NODELIST.BAD", dir_ + "/none"}, out, err), 1);
    EXPECT_FALSE(fs::exists(dir_ + "/none")) << c.what;
  }
}

// A full disk part-way through the new set leaves the old set whole: no new data file beside
// an old index, and no temporary file left behind.
TEST_F(CompilerTest, AFullDiskKeepsTheOldSetWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
  const std::string mnt = dir_ + "/mnt";
  fs::create_directories(mnt);
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=512k,mode=0755") != 0)
    GTEST_SKIP() << "mount tmpfs failed: " << std::strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{mnt};
  const std::string outDir = mnt + "/nodelist";
  std::string out, err;
  testing::writeBytes(dir_ + "/NODELIST.005", fixture("NODELIST.005"));
  ASSERT_EQ(runNodelistCompiler({dir_ + "/NODELIST.005", outDir}, out, err), 0) << err;
  const auto before = filesIn(outDir);
  // 3 000 entries: the data file (384 KB) and the index fit, the user list does not; 5 000: the
  // data file does not fit either.
  for (int entries : {3000, 5000}) {
    std::string raw = "Zone,2,Zone_Two,Somewhere,Zone_Coord,1-555-0000,33600,CM\r\n";
    for (int n = 1; n < entries; ++n) {
      raw += ",";
      raw += std::to_string(n) + ",System_" + std::to_string(n) + ",A_Town,Sysop_Number_" +
             std::to_string(n) + ",1-555-0000,33600,CM\r\n";
    }
    testing::writeBytes(dir_ + "/NODELIST.BIG", raw);
    err.clear();
    EXPECT_EQ(runNodelistCompiler({dir_ + "/NODELIST.BIG", outDir}, out, err), 1) << entries;
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
    EXPECT_EQ(filesIn(outDir), before) << entries;
  }
}

}  // namespace
}  // namespace kavel

namespace kavel {
namespace {

// Lines made of nodelist pieces in random order: every run ends with a result, and every data
// record is whole.
TEST(CompilerBytes, ArbitraryLinesGiveAResult) {
  const char* pieces[] = {",", "Zone", "Host", "Region", "Hub", "Pvt", "Point", "Boss", "1",
                          "32767", "32768", "-1", "0", "2:280/5", "_", "\r\n", "\n", "\x1A",
                          ";", "x", "CM", " "};
  uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  NodelistCompileOptions o;
  o.boss = NetAddress{2, 280, 5, 0};
  o.pointNet = 99;
  for (int round = 0; round < 300; ++round) {
    std::string nl, pl;
    for (int i = next() % 200; i > 0; --i) nl += pieces[next() % std::size(pieces)];
    for (int i = next() % 60; i > 0; --i) pl += pieces[next() % std::size(pieces)];
    o.pointUsers = round % 2 == 0;
    NodelistCompileResult r = compileNodelist(nl, "N", pl, "P", o);
    ASSERT_EQ(r.index.size(), r.entries * 4);
    ASSERT_EQ(r.data.size(), r.entries * 128);
    if (!r.userList.empty()) {
      const size_t L = r.userList.find('\n') + 1;
      ASSERT_EQ(r.userList.size() % L, 0u);
    }
  }
}

}  // namespace
}  // namespace kavel
