#include "core/area_table.h"
#include "startup/area_sources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/config.h"
#include "startup/startup_test_util.h"
#include "platform/platform.h"
#include "core/header.h"
#include "platform/overrides.h"

namespace kavel {
namespace {

using testing::writeBytes;
using testing::applyLines;
using testing::ScopedEnv;
using testing::TempDir;

class AreasTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::resetStartupForTest(&console); }
  void TearDown() override { platformOverrides.consoleCapture = nullptr; }
  std::string console;
  ScopedEnv noDriveC{"KAVEL_DRIVE_C", nullptr};
  ScopedEnv noDriveD{"KAVEL_DRIVE_D", nullptr};
  ScopedEnv noDriveF{"KAVEL_DRIVE_F", nullptr};
};

TEST_F(AreasTest, AreaLines) {
  struct Case {
    const char* line;
    uint16_t number;
    AreaKind kind;
    bool dontScan;
    const char* name;
    const char* tag;
    const char* path;
  } cases[] = {
      {"AREA 5,E,Fido Chat,FIDOCHAT,C:\\MSG\\CHAT", 5, kAreaEcho, false, "Fido Chat", "FIDOCHAT",
       "/MSG/CHAT/"},
      {"AREA 7,M-,Netmail,,D:\\NET\\", 7, kAreaNetmail, true, "Netmail", "", "/NET/"},
      {"AREA 8,m,lower m,,/var/mail", 8, kAreaLocal, false, "lower m", "", "/var/mail/"},
      {"AREA 9,e,lower e,TAG,/var/e", 9, kAreaLocal, false, "lower e", "TAG", "/var/e/"},
      {"AREA 10,EM,both,T,/x", 10, kAreaNetmail, false, "both", "T", "/x/"},  // M wins
      {"AREA 11,L,Local,,/var/local/", 11, kAreaLocal, false, "Local", "", "/var/local/"},
      {"AREA x,E,bad number,B,/b", 0, kAreaEcho, false, "bad number", "B", "/b/"},
      {"AREA 12,.......E,kind cut at 7,K,/k", 12, kAreaLocal, false, "kind cut at 7", "K", "/k/"},
      // The path is everything after the fourth comma.
      {"AREA 13,E,n,t,/a,b", 13, kAreaEcho, false, "n", "t", "/a,b/"},
      // Blanks around tag and path can never be meant.
      {"AREA 14, E, Spaced, SPACED , /s ", 14, kAreaEcho, false, " Spaced", "SPACED", "/s/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    testing::resetStartupForTest(&console);
    applyLines({c.line});
    ASSERT_EQ(areaCount(), 1);
    const AreaRecord& a = *areaAt(AreaPos(1));
    EXPECT_EQ(a.number, c.number);
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_EQ(a.dontScan, c.dontScan);
    EXPECT_EQ(a.name, c.name);
    EXPECT_EQ(a.echoTag, c.tag);
    EXPECT_EQ(a.path, c.path);
  }
}

TEST_F(AreasTest, AreaLinesWithoutPathAreIgnored) {
  applyLines({"AREA 3,E,x,y,", "AREA 3,E,x,y", "AREA 3", "AREA 4,E,x,y,   "});
  EXPECT_EQ(areaCount(), 0);
  EXPECT_EQ(areaTable.counter, 0);
}

TEST_F(AreasTest, AreaLineKeepsLongTagsAndCutsNames) {
  std::string tag(45, 'T');
  std::string name(40, 'N');
  applyLines({"AREA 1,E," + name + "," + tag + ",/x"});
  ASSERT_EQ(areaCount(), 1);
  EXPECT_EQ(areaAt(AreaPos(1))->name, std::string(30, 'N'));
  EXPECT_EQ(areaAt(AreaPos(1))->echoTag, tag);
}

TEST_F(AreasTest, AreaCounterAndAppending) {
  TempDir dir;
  writeBytes(dir / "AREAS.BBS", "Sys ! Op\n/e/one ONE\n/e/two TWO\n");
  // AREA lines below the counter are still appended; AREAS.BBS areas count on from the highest.
  applyLines({"AREA 10,E,ten,TEN,/ten", "AREA 3,E,three,THREE,/three"});
  ASSERT_TRUE(readAreasBbs(dir / "AREAS.BBS"));
  ASSERT_EQ(areaCount(), 4);
  EXPECT_EQ(areaAt(AreaPos(3))->number, 11);
  EXPECT_EQ(areaAt(AreaPos(4))->number, 12);
  sortAreas();
  EXPECT_EQ(areaAt(AreaPos(1))->name, "three");
  EXPECT_EQ(areaAt(AreaPos(2))->name, "ten");
  EXPECT_EQ(areaAt(AreaPos(3))->name, "ONE");
}

TEST_F(AreasTest, TableIsNotCappedAt500) {
  for (int i = 1; i <= 1200; ++i) {
    applyLines({"AREA " + std::to_string(i) + ",E,a" + std::to_string(i) + ",T" + std::to_string(i) + ",/a/" +
                std::to_string(i)});
  }
  EXPECT_EQ(areaCount(), 1200);
  EXPECT_EQ(findAreaByTag("t1200"), 1200);
}

TEST_F(AreasTest, AreasRefusedWhenMemoryRunsLow) {
  platformOverrides.freeMemory = 30000;
  EXPECT_EQ(addArea("/x", "X", kAreaEcho), 0);
  applyLines({"AREA 1,E,x,X,/x"});
  EXPECT_EQ(areaCount(), 0);
  platformOverrides.freeMemory = 30001;
  EXPECT_EQ(addArea("/x", "X", kAreaEcho), 1);
}

TEST_F(AreasTest, AddArea) {
  EXPECT_EQ(addArea("", "empty", kAreaEcho), 0);
  EXPECT_EQ(addArea("/net", "", kAreaNetmail), 1);
  EXPECT_EQ(areaAt(AreaPos(1))->name, "Matrix Mail");
  EXPECT_EQ(areaAt(AreaPos(1))->echoTag, "");
  EXPECT_EQ(areaAt(AreaPos(1))->number, 1);
  EXPECT_EQ(addArea("/loc/", "", kAreaLocal), 2);
  EXPECT_EQ(areaAt(AreaPos(2))->name, "");
  EXPECT_EQ(areaAt(AreaPos(2))->path, "/loc/");
  std::string tag(40, 'Q');
  EXPECT_EQ(addArea("C:\\ECHO\\Q", tag, kAreaEcho), 3);
  EXPECT_EQ(areaAt(AreaPos(3))->echoTag, tag);
  EXPECT_EQ(areaAt(AreaPos(3))->name, std::string(30, 'Q'));
  EXPECT_EQ(areaAt(AreaPos(3))->path, "/ECHO/Q/");
  EXPECT_EQ(areaAt(AreaPos(0)), nullptr);
  EXPECT_EQ(areaAt(AreaPos(4)), nullptr);
}

TEST_F(AreasTest, PathsFollowTheDriveRuleAndTheCaseOnDisk) {
  TempDir root;
  testing::makeDir(root / "fido/echo/chat");
  ScopedEnv driveC("KAVEL_DRIVE_C", root.path.c_str());
  applyLines({"AREA 1,E,Chat,CHAT,C:\\FIDO\\ECHO\\CHAT"});
  ASSERT_EQ(areaCount(), 1);
  EXPECT_EQ(areaAt(AreaPos(1))->path, root.path + "fido/echo/chat/");
}

TEST_F(AreasTest, AssignAppliesToAreasBbsButNotToAreaLines) {
  TempDir dir;
  TempDir c;
  TempDir f;
  ScopedEnv driveC("KAVEL_DRIVE_C", c.path.c_str());
  ScopedEnv driveF("KAVEL_DRIVE_F", f.path.c_str());
  writeBytes(dir / "AREAS.BBS", "S ! O\nF:\\ECHO\\ONE ONE\n");
  applyLines({"ASSIGN F C", "AREA 1,E,direct,D,F:\\DIRECT", "STOREAREA F:\\STORE"});
  ASSERT_TRUE(readAreasBbs(dir / "AREAS.BBS"));
  ASSERT_EQ(areaCount(), 3);
  EXPECT_EQ(areaAt(AreaPos(1))->path, f.path + "DIRECT/");
  EXPECT_EQ(areaAt(AreaPos(2))->path, c.path + "STORE/");
  EXPECT_EQ(areaAt(AreaPos(3))->path, c.path + "ECHO/ONE/");
}

TEST_F(AreasTest, AreasBbsLines) {
  TempDir dir;
  writeBytes(dir / "areas.bbs",
            "; a comment\r\n"
            "My BBS ! The Sysop\r\n"
            "C:\\ECHO\\A ATAG 2:280/1\r\n"
            "P BTAG 2:280/1\r\n"
            "C:\\ECHO\\C CTAG;comment\r\n"
            "\t\\ECHO\\D\tDTAG\t2:280/1 2:280/2\r\n"
            "/var/spool/fido/e EHERE\n"
            "x\r\n"
            "relative/dir RTAG\r\n"
            "\x1a");
  ASSERT_TRUE(readAreasBbs(dir / "AREAS.BBS"));
  EXPECT_EQ(console, "Reading \"" + dir.path + "AREAS.BBS\"\n");
  EXPECT_EQ(config.systemName, "My BBS ");
  EXPECT_EQ(config.sysopName, "The Sysop");
  ASSERT_EQ(areaCount(), 4);
  const char* tags[] = {"ATAG", "CTAG", "DTAG", "EHERE"};
  const char* paths[] = {"/ECHO/A/", "/ECHO/C/", "/ECHO/D/", "/var/spool/fido/e/"};
  for (int i = 0; i < 4; ++i) {
    const AreaRecord& a = *areaAt(AreaPos(static_cast<uint16_t>(i + 1)));
    EXPECT_EQ(a.kind, kAreaEcho);
    EXPECT_EQ(a.echoTag, tags[i]);
    EXPECT_EQ(a.name, tags[i]);
    EXPECT_EQ(a.path, paths[i]);
  }
}

// "!" names a JAM base and "$" a Squish base by their path without extension, in AREAS.BBS as
// crashexport writes it and in AREA lines; the directories on the way are found whatever their case.
TEST_F(AreasTest, BaseFormatsFromThePathPrefix) {
  TempDir dir;
  std::filesystem::create_directories(dir.path + "Spool/Msg");
  const std::string spool = dir.path + "Spool/Msg/";
  ScopedEnv drive("KAVEL_DRIVE_N", spool.c_str());
  writeBytes(dir / "areas.bbs", "Sys ! Op\n"
                                "!" + dir.path + "spool/msg/FIDOTEST FIDOTEST\n"
                                "$" + dir.path + "spool/msg/SQ SQTAG\n"
                                "! " + dir.path + "spool/msg/Blank BLANK\n"  // no base named
                                "!" + dir.path + "spool/msg/ NOBASE\n"
                                "!N: DRIVE\n"  // a drive alone maps to a directory, no base
                                "!\n");
  ASSERT_TRUE(readAreasBbs(dir / "AREAS.BBS"));
  const std::string jamLine = "AREA 20,E,Jam,JTAG,!" + dir.path + "SPOOL/msg/jam";
  applyLines({jamLine, "AREA 21,L,Plain,,/var/x", "AREA 22,E,NoBase,N,!"});
  struct Case {
    const char* tag;
    BaseFormat format;
    std::string path;
  } cases[] = {
      {"FIDOTEST", BaseFormat::jam, spool + "FIDOTEST"},
      {"SQTAG", BaseFormat::squish, spool + "SQ"},
      {"JTAG", BaseFormat::jam, spool + "jam"},
      {"", BaseFormat::msg, "/var/x/"},
  };
  ASSERT_EQ(areaCount(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const AreaRecord& a = *areaAt(AreaPos(static_cast<uint16_t>(i + 1)));
    SCOPED_TRACE(a.path);
    EXPECT_EQ(a.echoTag, cases[i].tag);
    EXPECT_EQ(a.format, cases[i].format);
    EXPECT_EQ(a.path, cases[i].path);
  }
}

TEST_F(AreasTest, AreasBbsHeadingOnlyWhileANameIsMissing) {
  TempDir dir;
  writeBytes(dir / "AREAS.BBS", "Other ! Person\n\\E\\A A\n");
  applyLines({"SYSOP Known Sysop", "SYSTEM Known System"});
  ASSERT_TRUE(readAreasBbs(dir / "AREAS.BBS"));
  EXPECT_EQ(config.systemName, "Known System");
  EXPECT_EQ(config.sysopName, "Known Sysop");
  EXPECT_EQ(areaCount(), 1);

  // Only the system name missing: the heading gives it and keeps the known sysop.
  testing::resetStartupForTest(&console);
  applyLines({"SYSOP Known Sysop"});
  ASSERT_TRUE(readAreasBbs(dir / "AREAS.BBS"));
  EXPECT_EQ(config.systemName, "Other ");
  EXPECT_EQ(config.sysopName, "Known Sysop");
  EXPECT_EQ(areaCount(), 1);

  EXPECT_FALSE(readAreasBbs(dir / "MISSING.BBS"));
}

TEST_F(AreasTest, BinkleyCfgAddressesAndNames) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string kavelLines;
    std::string binkley;
    NetAddress main;
    int16_t pointNet;
  } cases[] = {
      {"ADDRESS", "", "ADDRESS 2:280/1234\nAKA 2:280/99\n", {2, 280, 1234, 0}, 0},
      {"ADDRESS without zone takes ZONE", "", "Zone 2\nAddress 280/1234\nPrivateNet 999\n",
       {2, 280, 1234, 0}, 999},
      {"BOSS and POINT", "", "BOSS 2:280/1234\nPOINT 999/5\nZONE 2\n", {2, 280, 1234, 5}, 999},
      {"POINT under the boss", "", "BOSS 280/1234\nPOINT 280/1234\nZONE 2\nPRIVATENET 4321\n",
       {2, 280, 1234, 0}, 4321},
      {"NODE in KAVEL.CFG wins", "NODE 1:1/1", "ADDRESS 2:280/1234\n", {1, 1, 1, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::resetStartupForTest(&console);
    if (!c.kavelLines.empty()) applyLines({c.kavelLines});
    writeBytes(dir / "BINKLEY.CFG", c.binkley);
    ASSERT_TRUE(readBinkleyCfg(dir / "BINKLEY.CFG"));
    EXPECT_EQ(config.mainAddress, c.main);
    EXPECT_EQ(config.pointNetAddress.net, c.pointNet);
  }
  testing::resetStartupForTest(&console);
  writeBytes(dir / "BINKLEY.CFG", "ADDRESS 2:280/1234\nAKA 2:280/99\n");
  ASSERT_TRUE(readBinkleyCfg(dir / "BINKLEY.CFG"));
  ASSERT_EQ(ownAddresses.size(), 2u);
  EXPECT_EQ(ownAddresses[1], (NetAddress{2, 280, 99, 0}));
}

TEST_F(AreasTest, BinkleyCfgOtherKeywords) {
  TempDir dir;
  TempDir nl;
  ScopedEnv driveN("KAVEL_DRIVE_N", nl.path.c_str());
  writeBytes(dir / "BINKLEY.CFG",
            "Sysop Binkley Sysop ; comment\n"
            "System Binkley System\n"
            "Nodelist M:\\NODELIST\n"
            "Netmail /var/net\n"
            "Netmail /var/net2\n"
            "APPLICATION KAVEL USEMSGID\n"
            "APPLICATION OTHER SCANAREAS\n"
            "Application kavel SYSTEM Embedded Name\n"
            "APPLICATION KAVEL AREA 40,E,Embedded,EMB,/emb\n"
            "APPLICATION KAVEL\n"
            "Hold /var/hold\n");
  applyLines({"SYSOP Kavel Sysop", "ASSIGN M N"});
  ASSERT_TRUE(readBinkleyCfg(dir / "BINKLEY.CFG"));
  EXPECT_EQ(console, "Reading \"" + dir.path + "BINKLEY.CFG\"\n");
  EXPECT_EQ(config.sysopName, "Kavel Sysop");
  // SYSTEM from BINKLEY.CFG only fills an empty name; the embedded KAVEL line is a KAVEL.CFG
  // line, where the last SYSTEM wins.
  EXPECT_EQ(config.systemName, "Embedded Name");
  EXPECT_EQ(config.nodelistPath, nl.path + "NODELIST/");
  EXPECT_TRUE(config.useMsgId);
  EXPECT_FALSE(config.scanAreas);
  ASSERT_EQ(areaCount(), 2);
  EXPECT_EQ(areaAt(AreaPos(1))->name, "Matrix Mail");
  EXPECT_EQ(areaAt(AreaPos(1))->path, "/var/net/");
  EXPECT_EQ(areaAt(AreaPos(2))->echoTag, "EMB");
  EXPECT_FALSE(readBinkleyCfg(dir / "NONE.CFG"));
}

TEST_F(AreasTest, BinkleyNetmailOnlyWithoutANetmailArea) {
  TempDir dir;
  writeBytes(dir / "BINKLEY.CFG", "NETMAIL /var/bink\n");
  applyLines({"STOREAREA /store", "AREA 5,M,Mine,,/mine"});
  ASSERT_TRUE(readBinkleyCfg(dir / "BINKLEY.CFG"));
  EXPECT_EQ(areaCount(), 2);
  // The store area alone does not count as a netmail area.
  testing::resetStartupForTest(&console);
  applyLines({"STOREAREA /store"});
  ASSERT_TRUE(readBinkleyCfg(dir / "BINKLEY.CFG"));
  ASSERT_EQ(areaCount(), 2);
  EXPECT_EQ(findNetmailArea(), 2);
}

// The exchange sort written out, as the reference for the order of equal numbers.
std::vector<std::string> exchangeSorted(std::vector<std::pair<uint16_t, std::string>> v) {
  for (size_t i = 0; i + 1 < v.size(); ++i)
    for (size_t j = i + 1; j < v.size(); ++j)
      if (v[j].first < v[i].first) std::swap(v[i], v[j]);
  std::vector<std::string> names;
  for (auto& p : v) names.push_back(p.second);
  return names;
}

TEST_F(AreasTest, SortKeepsTheExchangeSortOrderAndTheStoreArea) {
  // Equal numbers: 2a 1b 2c 1d sorts to b d c a (not the stable b d a c).
  applyLines({"AREA 2,E,a,A,/a", "AREA 1,E,b,B,/b", "AREA 2,E,c,C,/c", "AREA 1,E,d,D,/d"});
  sortAreas();
  std::string order;
  for (uint16_t p = 1; p <= areaCount(); ++p) order += areaAt(AreaPos(p))->name;
  EXPECT_EQ(order, "bdca");

  // The store area goes on being the store area.
  testing::resetStartupForTest(&console);
  applyLines({"AREA 9,M,nine,,/9", "STOREAREA /store", "AREA 3,M,three,,/3"});
  EXPECT_EQ(config.storeArea, 2);
  EXPECT_EQ(areaAt(AreaPos(2))->number, 10);
  sortAreas();
  EXPECT_EQ(areaAt(config.storeArea)->name, "KAVEL_STORE");
  EXPECT_EQ(config.storeArea, 3);
  EXPECT_EQ(findNetmailArea(), 1);

  // Random tables, with and without equal numbers, against the written-out sort.
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    testing::resetStartupForTest(&console);
    std::vector<std::pair<uint16_t, std::string>> ref;
    int n = 1 + static_cast<int>(rng() % 60);
    uint32_t range = round % 2 ? 10 : 65536;
    for (int i = 0; i < n; ++i) {
      uint16_t num = static_cast<uint16_t>(rng() % range);
      std::string name = "n" + std::to_string(i);
      applyLines({"AREA " + std::to_string(static_cast<int16_t>(num)) + ",L," + name + ",,/x"});
      ref.emplace_back(num, name);
    }
    sortAreas();
    std::vector<std::string> got;
    for (uint16_t p = 1; p <= areaCount(); ++p) got.push_back(areaAt(AreaPos(p))->name);
    EXPECT_EQ(got, exchangeSorted(ref)) << "round " << round;
  }
}

TEST_F(AreasTest, LookUps) {
  applyLines({"STOREAREA /store", "AREA 2,E,Chat,FidoChat,/chat", "AREA 3,M,Net,,/net",
              "AREA 4,E,Other,FIDOCHAT,/other"});
  EXPECT_EQ(findNetmailArea(), 3);
  EXPECT_EQ(findAreaByTag("fidochat"), 2);
  EXPECT_EQ(findAreaByTag("FIDOCHAT"), 2);
  EXPECT_EQ(findAreaByTag("NOPE"), 0);
  EXPECT_EQ(findAreaByTag(""), 0);  // netmail and local areas have empty tags
  EXPECT_EQ(areaKindName(kAreaLocal), "LOCAL");
  EXPECT_EQ(areaKindName(kAreaNetmail), "MATRIX");
  EXPECT_EQ(areaKindName(kAreaEcho), "ECHO");
}

}  // namespace
}  // namespace kavel
