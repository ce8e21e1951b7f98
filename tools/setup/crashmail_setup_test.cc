#include "tools/setup/crashmail_setup.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "support/test_support.h"

namespace kavel {
namespace {

using ::testing::HasSubstr;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

TEST(CrashmailPrefs, WordsAsCrashmailSplitsThem) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"SYSOP \"Ken Tanaka\"", {"SYSOP", "Ken Tanaka"}},
      {"SYSOP Ken Tanaka", {"SYSOP", "Ken", "Tanaka"}},
      {"\tAREA\tE  2:280/1\t", {"AREA", "E", "2:280/1"}},
      {"AREA E 2:280/1 MSG /x ; a comment", {"AREA", "E", "2:280/1", "MSG", "/x"}},
      {"AREA \"E;F\" 2:280/1 MSG /x;y", {"AREA", "E;F", "2:280/1", "MSG", "/x;y"}},  // ';' inside a word
      {"SYSOP \"Ken \\\"K\\\" \\\\T\"", {"SYSOP", "Ken \"K\" \\T"}},
      {"SYSOP \"unterminated", {"SYSOP", "unterminated"}},
      {"SYSOP \"\" x", {"SYSOP", "", "x"}},
      {"; only a comment", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(prefsWords(c.line), c.words) << c.line;
}

// A system as a sysop configures crashmail: a main AKA, a point AKA and one in another network,
// netmail, local and echo areas in MSG and JAM, a pass-through area, templates, an unconfirmed
// area, export lines with abbreviations and modifiers.
constexpr std::string_view kPrefs =
    "; crashmail.prefs\r\n"
    "SYSOP \"Ken Tanaka\"\r\n"
    "LOGFILE \"/var/log/crashmail.log\"\r\n"
    "AKA 2:280/5555\r\n"
    "DOMAIN \"FidoNet\"\r\n"
    "AKA 2:280/5555.3\r\n"
    "aka 21:1/100\r\n"
    "NODE 2:280/1 \"\" \"\"\r\n"
    "NETMAIL \"NETMAIL\" 2:280/5555 MSG \"&/netmail\"\r\n"
    "netmail FSXNET_NET 21:1/100 msg &/fsxnet\r\n"
    "NETMAIL \"JAMNET\" 2:280/5555 JAM \"&/jamnet\"\r\n"
    "LOCALAREA \"NOTES\" 2:280/5555 MSG \"&/notes\"\r\n"
    "LOCALAREA \"JAMNOTES\" 2:280/5555 JAM \"&/jamnotes\"\r\n"
    "LOCALAREA \"NOBASE\" 2:280/5555\r\n"
    "AREA \"BAD\" 2:280/5555 MSG \"&/bad\"\r\n"
    "AREA \"DEFAULT_A\" 2:280/5555 MSG \"&/%a\"\r\n"
    "AREA \"Default\" 2:280/5555 MSG \"&/default\"\r\n"
    "AREA \"DEFAULTS\" 2:280/5555 MSG \"&/defaults\"\r\n"
    "AREA \"FIDOTEST\" 2:280/5555 MSG \"&/fidotest\"\r\n"
    "EXPORT %2:280/1 .5 3 281/9.2 !.7\r\n"
    "DESCRIPTION \"Tests\"\r\n"
    "EXPORT @2:280/1\r\n"
    "AREA \"JAMECHO\" 2:280/5555 jam \"&/jamecho\"\r\n"
    "EXPORT 2:280/1\r\n"
    "AREA \"PASSTHRU\" 2:280/5555\r\n"
    "AREA \"UNC.AREA\" 2:280/5555 MSG \"&/unc\"\r\n"
    "UNCONFIRMED\r\n"
    "AREA fsx_gen 21:1/100 MSG &/fsx_gen\r\n";

std::string withRoot(std::string_view text, const std::string& root) {
  std::string r;
  for (char c : text) {
    if (c == '&') r += root;
    else r += c;
  }
  return r;
}

TEST(CrashmailPrefs, ReadsTheSysopTheAkasAndEveryArea) {
  CrashmailPrefs p = readCrashmailPrefs(withRoot(kPrefs, "/m"), "crashmail.prefs");
  EXPECT_EQ(p.sysop, "Ken Tanaka");
  EXPECT_EQ(p.akas, (std::vector<PrefsAddress>{{2, 280, 5555, 0}, {2, 280, 5555, 3}, {21, 1, 100, 0}}));
  EXPECT_THAT(p.messages, ::testing::IsEmpty());
  struct Want {
    PrefsAreaKind kind;
    const char* tag;
    const char* base;
    const char* path;
    std::vector<std::string> exports;
    bool unconfirmed;
  } want[] = {
      {PrefsAreaKind::kNetmail, "NETMAIL", "MSG", "/m/netmail", {}, false},
      {PrefsAreaKind::kNetmail, "FSXNET_NET", "MSG", "/m/fsxnet", {}, false},
      {PrefsAreaKind::kNetmail, "JAMNET", "JAM", "/m/jamnet", {}, false},
      {PrefsAreaKind::kLocal, "NOTES", "MSG", "/m/notes", {}, false},
      {PrefsAreaKind::kLocal, "JAMNOTES", "JAM", "/m/jamnotes", {}, false},
      {PrefsAreaKind::kLocal, "NOBASE", "", "", {}, false},
      {PrefsAreaKind::kEcho, "BAD", "MSG", "/m/bad", {}, false},
      {PrefsAreaKind::kEcho, "DEFAULT_A", "MSG", "/m/%a", {}, false},
      {PrefsAreaKind::kEcho, "Default", "MSG", "/m/default", {}, false},
      {PrefsAreaKind::kEcho, "DEFAULTS", "MSG", "/m/defaults", {}, false},
      {PrefsAreaKind::kEcho, "FIDOTEST", "MSG", "/m/fidotest",
       {"2:280/1", "2:280/1.5", "2:280/3", "2:281/9.2", "2:281/9.7", "2:280/1"}, false},
      {PrefsAreaKind::kEcho, "JAMECHO", "JAM", "/m/jamecho", {"2:280/1"}, false},
      {PrefsAreaKind::kEcho, "PASSTHRU", "", "", {}, false},
      {PrefsAreaKind::kEcho, "UNC.AREA", "MSG", "/m/unc", {}, true},
      {PrefsAreaKind::kEcho, "fsx_gen", "MSG", "/m/fsx_gen", {}, false},
  };
  ASSERT_EQ(p.areas.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const PrefsArea& a = p.areas[i];
    EXPECT_EQ(a.kind, want[i].kind) << want[i].tag;
    EXPECT_EQ(a.tag, want[i].tag);
    EXPECT_EQ(a.base, want[i].base) << want[i].tag;
    EXPECT_EQ(a.path, want[i].path) << want[i].tag;
    std::vector<std::string> exports;
    for (const PrefsAddress& e : a.exports) exports.push_back(formatPrefsAddress(e));
    EXPECT_EQ(exports, want[i].exports) << want[i].tag;
    EXPECT_EQ(a.unconfirmed, want[i].unconfirmed) << want[i].tag;
  }
  EXPECT_TRUE(isTemplateArea("DEFAULT_A"));
  EXPECT_TRUE(isTemplateArea("Default"));
  EXPECT_FALSE(isTemplateArea("DEFAULTS"));
}

TEST(CrashmailPrefs, MalformedLinesAreNamedAndSkipped) {
  CrashmailPrefs p = readCrashmailPrefs(
      "AKA\nAKA 2:280\nAKA 99999:1/1\nAREA\nAREA E\nAREA E 2:280/x MSG /e\nAREA F 2:280/1 MSG\n"
      "AREA G 2:280/1 MSG \"\"\nEXPORT 2:280/1\nAREA H 2:280/1 MSG /h\nEXPORT 70000 x/1 . 5.1/2 2:280/1\n"
      "AREA \"\x1b]0;t\x07\" 2:280/1 MSG\nSYSOP\nAKA 2:280/1\n",
      "c.prefs");
  EXPECT_THAT(p.messages, ::testing::ElementsAre(
                              "c.prefs:1: AKA needs an address Z:N/F[.P]; line skipped",
                              "c.prefs:2: AKA needs an address Z:N/F[.P]; line skipped",
                              "c.prefs:3: AKA needs an address Z:N/F[.P]; line skipped",
                              "c.prefs:4: AREA needs a tag and an address Z:N/F[.P]; line skipped",
                              "c.prefs:5: AREA needs a tag and an address Z:N/F[.P]; line skipped",
                              "c.prefs:6: AREA needs a tag and an address Z:N/F[.P]; line skipped",
                              "c.prefs:7: AREA F names a message base but no path; line skipped",
                              "c.prefs:8: AREA G names a message base but no path; line skipped",
                              "c.prefs:11: \"70000\" is not a node; left out",
                              "c.prefs:11: \"x/1\" is not a node; left out",
                              "c.prefs:11: \".\" is not a node; left out",
                              "c.prefs:11: \"5.1/2\" is not a node; left out",
                              "c.prefs:12: AREA \\x1b]0;t\\x07 names a message base but no path; line skipped",
                              "c.prefs:13: SYSOP needs a name; line skipped"));
  ASSERT_EQ(p.areas.size(), 1u);  // the EXPORT after a skipped area belongs to none
  EXPECT_EQ(p.areas[0].tag, "H");
  EXPECT_EQ(p.areas[0].exports, (std::vector<PrefsAddress>{{2, 280, 1, 0}}));
  EXPECT_EQ(p.akas, (std::vector<PrefsAddress>{{2, 280, 1, 0}}));
}

TEST(CrashmailPrefs, AnyBytesAreReadWithoutHarm) {
  std::mt19937 rng(7);
  std::string text = "AKA 2:280/1\nNETMAIL N 2:280/1 MSG /n\nAREA E 2:280/1 MSG /e\nEXPORT " +
                     std::string(200000, '.') + "\nSYSOP \"" + std::string(100000, '\\') + "\n";
  for (int i = 0; i < 50000; ++i) {
    char c = static_cast<char>(rng() & 0xFF);
    text += (rng() % 8 == 0) ? "\nAREA \"\\\" EXPORT 1/ .5 %!" : std::string(1, c);
  }
  CrashmailPrefs p = readCrashmailPrefs(text, "fuzz");
  SetupResult r = kavelCfgText(p, {"S", 0, "/a/AREAS.BBS", "fuzz"});
  EXPECT_EQ(r.error, "");
  EXPECT_NE(areasBbsText(p, "").find("/e E \n"), std::string::npos);
  for (const std::string& m : p.messages) EXPECT_EQ(m.find_first_of("\x1b\x07\r\n"), std::string::npos) << m;
}

// What AREAS.BBS holds below its heading is what crashmail's crashexport writes for the same
// crashmail.prefs, byte for byte.
TEST(CrashmailPrefs, AreasBbsIsWhatCrashexportWrites) {
  if (std::system("command -v crashexport >/dev/null 2>&1") != 0) GTEST_SKIP() << "crashexport is not installed";
  TempDir dir;
  const std::string prefs = withRoot(kPrefs, dir.dir());
  ASSERT_TRUE(writeBytes(dir / "crashmail.prefs", prefs));
  const std::string cmd = "cd " + dir.dir() + " && crashexport crashmail.prefs crashexport.bbs AREASBBS >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string theirs = readBytes(dir / "crashexport.bbs");
  // Their heading: "; Generated by CrashExport ...", "; date", an empty line.
  for (int line = 0; line < 3; ++line) theirs.erase(0, theirs.find('\n') + 1);
  EXPECT_EQ(areasBbsText(readCrashmailPrefs(prefs, "crashmail.prefs"), ""), theirs);
}

TEST(CrashmailPrefs, KavelCfgHasTheSysopTheAkasAndTheMsgAndJamAreas) {
  CrashmailPrefs p = readCrashmailPrefs(withRoot(kPrefs, "/m"), "crashmail.prefs");
  SetupOptions o{"Tanaka BBS", 0, "/home/ken/.config/kavel/AREAS.BBS", "/etc/crashmail/crashmail.prefs"};
  SetupResult r = kavelCfgText(p, o);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.kavelCfg,
            "; KAVEL.CFG made by kavel-setup from /etc/crashmail/crashmail.prefs\n"
            "SYSOP Ken Tanaka\n"
            "SYSTEM Tanaka BBS\n"
            "NODE 2:280/5555\n"
            "NODE 2:280/5555.3\n"
            "NODE 21:1/100\n"
            "AREA 1,M,NETMAIL,,/m/netmail\n"
            "AREA 2,M,FSXNET_NET,,/m/fsxnet\n"
            "AREA 3,M,JAMNET,,!/m/jamnet\n"
            "AREA 4,L,NOTES,,/m/notes\n"
            "AREA 5,L,JAMNOTES,,!/m/jamnotes\n"
            "; The echo areas, as crashexport writes them\n"
            "AREASBBS /home/ken/.config/kavel/AREAS.BBS\n"
            "; MSGID and REPLY lines in what is written; each message shown in the set it names\n"
            "USEMSGID\n"
            "READCHARSET FORCE\n");
  EXPECT_THAT(r.notes, ::testing::ElementsAre(
                           "crashmail.prefs:14: local area NOBASE has no message base: left out, KAVEL reads *.MSG and JAM areas only"));
}

TEST(CrashmailPrefs, KavelCfgRefusesWhatKavelCouldNotStartOn) {
  struct Case {
    const char* why;
    const char* prefs;
    uint32_t pointNet;
    const char* error;  // a part of it; empty: written
    bool needsOption;
  } cases[] = {
      {"no AKA", "NETMAIL N 2:280/1 MSG /n\n", 0, "no AKA line", false},
      {"AKA beyond KAVEL's numbers", "AKA 2:40000/1\nNETMAIL N 2:280/1 MSG /n\n", 0, "no AKA line", false},
      {"a point", "AKA 2:280/1.3\nNETMAIL N 2:280/1 MSG /n\n", 0, "give --pointnet N", true},
      {"a point with its net", "AKA 2:280/1.3\nNETMAIL N 2:280/1 MSG /n\n", 999, "", false},
      {"no netmail", "AKA 2:280/1\nAREA E 2:280/1 MSG /e\n", 0, "no NETMAIL area", false},
      {"JAM netmail only", "AKA 2:280/1\nNETMAIL N 2:280/1 JAM /n\n", 0, "", false},
      {"Squish netmail only", "AKA 2:280/1\nNETMAIL N 2:280/1 SQUISH /n\n", 0, "no NETMAIL area", false},
      {"a comment character in the sysop", "SYSOP a;b\nAKA 2:280/1\nNETMAIL N 2:280/1 MSG /n\n", 0, "';' or '%'",
       false},
  };
  for (const Case& c : cases) {
    SetupResult r = kavelCfgText(readCrashmailPrefs(c.prefs, "p"), {"S", c.pointNet, "/a/AREAS.BBS", "p"});
    EXPECT_THAT(r.error, HasSubstr(c.error)) << c.why;
    EXPECT_EQ(r.error.empty(), std::string(c.error).empty()) << c.why;
    EXPECT_EQ(r.kavelCfg.empty(), !r.error.empty()) << c.why;
    EXPECT_EQ(r.needsOption, c.needsOption) << c.why;
  }
  SetupResult point = kavelCfgText(readCrashmailPrefs("AKA 2:280/1.3\nNETMAIL N 2:280/1 MSG /n\n", "p"),
                                   {"S", 999, "/a/AREAS.BBS", "p"});
  EXPECT_THAT(point.kavelCfg, HasSubstr("SYSOP Sysop\nSYSTEM S\nNODE 2:280/1.3\nPOINTNET 999\n"));
  // An area whose tag KAVEL.CFG cannot hold is left out, and said so.
  SetupResult comma = kavelCfgText(
      readCrashmailPrefs("AKA 2:280/1\nNETMAIL N 2:280/1 MSG /n\nLOCALAREA \"A,B\" 2:280/1 MSG /l\n", "p"),
      {"S", 0, "/a/AREAS.BBS", "p"});
  EXPECT_THAT(comma.kavelCfg, ::testing::Not(HasSubstr("A,B")));
  EXPECT_THAT(comma.notes, ::testing::Contains(HasSubstr("local area A,B: left out")));
}

TEST(CrashmailPrefs, ProgramWritesBothFilesAndNeverOverwrites) {
  TempDir dir;
  ASSERT_TRUE(writeBytes(dir / "crashmail.prefs", withRoot(kPrefs, dir.dir())));
  std::string out, err;
  ASSERT_EQ(runSetup({"--system", "Tanaka BBS", dir / "crashmail.prefs", dir / "kavel"}, out, err), 0) << err;
  EXPECT_THAT(out, HasSubstr("Start KAVEL with: kavel -C" + dir.path + "kavel/KAVEL.CFG"));
  const std::string cfg = readBytes(dir / "kavel/KAVEL.CFG");
  EXPECT_THAT(cfg, HasSubstr("SYSTEM Tanaka BBS\n"));
  EXPECT_THAT(cfg, HasSubstr("AREASBBS " + dir.path + "kavel/AREAS.BBS\n"));
  const std::string bbs = readBytes(dir / "kavel/AREAS.BBS");
  EXPECT_THAT(bbs, HasSubstr("\n\nDefault origin ! Ken Tanaka\n" + dir.path + "bad BAD \n"));

  // A second run, and a run where only a KAVEL.CFG in another case is there: nothing changes.
  out.clear();
  err.clear();
  EXPECT_EQ(runSetup({dir / "crashmail.prefs", dir / "kavel"}, out, err), 1);
  EXPECT_THAT(err, HasSubstr("exists; it is not overwritten"));
  EXPECT_EQ(readBytes(dir / "kavel/KAVEL.CFG"), cfg);
  EXPECT_EQ(readBytes(dir / "kavel/AREAS.BBS"), bbs);
  ASSERT_TRUE(writeBytes(dir / "other/kavel.cfg", "mine"));
  EXPECT_EQ(runSetup({dir / "crashmail.prefs", dir / "other"}, out, err), 1);
  EXPECT_EQ(testing::dirNames(dir / "other"), (std::set<std::string>{"kavel.cfg"}));
  EXPECT_EQ(readBytes(dir / "other/kavel.cfg"), "mine");

  // Without DIR the files go where kavel looks without -C.
  testing::ScopedEnv xdg("XDG_CONFIG_HOME", (dir.dir() + "/xdg").c_str());
  out.clear();
  EXPECT_EQ(runSetup({dir / "crashmail.prefs"}, out, err), 0);
  EXPECT_THAT(out, HasSubstr("Start KAVEL with: kavel\n"));
  EXPECT_TRUE(testing::readFile(dir / "xdg/kavel/KAVEL.CFG").has_value());
}

TEST(CrashmailPrefs, ProgramOptionsAndExitCodes) {
  TempDir dir;
  ASSERT_TRUE(writeBytes(dir / "p", "AKA 2:280/1.3\nNETMAIL N 2:280/1 MSG /n\n"));
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{"--help"}, 0, "Exit code: 0 written"},
      {{"--version"}, 0, "kavel-setup 3.00"},
      {{}, 2, "expected CRASHMAIL.PREFS"},
      {{"a", "b", "c"}, 2, "expected CRASHMAIL.PREFS"},
      {{"--bogus", "p"}, 2, "unknown option --bogus"},
      {{"p", "--system"}, 2, "--system needs a name"},
      {{"--system", " ", "p"}, 2, "--system needs a name"},
      {{"--pointnet", "0", "p"}, 2, "is not a net number"},
      {{"--pointnet", "x", "p"}, 2, "is not a net number"},
      {{dir / "missing", dir / "o1"}, 1, "No such file or directory"},
      {{dir.dir(), dir / "o2"}, 1, "is a directory"},  // a directory is no prefs file
      {{"/dev/null", dir / "o2"}, 1, "not a regular file"},
      {{dir / "p", dir / "o3"}, 2, "give --pointnet N"},
      {{"--pointnet", "999", dir / "p", dir / "o4"}, 0, "Wrote"},
  };
  for (const Case& c : cases) {
    std::string out, err;
    EXPECT_EQ(runSetup(c.args, out, err), c.code) << c.says;
    EXPECT_THAT(out + err, HasSubstr(c.says));
  }
  for (const char* dirName : {"o1", "o2", "o3"}) EXPECT_FALSE(std::filesystem::exists(dir / dirName)) << dirName;
  std::string out, err;
  runSetup({"--help"}, out, err);
  for (const char* option : {"--system", "--pointnet", "--help", "--version", "2 wrong arguments"})
    EXPECT_THAT(out, HasSubstr(option));
}

}  // namespace
}  // namespace kavel
