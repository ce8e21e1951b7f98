#include "startup/config_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "core/config.h"
#include "startup/startup_test_util.h"
#include "ui/headless.h"
#include "core/area_table.h"
#include "ui/colors.h"
#include "translate/translate.h"
#include "startup/macros.h"
#include "platform/platform.h"
#include "core/header.h"
#include "platform/overrides.h"

namespace kavel {
namespace {

using testing::writeBytes;
using testing::applyLines;
using testing::readFile;
using testing::ScopedCwd;
using testing::ScopedEnv;
using testing::TempDir;

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::resetStartupForTest(&console); }
  void TearDown() override { platformOverrides.consoleCapture = nullptr; }
  std::string console;
};

// ---- Line splitting ---------------------------------------------------------------------

TEST_F(ConfigTest, SplitsLinesIntoKeywordAndValue) {
  struct Case {
    const char* line;
    bool kept;
    const char* keyword;
    const char* value;
  } cases[] = {
      {"SYSOP The Sysop ; comment", true, "SYSOP", "The Sysop"},
      {"useMsgId", true, "USEMSGID", "useMsgId"},  // no blank: the value is the whole line
      {"  ; SYSOP Nobody", false, "", ""},
      {"% SYSOP Nobody", false, "", ""},
      {"System\tMy\tBBS", true, "SYSTEM", "My BBS"},
      {"SYSTEM My%BBS;x", true, "SYSTEM", "My"},          // "%" cuts before ";"
      {"SYSTEM a;b%c", true, "SYSTEM", "a"},
      {"   node    2:280/1   ", true, "NODE", "2:280/1"},
      {"", false, "", ""},
      {"\t \t", false, "", ""},
  };
  for (const Case& c : cases) {
    ConfigLine cl;
    EXPECT_EQ(splitConfigLine(c.line, cl), c.kept) << c.line;
    if (c.kept) {
      EXPECT_EQ(cl.keyword, c.keyword) << c.line;
      EXPECT_EQ(cl.value, c.value) << c.line;
    }
  }
}

TEST_F(ConfigTest, TextLinesEndWithCrLfLfOrCrAndStopAtCtrlZ) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\n\n", {"", ""}},
      {"a\r\nb\x1a\r\nafter the end", {"a", "b"}},
      {"\x1a", {}},
      {std::string("n\0ul\nx", 6), {std::string("n\0ul", 4), "x"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    forEachTextLine(c.text, [&](std::string_view l) { got.emplace_back(l); });
    EXPECT_EQ(got, c.lines) << ::testing::PrintToString(c.text);
  }
}

// ---- The keyword table ------------------------------------------------------------------

TEST_F(ConfigTest, Keywords) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::function<void()> check;
  };
  std::vector<Case> cases = {
      {"first SYSOP wins", {"SYSOP First One", "SYSOP Second"},
       [] { EXPECT_EQ(config.sysopName, "First One"); }},
      {"last SYSTEM wins", {"SYSTEM First", "SYSTEM Second"},
       [] { EXPECT_EQ(config.systemName, "Second"); }},
      {"names cut to 36", {"SYSTEM " + std::string(50, 'x')},
       [] { EXPECT_EQ(config.systemName, std::string(36, 'x')); }},
      {"NODE: first is main, all are own",
       {"NODE 2:280/1234", "NODE 2:280/99.1"},
       [] {
         EXPECT_EQ(config.mainAddress, (NetAddress{2, 280, 1234, 0}));
         ASSERT_EQ(ownAddresses.size(), 2u);
         EXPECT_EQ(ownAddresses[1], (NetAddress{2, 280, 99, 1}));
       }},
      {"NODE beyond 20 own addresses ignored", std::vector<std::string>(25, "NODE 1:2/3"),
       [] { EXPECT_EQ(ownAddresses.size(), 20u); }},
      {"POINTNET", {"POINTNET 999"}, [] { EXPECT_EQ(config.pointNetAddress.net, 999); }},
      {"POINTNET out of range", {"POINTNET 99999"}, [] { EXPECT_EQ(config.pointNetAddress.net, 0); }},
      {"POINTNET malformed", {"POINTNET -x"}, [] { EXPECT_EQ(config.pointNetAddress.net, 0); }},
      {"flags",
       {"SHOWKLUDGES", "USEMSGID", "SCANAREAS", "FUGENERIC", "DONTSCAN whatever"},
       [] {
         EXPECT_TRUE(config.showKludges);
         EXPECT_TRUE(config.useMsgId);
         EXPECT_TRUE(config.scanAreas);
         EXPECT_TRUE(config.fuGeneric);
       }},
      {"EGALINES", {"EGALINES"}, [] { EXPECT_EQ(config.screenLines, kScreenLinesEga); }},
      {"NOEGALINES", {"EGALINES", "NOEGALINES"}, [] { EXPECT_EQ(config.screenLines, kScreenLinesNoEga); }},
      {"NODELIST gets its separator", {"NODELIST /var/nodelist"},
       [] { EXPECT_EQ(config.nodelistPath, "/var/nodelist/"); }},
      {"NODELIST in DOS form", {"NODELIST C:\\FIDO\\NODELIST\\"},
       [] { EXPECT_EQ(config.nodelistPath, "/FIDO/NODELIST/"); }},
      {"FIDOUSERS", {"FIDOUSERS D:\\NL\\FIDOUSER.LST"},
       [] { EXPECT_EQ(config.userListPath, "/NL/FIDOUSER.LST"); }},
      {"SETCHARSET and READCHARSET need translations",
       {"SETCHARSET NETMAIL", "READCHARSET FORCE"},
       [] {
         EXPECT_FALSE(config.setCharset);
         EXPECT_FALSE(config.setCharsetNetmailOnly);
         EXPECT_FALSE(config.readCharset);
         EXPECT_FALSE(config.readCharsetForce);
       }},
      {"TRANSLATE unknown name", {"TRANSLATE latin-1"}, [] { EXPECT_EQ(config.translation, 0); }},
      {"AREASBBS and BINKLEYCFG keep the names", {"AREASBBS /etc/Fido/Areas.bbs", "BINKLEYCFG C:\\BT\\BINKLEY.CFG"},
       [] {
         EXPECT_EQ(areasBbsPath, "/etc/Fido/Areas.bbs");
         EXPECT_EQ(binkleyCfgPath, "C:\\BT\\BINKLEY.CFG");
       }},
      {"NETFLAGS PK FORCE", {"NETFLAGS PK FORCE"},
       [] {
         EXPECT_EQ(config.netFlags, 0x0081);
         EXPECT_TRUE(config.netFlagsForce);
       }},
      {"NETFLAGS FORCE alone is letters", {"NETFLAGS FORCE"},
       [] {
         EXPECT_EQ(config.netFlags, 0x0002);
         EXPECT_FALSE(config.netFlagsForce);
       }},
      {"NETFLAGS force at position 3", {"NETFLAGS h force"},
       [] {
         EXPECT_EQ(config.netFlags, 0x0200);
         EXPECT_TRUE(config.netFlagsForce);
       }},
      {"ASSIGN pairs, at most ten", std::vector<std::string>(12, "ASSIGN F C"),
       [] {
         EXPECT_EQ(config.driveFrom, std::string(10, 'F'));
         EXPECT_EQ(config.driveTo, std::string(10, 'C'));
       }},
      {"ASSIGN without a blank", {"ASSIGN FC"}, [] { EXPECT_EQ(config.driveFrom, ""); }},
      {"LOGFILE", {"LOGFILE C:\\FIDO\\KAVEL.LOG"}, [] { EXPECT_EQ(config.logFile, "/FIDO/KAVEL.LOG"); }},
      {"LASTREAD cut to 12", {"LASTREAD lastread.kavel.x"},
       [] { EXPECT_EQ(lastreadFileName, "lastread.kav"); }},
      {"LASTREAD only while the default", {"LASTREAD FIRST", "LASTREAD SECOND"},
       [] { EXPECT_EQ(lastreadFileName, "FIRST"); }},
      {"STOREAREA", {"STOREAREA /var/store"},
       [] {
         ASSERT_EQ(areaCount(), 1);
         EXPECT_EQ(config.storeArea, 1);
         EXPECT_EQ(areaAt(AreaPos(1))->name, "KAVEL_STORE");
         EXPECT_EQ(areaAt(AreaPos(1))->kind, kAreaNetmail);
         EXPECT_EQ(areaAt(AreaPos(1))->path, "/var/store/");
       }},
      {"COLORS", {"COLORS 4 5 x"},
       [] {
         EXPECT_EQ(colorSlot(1), 4);
         EXPECT_EQ(colorSlot(2), 5);
         EXPECT_EQ(colorSlot(3), 0);
       }},
      {"unknown keywords ignored", {"FOO bar", "AREA", "SYSOPX y"},
       [] {
         EXPECT_EQ(config.sysopName, "");
         EXPECT_EQ(areaCount(), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::resetStartupForTest(&console);
    SetDefaultColors(true);
    for (const std::string& l : c.lines) {
      ConfigLine cl;
      if (splitConfigLine(l, cl)) applyKeyword(cl.keyword, cl.value);
    }
    c.check();
  }
}

TEST_F(ConfigTest, CharsetKeywordsAndTranslateWithTranslationsLoaded) {
  setTranslationList({"IBMPC", "LATIN-1", "koi8"}, {"PC", "ISO 8859-1", "Cyrillic"});
  applyLines({"SETCHARSET netmail", "READCHARSET force", "TRANSLATE latin-1"});
  EXPECT_TRUE(config.setCharset);
  EXPECT_TRUE(config.setCharsetNetmailOnly);
  EXPECT_TRUE(config.readCharset);
  EXPECT_TRUE(config.readCharsetForce);
  EXPECT_EQ(config.translation, 1);
  // The value is upper-cased before the look-up, so a name stored in lower case is not found.
  applyLines({"TRANSLATE koi8"});
  EXPECT_EQ(config.translation, 0);
}

TEST_F(ConfigTest, UnencodableForAllAreasAndForTheTagsListed) {
  applyLines({"UNENCODABLE replace", "UNENCODABLE utf-8 ru.sysop  Euro.Chat", "UNENCODABLE maybe x",
              "UNENCODABLE"});
  EXPECT_EQ(config.unencodable, kUnencodableReplace);
  using Entries = std::vector<std::pair<std::string, uint8_t>>;
  EXPECT_EQ(config.unencodableAreas,
            (Entries{{"RU.SYSOP", kUnencodableUtf8}, {"EURO.CHAT", kUnencodableUtf8}}));
  applyLines({"UNENCODABLE ASK"});
  EXPECT_EQ(config.unencodable, kUnencodableAsk);
}

TEST_F(ConfigTest, MacroKeyword) {
  applyLines({
      "MACRO AltM \"Regards^M^M\"",
      "MACRO altk \"^k^b\"",
      "MACRO ALT1 \"ends in a caret^\"",
      "MACRO AltX \"dropped: X quits\"",
      "MACRO NoKey \"no ALT word\"",
      "MACRO AltQ say \"a \"quoted\" word\" here",
  });
  ASSERT_EQ(macroTable.size(), 4u);
  EXPECT_EQ(macroFor(50), "Regards\r\r");
  EXPECT_EQ(macroFor(37), "\x0b\x02");
  EXPECT_EQ(macroFor(120), "ends in a caret^");
  EXPECT_EQ(macroFor(16), "a \"quoted\" word");  // between the first and the last quote
  EXPECT_EQ(macroFor(45), "");                   // X has no Alt-key entry
}

TEST_F(ConfigTest, MacroTableLimits) {
  for (int i = 0; i < 25; ++i) applyLines({"MACRO AltA \"" + std::string(60, 'a') + "\""});
  ASSERT_EQ(macroTable.size(), 20u);
  EXPECT_EQ(macroTable[0].text.size(), 50u);
  resetMacroState();
  platformOverrides.freeMemory = 200;
  applyLines({"MACRO AltA \"x\""});
  EXPECT_TRUE(macroTable.empty());
  // A run of carets acts as one caret (and costs one pass, however long).
  platformOverrides.freeMemory = -1;
  addMacro('B', std::string(100000, '^') + "m");
  EXPECT_EQ(macroFor(48), "\r");
}

TEST_F(ConfigTest, ColorsApplyOverTheDefaultsOfTheDisplayFinallyUsed) {
  headlessStart(25, 25, true);
  SetDefaultColors();
  applyLines({"COLORS 4 5 6", "COLORS 9", "COLORS " + std::string(21 * 2, ' ') + "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 1 2 3 4 5 6"});
  EXPECT_EQ(colorSlot(1), 9);
  EXPECT_EQ(colorSlot(4), 15);  // colour default
  // The terminal turns out to be monochrome: its defaults, with the configured slots on top.
  headlessStart(25, 25, false);
  reapplyColors();
  EXPECT_EQ(colorSlot(1), 9);
  EXPECT_EQ(colorSlot(2), 5);
  EXPECT_EQ(colorSlot(3), 6);
  EXPECT_EQ(colorSlot(4), 0);   // monochrome default
  EXPECT_EQ(colorSlot(10), 15);
}

// ---- Command line ------------------------------------------------------------------------

TEST_F(ConfigTest, CommandLine) {
  readCommandLine({"-C/home/Fido/Kavel.Cfg", "-lLastRd.Dat", "-Njohn_SMITH_jr"});
  EXPECT_EQ(configFileName, "/home/Fido/Kavel.Cfg");  // case kept
  EXPECT_EQ(lastreadFileName, "LastRd.Dat");
  EXPECT_EQ(config.sysopName, "John Smith Jr");

  readCommandLine({"-c./other.cfg", "-LABCDEFGHIJKLMNOP", "-n" + std::string(40, 'a')});
  EXPECT_EQ(configFileName, "./other.cfg");
  EXPECT_EQ(lastreadFileName, "ABCDEFGHIJKL");
  EXPECT_EQ(config.sysopName, "A" + std::string(35, 'a'));

  // Two words as well as one; an unusable line applies nothing.
  readCommandLine({"-C", "/srv/fido/KAVEL.CFG", "-N", "joe sysop", "-L", "MYREAD"});
  EXPECT_EQ(configFileName, "/srv/fido/KAVEL.CFG");
  EXPECT_EQ(config.sysopName, "Joe Sysop");
  EXPECT_EQ(lastreadFileName, "MYREAD");
  readCommandLine({"-C", "/elsewhere.cfg", "-X"});
  EXPECT_EQ(configFileName, "/srv/fido/KAVEL.CFG");
}

TEST_F(ConfigTest, CommandLineTable) {
  using Args = std::vector<std::string>;
  struct Case {
    Args args;
    const char* config;  // nullptr: not given
    const char* lastread;
    const char* sysop;
    const char* error;   // "" when the line is usable
  } cases[] = {
      {{}, nullptr, nullptr, nullptr, ""},
      {{"-C/f/k.cfg", "-LLR", "-NJoe"}, "/f/k.cfg", "LR", "Joe", ""},
      {{"-C", "/f/k.cfg", "-L", "LR", "-N", "Joe"}, "/f/k.cfg", "LR", "Joe", ""},
      {{"-c", "/f/k.cfg", "-nJoe_Sysop"}, "/f/k.cfg", nullptr, "Joe_Sysop", ""},
      // The word after the letter is its value, whatever it looks like.
      {{"-C", "-L"}, "-L", nullptr, nullptr, ""},
      {{"-C/a", "-C/b"}, "/b", nullptr, nullptr, ""},
      {{"-C"}, nullptr, nullptr, nullptr, "option -C needs a value"},
      {{"-LLR", "-n"}, nullptr, "LR", nullptr, "option -n needs a value"},
      {{"-C", ""}, nullptr, nullptr, nullptr, "option -C needs a value"},
      {{"-X"}, nullptr, nullptr, nullptr, "unknown option \"-X\""},
      {{"--config=/f"}, nullptr, nullptr, nullptr, "unknown option \"--config=/f\""},
      {{"-"}, nullptr, nullptr, nullptr, "unexpected argument \"-\""},
      // A name in two words without quotes: the second is no option's value.
      {{"-N", "Joe", "Sysop"}, nullptr, nullptr, "Joe", "unexpected argument \"Sysop\""},
      {{"-X\x1b]0;t\x07"}, nullptr, nullptr, nullptr, "unknown option \"-X\\x1b]0;t\\x07\""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.configFile, c.config ? std::optional<std::string>(c.config) : std::nullopt);
    EXPECT_EQ(line.lastreadName, c.lastread ? std::optional<std::string>(c.lastread) : std::nullopt);
    EXPECT_EQ(line.sysopName, c.sysop ? std::optional<std::string>(c.sysop) : std::nullopt);
    EXPECT_EQ(line.error, c.error);
    EXPECT_FALSE(line.help || line.version);
  }
  // Help and version win over a line that is wrong otherwise; the first of the two counts.
  EXPECT_TRUE(parseCommandLine({"-X", "--help"}).help);
  EXPECT_TRUE(parseCommandLine({"-h"}).help);
  EXPECT_TRUE(parseCommandLine({"--version", "--help"}).version);
  EXPECT_FALSE(parseCommandLine({"--version", "--help"}).help);
  EXPECT_EQ(parseCommandLine({"-C", "--help"}).configFile, "--help");
}

TEST_F(ConfigTest, OptionNameWinsOverEverySysopLineAndOptionLastreadOverLastread) {
  readCommandLine({"-NThe_sysop", "-Lmine"});
  applyLines({"SYSOP Someone Else", "LASTREAD theirs"});
  EXPECT_EQ(config.sysopName, "The Sysop");
  EXPECT_EQ(lastreadFileName, "mine");
}

// ---- Drive letters -----------------------------------------------------------------------

TEST_F(ConfigTest, MapAndUnmapDrive) {
  applyLines({"ASSIGN F C", "ASSIGN g D", "ASSIGN E  X"});
  struct Case {
    const char* in;
    const char* mapped;
    const char* unmapped;
  } cases[] = {
      {"F:\\ECHO", "C:\\ECHO", "F:\\ECHO"},
      {"f:\\echo", "C:\\echo", "f:\\echo"},  // the letter is upper-cased before the look-up
      {"G:\\X", "G:\\X", "G:\\X"},           // lower-case "g" in driveFrom never matches
      {"E:\\", "X:\\", "E:\\"},
      {"C:\\MAIL", "C:\\MAIL", "F:\\MAIL"},
      {"X:\\A", "X:\\A", "E:\\A"},
      {"F", "F", "F"},
      {"/var/F:", "/var/F:", "/var/F:"},
      {"1:\\", "1:\\", "1:\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mapDrive(c.in), c.mapped) << c.in;
    EXPECT_EQ(unmapDrive(c.in), c.unmapped) << c.in;
  }
  resetConfig();
  EXPECT_EQ(mapDrive("F:\\ECHO"), "F:\\ECHO");
  EXPECT_EQ(unmapDrive("C:\\ECHO"), "C:\\ECHO");
}

// ---- Checks and error texts --------------------------------------------------------------

TEST_F(ConfigTest, ErrorTexts) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {2, "No Nodelist file found"},
      {3, "No Fidouserlist file found"},
      {4, "Can't load Nodelist.idx into memory"},
      {5, "Not enough memory"},
      {6, "Can't open logfile"},
      {50, "Can't find Binkley configuration file"},
      {51, "Can't find Areas file"},
      {128, "Sysop name not specified"},
      {129, "System name not specified"},
      {130, "Zone number not specified"},
      {131, "Point number specified, but no Pointnet"},
      {134, "Netmail area path not specified"},
      {135, "Unknown translation"},
      {0, "Unknown error"},
      {1, "Unknown error"},
      {132, "Unknown error"},
      {255, "Unknown error"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorText(c.code), c.text) << c.code;
}

TEST_F(ConfigTest, ChecksInOrderWithTheirTexts) {
  const std::vector<std::string_view> complete = {
      "SYSOP The Sysop", "SYSTEM The System", "NODE 2:280/1234", "AREA 1,M,Netmail,,/var/net"};
  struct Case {
    const char* name;
    std::vector<std::string_view> lines;
    std::function<void()> tweak;
    uint8_t check;
    const char* text;
  } cases[] = {
      {"complete", complete, nullptr, 0, ""},
      {"no sysop", {"SYSTEM S", "NODE 2:280/1", "AREA 1,M,N,,/n"}, nullptr, 1, "Sysop name not specified"},
      {"no system", {"SYSOP S", "NODE 2:280/1", "AREA 1,M,N,,/n"}, nullptr, 2, "System name not specified"},
      {"no zone", {"SYSOP S", "SYSTEM S", "NODE 280/1", "AREA 1,M,N,,/n"}, nullptr, 3,
       "Zone number not specified"},
      {"point without pointnet", {"SYSOP S", "SYSTEM S", "NODE 2:280/1.5", "AREA 1,M,N,,/n"}, nullptr, 4,
       "Point number specified, but no Pointnet"},
      {"no netmail area", {"SYSOP S", "SYSTEM S", "NODE 2:280/1", "AREA 1,E,Echo,TAG,/e"}, nullptr, 7,
       "Netmail area path not specified"},
      {"the store area is no netmail area", {"SYSOP S", "SYSTEM S", "NODE 2:280/1", "STOREAREA /s"}, nullptr,
       7, "Netmail area path not specified"},
      {"unknown translation", complete,
       [] {
         setTranslationList({"A", "B"}, {"", ""});
         config.translation = 2;
       },
       8, "Unknown translation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::resetStartupForTest(&console);
    for (std::string_view l : c.lines) {
      ConfigLine cl;
      if (splitConfigLine(l, cl)) applyKeyword(cl.keyword, cl.value);
    }
    sortAreas();
    if (c.tweak) c.tweak();
    uint8_t got = checkConfiguration();
    EXPECT_EQ(got, c.check);
    if (c.check != 0) {
      EXPECT_EQ(errorText(got + kCheckCodeOffset), c.text);
    }
  }
}

TEST_F(ConfigTest, CheckCompletesThePointNetAndFindsTheNetmailArea) {
  // A point: its point number becomes the node of the point net address.
  applyLines({"SYSOP S", "SYSTEM S", "NODE 2:280/1234.5", "POINTNET 999", "STOREAREA /s",
              "AREA 3,M,Netmail,,/n"});
  sortAreas();
  ASSERT_EQ(checkConfiguration(), 0);
  EXPECT_EQ(config.pointNetAddress, (NetAddress{0, 999, 5, 0}));
  EXPECT_EQ(config.netmailArea, 2);
  EXPECT_EQ(ownAddresses.size(), 1u);

  // A node with a point net: the point net address is one of our own.
  testing::resetStartupForTest(&console);
  applyLines({"SYSOP S", "SYSTEM S", "NODE 2:280/1234", "POINTNET 999", "AREA 1,M,N,,/n"});
  ASSERT_EQ(checkConfiguration(), 0);
  ASSERT_EQ(ownAddresses.size(), 2u);
  EXPECT_EQ(ownAddresses[1], (NetAddress{0, 999, 0, 0}));

  // Without translations a translation number that is too high quietly becomes 0.
  testing::resetStartupForTest(&console);
  applyLines({"SYSOP S", "SYSTEM S", "NODE 2:280/1234", "AREA 1,M,N,,/n"});
  config.translation = 3;
  EXPECT_EQ(checkConfiguration(), 0);
  EXPECT_EQ(config.translation, 0);
}

// ---- Reading order and console lines -----------------------------------------------------

TEST_F(ConfigTest, ReadsKavelCfgThenBinkleyThenAreasBbs) {
  TempDir dir;
  writeBytes(dir / "binkley.cfg", "Sysop Binkley Sysop\nNetMail " + dir.path + "net\n");
  writeBytes(dir / "areas.bbs", "My BBS ! Nobody\r\n" + dir.path + "echo/a ATAG 2:280/1\r\n");
  writeBytes(dir / "kavel.cfg",
            "SYSTEM Kavel System\r\nAREASBBS " + dir.path + "AREAS.BBS\r\nBINKLEYCFG " + dir.path +
                "BINKLEY.CFG\r\n\x1a");
  configFileName = dir / "KAVEL.CFG";  // found whatever its case
  ASSERT_EQ(readConfiguration(), 0);
  EXPECT_EQ(console, "Reading \"" + dir.path + "KAVEL.CFG\"\n" + "Reading \"" + dir.path +
                         "BINKLEY.CFG\"\n" + "Reading \"" + dir.path + "AREAS.BBS\"\n");
  EXPECT_EQ(config.sysopName, "Binkley Sysop");
  EXPECT_EQ(config.systemName, "Kavel System");
  ASSERT_EQ(areaCount(), 2);
  EXPECT_EQ(areaAt(AreaPos(1))->name, "Matrix Mail");
  EXPECT_EQ(areaAt(AreaPos(2))->echoTag, "ATAG");
}

TEST_F(ConfigTest, MissingKavelCfgFallsBackToTheCurrentDirectory) {
  TempDir dir;
  ScopedCwd cwd(dir.path);
  ScopedEnv env("BINKLEY", nullptr);
  writeBytes(dir / "Binkley.Cfg", "SYSOP A B\rSYSTEM S\rADDRESS 2:280/1\rNETMAIL net\r");  // CR only
  writeBytes(dir / "AREAS.bbs", "\\echo\\x XTAG\n");
  configFileName = "/nonexistent/KAVEL.CFG";
  ASSERT_EQ(readConfiguration(), 0);
  EXPECT_EQ(console,
            "Can't find \"/nonexistent/KAVEL.CFG\", trying without.\n"
            "Reading \"BINKLEY.CFG\"\n"
            "Reading \"AREAS.BBS\"\n");
  EXPECT_EQ(config.mainAddress, (NetAddress{2, 280, 1, 0}));
  ASSERT_EQ(areaCount(), 2);
  EXPECT_EQ(areaAt(AreaPos(1))->path, dir.path + "net/");
  EXPECT_EQ(areaAt(AreaPos(2))->path, "/echo/x/");
  EXPECT_EQ(checkConfiguration(), 0);
}

TEST_F(ConfigTest, MissingEverythingGives50) {
  TempDir dir;
  ScopedCwd cwd(dir.path);
  ScopedEnv env("BINKLEY", nullptr);
  configFileName = dir / "KAVEL.CFG";
  EXPECT_EQ(readConfiguration(), kErrNoBinkleyCfg);
  EXPECT_EQ(errorText(kErrNoBinkleyCfg), "Can't find Binkley configuration file");
}

TEST_F(ConfigTest, BinkleyVariableNamesItsDirectory) {
  TempDir dir;
  TempDir bt;
  ScopedCwd cwd(dir.path);
  std::string btDir = bt.path.substr(0, bt.path.size() - 1);  // no trailing separator
  ScopedEnv env("BINKLEY", ("  " + btDir + "  ").c_str());
  writeBytes(bt / "BINKLEY.CFG", "SYSOP A\n");
  configFileName = dir / "KAVEL.CFG";
  // No AREAS.BBS in the current directory: 51 after BINKLEY.CFG was read from the variable.
  EXPECT_EQ(readConfiguration(), kErrNoAreasBbs);
  EXPECT_EQ(console, "Can't find \"" + dir.path + "KAVEL.CFG\", trying without.\n" +
                         "Found environemt variable BINKLEY\n" + "Reading \"" + btDir +
                         "/BINKLEY.CFG\"\n" + "Reading \"AREAS.BBS\"\n");
  EXPECT_EQ(config.sysopName, "A");

  // A BINKLEY.CFG in the current directory wins over the variable.
  testing::resetStartupForTest(&console);
  console.clear();
  writeBytes(dir / "BINKLEY.CFG", "SYSOP Local\n");
  writeBytes(dir / "AREAS.BBS", "");
  configFileName = dir / "KAVEL.CFG";
  EXPECT_EQ(readConfiguration(), 0);
  EXPECT_EQ(config.sysopName, "Local");
  EXPECT_EQ(console.find("environemt"), std::string::npos);
}

TEST_F(ConfigTest, NamedAreasBbsMissingGives51) {
  TempDir dir;
  writeBytes(dir / "KAVEL.CFG", "AREASBBS " + dir.path + "none.bbs\n");
  configFileName = dir / "KAVEL.CFG";
  EXPECT_EQ(readConfiguration(), kErrNoAreasBbs);
}

// ---- Bad input ---------------------------------------------------------------------------

TEST_F(ConfigTest, HostileConfigurationFileNeitherCrashesNorHangs) {
  TempDir dir;
  std::string data;
  data += "SYSOP " + std::string(100000, 'S') + "\n";
  data += "NODE 99999:-x/" + std::string(5000, '9') + "\r";
  data += "POINTNET -32769\n";
  data += std::string("SYSTEM a\0b\0c", 12) + "\n";
  data += "AREA 99999,MEMEMEMEMEME-,,," + std::string(100000, 'p') + "\n";
  data += "AREA ,,,,\nAREA 1\nAREA -5,E,neg,NEG,/neg\n";
  data += "COLORS " + std::string(100000, '1') + "\n";
  data += "MACRO ALT\nMACRO \"\nMACRO ALTZ\"\nASSIGN \nNETFLAGS\nLASTREAD\n";
  std::mt19937 rng(42);
  for (int i = 0; i < 20000; ++i) data.push_back(static_cast<char>(rng() & 0xFF));
  data += std::string(5000000, '\n');  // millions of empty lines
  writeBytes(dir / "KAVEL.CFG", data);
  configFileName = dir / "KAVEL.CFG";
  EXPECT_EQ(readConfiguration(), 0);
  EXPECT_EQ(config.sysopName.size(), 36u);
  EXPECT_EQ(config.systemName, std::string("a\0b\0c", 5));
  EXPECT_EQ(config.mainAddress.zone, 0);  // 99999 is no 16-bit number
  EXPECT_EQ(config.pointNetAddress.net, 0);
  // Every keyword with every kind of value, straight into the table.
  const char* keywords[] = {"SYSOP", "SYSTEM", "NODE", "POINTNET", "SHOWKLUDGES", "NODELIST",
                            "FIDOUSERS", "EGALINES", "NOEGALINES", "SETCHARSET", "USEMSGID",
                            "READCHARSET", "TRANSLATE", "AREA", "SCANAREAS", "AREASBBS",
                            "BINKLEYCFG", "NETFLAGS", "MACRO", "COLORS", "ASSIGN", "LOGFILE",
                            "FUGENERIC", "STOREAREA", "LASTREAD", "DONTSCAN"};
  for (int i = 0; i < 3000; ++i) {
    std::string value;
    size_t len = rng() % 40;
    for (size_t j = 0; j < len; ++j) value.push_back(static_cast<char>(rng() & 0xFF));
    applyKeyword(keywords[rng() % 26], value);
  }
  EXPECT_LE(ownAddresses.size(), 20u);
  EXPECT_LE(config.driveFrom.size(), 10u);
  EXPECT_LE(macroTable.size(), 20u);
}

}  // namespace
}  // namespace kavel
