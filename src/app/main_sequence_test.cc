#include "app/main_sequence.h"
#include "app/wiring.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "core/config.h"
#include "reader/reader_state.h"
#include "startup/startup_test_util.h"
#include "ui/headless.h"
#include "ui/screen.h"
#include "core/area_table.h"
#include "translate/translate.h"
#include "platform/console.h"
#include "startup/macros.h"
#include "platform/platform.h"
#include "msgbase/activity_log.h"
#include "msgbase/area_scan.h"
#include "msgbase/last_read.h"
#include "msgbase/msg_list.h"
#include "core/header.h"
#include "platform/overrides.h"

namespace kavel {
namespace {

using testing::writeBytes;
using testing::readFile;
using testing::ScopedCwd;
using testing::ScopedEnv;
using testing::TempDir;

class MainSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAllState();
    headlessStart();
    platformOverrides.consoleCapture = &console;
  }
  void TearDown() override {
    resetAllState();
    platformOverrides.consoleCapture = nullptr;
  }
  // A configuration that passes every check, plus the given lines.
  std::vector<std::string> configWith(const std::string& extra) {
    testing::makeDir(dir / "net");
    writeBytes(dir / "KAVEL.CFG", "SYSOP The Sysop\nSYSTEM The System\nNODE 2:280/1\nAREA 1,M,Net,," +
                                     dir.path + "net\n" + extra);
    return {"-C" + dir.path + "KAVEL.CFG"};
  }
  TempDir dir;
  std::string console;
};

// ---- Exit report and exit code -----------------------------------------------------------

TEST_F(MainSequenceTest, ExitCodeAndReport) {
  struct AreaSpec {
    AreaKind kind;
    const char* tag;
    bool written;
  };
  struct Case {
    const char* name;
    std::vector<AreaSpec> areas;
    uint8_t code;
    std::optional<std::string> report;  // nullopt: no KAVEL.OUT afterwards
  } cases[] = {
      {"nothing written", {{kAreaNetmail, "", false}, {kAreaEcho, "ALPHA", false}}, 0, std::nullopt},
      {"netmail and local", {{kAreaNetmail, "", true}, {kAreaLocal, "", true}, {kAreaEcho, "E", false}}, 5,
       std::nullopt},
      {"local only", {{kAreaLocal, "", true}}, 1, std::nullopt},
      {"two echo areas and one without a tag",
       {{kAreaEcho, "ALPHA", true}, {kAreaEcho, "", true}, {kAreaEcho, "GAMMA", false}, {kAreaEcho, "BETA", true}},
       2, std::string("ALPHA\r\r\nBETA\r\r\n")},
      {"everything", {{kAreaEcho, "X", true}, {kAreaNetmail, "", true}, {kAreaLocal, "L", true}}, 7,
       std::string("X\r\r\n")},
      {"a long tag is written whole", {{kAreaEcho, "A.VERY.LONG.ECHO.TAG.NAME", true}}, 2,
       std::string("A.VERY.LONG.ECHO.TAG.NAME\r\r\n")},
      {"echo area with an empty tag only", {{kAreaEcho, "", true}}, 2, std::string("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetAreaState();
    for (const AreaSpec& s : c.areas) {
      AreaRecord r;
      r.kind = s.kind;
      r.echoTag = s.tag;
      r.written = s.written;
      r.path = "/x/";
      areaTable.areas.push_back(r);
    }
    writeBytes(dir / "KAVEL.OUT", "STALE\r\r\n");  // left by an earlier run
    EXPECT_EQ(WriteExitReport(dir.path), c.code);
    EXPECT_EQ(readFile(dir / "KAVEL.OUT"), c.report);
  }
}

TEST_F(MainSequenceTest, ExitReportGoesToTheCurrentDirectoryAndReplacesAnyCase) {
  ScopedCwd cwd(dir.path);
  writeBytes(dir / "kavel.out", "OLD\r\r\n");
  AreaRecord r;
  r.kind = kAreaEcho;
  r.echoTag = "NEW";
  r.written = true;
  areaTable.areas.push_back(r);
  EXPECT_EQ(WriteExitReport(), 2);
  EXPECT_EQ(readFile(dir / "kavel.out"), "NEW\r\r\n");
  EXPECT_EQ(readFile(dir / "KAVEL.OUT"), std::nullopt);
  areaTable.areas[0].written = false;
  EXPECT_EQ(WriteExitReport(), 0);
  EXPECT_EQ(readFile(dir / "kavel.out"), std::nullopt);
}

// The written JAM areas are added to echomail.jam and netmail.jam for crashmail SCANDOTJAM,
// after what another program listed there; *.MSG areas and areas not written are not listed.
TEST_F(MainSequenceTest, WrittenJamAreasAreListedForTheTosser) {
  writeBytes(dir / "ECHOMAIL.JAM", "/other/BASE 7");
  struct Area {
    AreaKind kind;
    BaseFormat format;
    const char* path;
    bool written;
  } areas[] = {
      {kAreaEcho, BaseFormat::jam, "/m/FIDOTEST", true},
      {kAreaEcho, BaseFormat::jam, "/m/QUIET", false},
      {kAreaEcho, BaseFormat::msg, "/m/msgecho/", true},
      {kAreaNetmail, BaseFormat::jam, "/m/netmail", true},
      {kAreaLocal, BaseFormat::jam, "/m/local", true},
  };
  for (const Area& a : areas) {
    AreaRecord r;
    r.kind = a.kind;
    r.format = a.format;
    r.path = a.path;
    r.written = a.written;
    r.highest = 3;
    r.echoTag = "T";
    areaTable.areas.push_back(r);
  }
  std::string problem;
  EXPECT_EQ(WriteExitReport(dir.path, &problem), 1 | 2 | 4);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(readFile(dir / "ECHOMAIL.JAM"), "/other/BASE 7\n/m/FIDOTEST 3\n");
  EXPECT_EQ(readFile(dir / "netmail.jam"), "/m/netmail 3\n");
}

TEST_F(MainSequenceTest, UnwritableReportIsSaidAndKeepsTheCode) {
  AreaRecord r;
  r.kind = kAreaEcho;
  r.echoTag = "E";
  r.written = true;
  areaTable.areas.push_back(r);
  std::string problem;
  EXPECT_EQ(WriteExitReport(dir / "no/such/dir/", &problem), 2);
  EXPECT_EQ(problem, "KAVEL.OUT not written in " + dir.path + "no/such/dir/KAVEL.OUT: Path not found "
                     "(the exit code still tells what was written)");
}

// What the run could not write is said: the last-read pointer of an area in a box before the
// screen closes, then on standard error with the pointer, the log and the report.
TEST_F(MainSequenceTest, WritesThatFailedAreSaidOnTheScreenAndOnStandardError) {
  testing::makeDir(dir / "echo/LASTREAD");  // no file can take the name
  writeBytes(dir / "echo/1.msg", testing::messageBytes("A", "B", "S", "text"));
  const AreaPos echo = testing::appendArea(dir.path + "echo/", kAreaEcho, "Echo", "FIDO.TEST");
  ScanArea(echo, true);
  MarkRead(echo, 1);
  EXPECT_EQ(WriteLastRead(echo), kDosAccessDenied);
  areaAt(echo)->written = true;

  EXPECT_THROW(showUnsavedLastReads(), ScriptExhausted);  // the box waits for its key
  const std::string screen = screenDump();
  EXPECT_NE(screen.find("Last-read pointer not saved"), std::string::npos) << screen;
  EXPECT_NE(screen.find("FIDO.TEST"), std::string::npos) << screen;
  EXPECT_NE(screen.find("File access denied"), std::string::npos) << screen;

  testing::makeDir(dir / "cwd/KAVEL.OUT");  // nor can the report be written
  ScopedCwd cwd(dir.path + "cwd");
  mainState.runStarted = true;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(endRunEarly(), kExitEcho);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("KAVEL: Last-read pointer of FIDO.TEST not saved in " + dir.path +
                     "echo/LASTREAD: File access denied\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("KAVEL: KAVEL.OUT not written in "), std::string::npos) << err;
  EXPECT_NE(err.find("could not be removed"), std::string::npos) << err;
  EXPECT_EQ(endRunEarly(), 0) << "the run ends only once";
}

// ---- Start-up steps ----------------------------------------------------------------------

TEST_F(MainSequenceTest, StartupSucceeds) {
  ASSERT_EQ(Startup(configWith("LOGFILE " + dir.path + "kavel.log\n")), 0);
  EXPECT_EQ(configSystemName, "The System");
  EXPECT_EQ(config.netmailArea, 1);
  EXPECT_TRUE(logIsOpen());
  EXPECT_EQ(translateState.currentTranslation.name, "none");
  EXPECT_EQ(translateState.lastTranslation, 0);
  EXPECT_EQ(console, "Reading \"" + dir.path + "KAVEL.CFG\"\n");
  EXPECT_NE(mainState.programDir, "");
  EXPECT_EQ(mainState.programDir.back(), '/');
}

TEST_F(MainSequenceTest, ARecoveryFileIsNamedOnTheConsoleInTheLogAndOverTheFirstScreen) {
  std::vector<std::string> args = configWith("LOGFILE " + dir.path + "kavel.log\n");
  writeBytes(dir.path + "net/kavel.rec", "=== KAVEL: text being edited ===\n");
  ScopedCwd cwd(dir.path);
  runKavel(readerState, args);  // no terminal here: the run ends after the console lines
  const std::string notice = "Recovered text in " + dir.path + "net/kavel.rec";
  EXPECT_NE(console.find(notice + "\n"), std::string::npos) << console;
  EXPECT_NE(readFile(dir / "kavel.log").value_or("").find(" KAVEL " + notice + "\r\n"), std::string::npos);
  EXPECT_EQ(readerState.startNotice, (std::vector<std::string>{"Recovered text in", dir.path + "net/kavel.rec"}));
}

TEST_F(MainSequenceTest, StartupErrors) {
  struct Case {
    const char* name;
    std::string extra;
    std::function<void(const TempDir&)> prepare;
    uint8_t code;
    const char* text;
  } cases[] = {
      {"memory", "", [](const TempDir&) { platformOverrides.freeMemory = 55500; }, 5, "Not enough memory"},
      {"nodelist directory without files", "NODELIST " + dir.path + "nl\n",
       [](const TempDir& d) { testing::makeDir(d / "nl"); }, 2, "No Nodelist file found"},
      {"nodelist without its data file", "NODELIST " + dir.path + "nl\n",
       [](const TempDir& d) { writeBytes(d / "nl/nodelist.idx", std::string(8, '\0')); }, 2,
       "No Nodelist file found"},
      {"nodelist index too large for memory", "NODELIST " + dir.path + "nl\n",
       [](const TempDir& d) {
         writeBytes(d / "nl/NODELIST.IDX", std::string(40000, '\0'));
         writeBytes(d / "nl/NODELIST.DAT", "");
         platformOverrides.freeMemory = 60000;
       },
       4, "Can't load Nodelist.idx into memory"},
      {"named user list missing", "FIDOUSERS " + dir.path + "nouser.lst\n", nullptr, 3,
       "No Fidouserlist file found"},
      // The user list is opened before the index is loaded: its error comes first.
      {"user list missing and index too large", "NODELIST " + dir.path + "nl\nFIDOUSERS " + dir.path +
       "nouser.lst\n",
       [](const TempDir& d) {
         writeBytes(d / "nl/NODELIST.IDX", std::string(40000, '\0'));
         writeBytes(d / "nl/NODELIST.DAT", "");
         platformOverrides.freeMemory = 60000;
       },
       3, "No Fidouserlist file found"},
      {"log file cannot be opened", "LOGFILE " + dir.path + "no/dir/kavel.log\n", nullptr, 6,
       "Can't open logfile"},
      {"configuration check", "", [](const TempDir& d) { writeBytes(d / "KAVEL.CFG", "SYSTEM S\n"); }, 128,
       "Sysop name not specified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetAllState();
    platformOverrides.consoleCapture = &console;
    std::filesystem::remove_all(dir / "nl");
    std::vector<std::string> args = configWith(c.extra);
    if (c.prepare) c.prepare(dir);
    uint8_t code = Startup(args);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(errorText(code), c.text);
  }
}

TEST_F(MainSequenceTest, NodelistAndUserListFound) {
  writeBytes(dir / "nl/nodelist.idx", std::string(40, '\0'));
  writeBytes(dir / "nl/NODELIST.DAT", "");
  writeBytes(dir / "nl/fidouser.lst", "x\r\n");
  ASSERT_EQ(Startup(configWith("NODELIST " + dir.path + "nl\n")), 0);
  EXPECT_EQ(config.userListPath, dir.path + "nl/fidouser.lst");

  // No user list beside the nodelist: the program runs without one.
  resetAllState();
  std::filesystem::remove(dir / "nl/fidouser.lst");
  ASSERT_EQ(Startup(configWith("NODELIST " + dir.path + "nl\n")), 0);
  EXPECT_EQ(config.userListPath, "");

  // A named user list that exists.
  resetAllState();
  writeBytes(dir / "users.lst", "x\r\n");
  ASSERT_EQ(Startup(configWith("FIDOUSERS " + dir.path + "USERS.LST\n")), 0);
  EXPECT_EQ(config.userListPath, dir.path + "users.lst");
}

TEST_F(MainSequenceTest, FailedStartPrintsBannerAndOneErrorLineAndExitsWithEight) {
  writeBytes(dir / "KAVEL.CFG", "SYSTEM Only a system\n");
  writeBytes(dir / "KAVEL.OUT", "STALE\r\r\n");
  ScopedCwd cwd(dir.path);
  int rc = runKavel({"-C" + dir.path + "KAVEL.CFG"});
  EXPECT_EQ(rc, kExitStartupFailed);
  EXPECT_EQ(console, std::string(kBannerLine1) + "\n" + std::string(kBannerLine2) + "\n\n" + "Reading \"" +
                         dir.path + "KAVEL.CFG\"\n" + "ERROR: Sysop name not specified\n");
  // A failed start writes no report (the earlier one is not touched either).
  EXPECT_EQ(readFile(dir / "KAVEL.OUT"), "STALE\r\r\n");
}

TEST_F(MainSequenceTest, MissingConfigurationIsNoErrorByItself) {
  ScopedCwd cwd(dir.path);
  ScopedEnv env("BINKLEY", nullptr);
  writeBytes(dir / "BINKLEY.CFG", "System Sys\nAddress 2:280/1\nNetmail " + dir.path + "net\n");
  writeBytes(dir / "AREAS.BBS", "Sys ! \n");
  int rc = runKavel({"-C", dir.path + "NONE.CFG"});
  EXPECT_EQ(rc, kExitStartupFailed);
  EXPECT_NE(console.find("Can't find \"" + dir.path + "NONE.CFG\", trying without.\n"), std::string::npos);
  EXPECT_NE(console.find("\nERROR: Sysop name not specified\n"), std::string::npos);
}

// Every way a start can fail gives 8 alone, with its line; a usage error gives the usage on
// standard error before any banner.
TEST_F(MainSequenceTest, ExitCodeOfAFailedStart) {
  ScopedCwd cwd(dir.path);
  ScopedEnv env("BINKLEY", nullptr);
  const bool terminal = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
  writeBytes(dir / "POINT.CFG", "SYSOP S\nSYSTEM S\nNODE 2:280/1.5\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* console;  // the line said, "" for none
    const char* stderrText;
  } cases[] = {
      {"unknown option", {"-X"}, "", "kavel: unknown option \"-X\"\nUsage: kavel"},
      {"missing value", {"-C"}, "", "kavel: option -C needs a value\nUsage: kavel"},
      {"stray word", {"-N", "Joe", "Sysop"}, "", "kavel: unexpected argument \"Sysop\""},
      {"no configuration, no BINKLEY.CFG", {"-C", dir.path + "NONE.CFG"},
       "ERROR: Can't find Binkley configuration file\n", ""},
      {"configuration check", {"-C" + dir.path + "POINT.CFG"},
       "ERROR: Point number specified, but no Pointnet\n", ""},
      {"no terminal", configWith(""), "ERROR: standard input and output must be a terminal\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (terminal && std::string_view(c.name) == "no terminal") continue;
    console.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runKavel(c.args), kExitStartupFailed);
    const std::string err = ::testing::internal::GetCapturedStderr();
    platformOverrides.consoleCapture = &console;
    if (*c.console == '\0') {
      EXPECT_EQ(console, "");
    } else {
      EXPECT_TRUE(console.ends_with(c.console)) << console;
    }
    EXPECT_EQ(err.find(c.stderrText), 0u) << err;
  }
}

// A fatal error after echomail was written: the exit code has 16 and the echomail bit, and
// KAVEL.OUT names the area, as after a quit.
TEST_F(MainSequenceTest, FatalErrorAfterWritingEchomail) {
  AreaRecord r;
  r.kind = kAreaEcho;
  r.echoTag = "FIDO.TEST";
  r.written = true;
  r.path = dir.path;
  areaTable.areas.push_back(r);
  installProgramHooks();
  EXPECT_EXIT(
      {
        ScopedCwd cwd(dir.path);
        mainState.runStarted = true;
        errno = EIO;
        fatalIoError("write error on standard output");
      },
      ::testing::ExitedWithCode(kFatalExitBit | kExitEcho),
      "KAVEL: fatal I/O error: write error on standard output \\(Input/output error\\)");
  EXPECT_EQ(readFile(dir / "KAVEL.OUT"), "FIDO.TEST\r\r\n");
  // Before the run started nothing was written, and no report is touched.
  std::filesystem::remove(dir / "KAVEL.OUT");
  EXPECT_EXIT(
      {
        ScopedCwd cwd(dir.path);
        fatalIoError("write error on standard output");
      },
      ::testing::ExitedWithCode(kFatalExitBit), "fatal I/O error");
  EXPECT_EQ(readFile(dir / "KAVEL.OUT"), std::nullopt);
  removeAllHooks();
}

TEST_F(MainSequenceTest, HelpAndVersionDoNotStart) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(runKavel({"--help"}), 0);
  std::string help = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(help, usageText());
  EXPECT_NE(help.find("-C"), std::string::npos);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(runKavel({"-Cx", "--version"}), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "KAVEL 3.00\n");
  EXPECT_EQ(console, "");  // no banner, no start-up
}

// ---- The screen --------------------------------------------------------------------------

TEST_F(MainSequenceTest, ScreenTakeOverAndGiveBack) {
  struct Case {
    const char* name;
    int rows, maxRows;
    uint8_t screenLines;
    int during;
  } cases[] = {
      {"50 rows with NOEGALINES", 50, 50, kScreenLinesNoEga, 25},
      {"25 rows with EGALINES", 25, 50, kScreenLinesEga, 50},
      {"43 rows left as found", 43, 43, kScreenLinesUnchanged, 43},
      {"EGALINES without EGA/VGA", 25, 25, kScreenLinesEga, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetAllState();
    headlessStart(c.rows, c.maxRows);
    ASSERT_EQ(Startup(configWith("")), 0);
    config.screenLines = c.screenLines;
    WriteText(1, 3, 7, 0, "the shell's screen");
    MoveCursor(5, 7);
    ScreenTakeOver();
    EXPECT_EQ(ScreenRows(), c.during);
    EXPECT_NE(RowText(1).find("Area:"), std::string::npos);
    EXPECT_FALSE(CursorVisible());
    if (c.during != 25) SetNormalLines();  // the user toggled the rows during the run
    ScreenGiveBack();
    EXPECT_EQ(ScreenRows(), c.rows);
    EXPECT_EQ(RowText(3).substr(0, 18), "the shell's screen");
    EXPECT_EQ(CursorRow(), 7);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_TRUE(CursorVisible());
  }
}

// ---- State -------------------------------------------------------------------------------

TEST_F(MainSequenceTest, ResetAllStateClearsEverySubsystem) {
  ASSERT_EQ(Startup(configWith("LOGFILE " + dir.path + "kavel.log\nMACRO AltA \"x\"\nASSIGN F C\n")), 0);
  mainState.exitCode = 3;
  ASSERT_TRUE(logIsOpen());
  resetAllState();
  EXPECT_EQ(areaCount(), 0);
  EXPECT_TRUE(macroTable.empty());
  EXPECT_EQ(config.sysopName, "");
  EXPECT_EQ(config.driveFrom, "");
  EXPECT_TRUE(ownAddresses.empty());
  EXPECT_EQ(configSystemName, "");
  EXPECT_FALSE(logIsOpen());
  EXPECT_EQ(mainState.exitCode, 0);
}

}  // namespace
}  // namespace kavel
