#include "platform/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"
#include "support/test_support.h"
#include "platform/overrides.h"

namespace kavel {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// No child is left behind: every command run was waited for.
void expectNoChildren() {
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

TEST(PrinterPort, NamesOfThePorts) {
  struct Case {
    const char* name;
    int port;
  } cases[] = {{"LPT1", 1}, {"lpt2", 2}, {" Lpt1: ", 1}, {"LPT2:", 2}, {"LPT3", 0},
               {"LPT", 0},  {"", 0},     {"PRN", 0},    {"LPT1.TXT", 0}};
  for (const Case& c : cases) EXPECT_EQ(printerPort(c.name), c.port) << c.name;
}

TEST(PrinterSetting, EnvironmentOrTheCupsClient) {
  {
    ScopedEnv one("KAVEL_LPT1", nullptr);
    ScopedEnv two("KAVEL_LPT2", "  /dev/usb/lp0 ");
    EXPECT_EQ(printerSetting(1), "|lpr");
    EXPECT_EQ(printerSetting(2), "/dev/usb/lp0");
  }
  ScopedEnv blank("KAVEL_LPT1", "   ");
  EXPECT_EQ(printerSetting(1), "|lpr");
}

TEST(CodePageToUtf8, LettersAndFramesConvertedControlBytesKept) {
  // CP437: frame corner, e acute, the block; CR LF and the form feed stay.
  EXPECT_EQ(codePageToUtf8("\xC9\x82\xDB\r\n\x0C", 437), "\u2554\u00E9\u2588\r\n\x0C");
  // CP866: Cyrillic capital A and small ya; the same frame corner.
  EXPECT_EQ(codePageToUtf8("\x80\xEF\xC9", 866), "\u0410\u044F\u2554");
  EXPECT_EQ(codePageToUtf8("plain text", 437), "plain text");
  EXPECT_EQ(codePageToUtf8("", 866), "");
  // Every byte of a long text arrives (the output buffer grows).
  std::string many(100000, '\xB0');
  std::string converted = codePageToUtf8(many, 437);
  EXPECT_EQ(converted.size(), 300000u);
}

TEST(printCommand, TextArrivesInUtf8OnStandardInput) {
  TempDir dir;
  PrintResult r = printToSetting("|cat > " + quoted(dir / "out.txt"), "M\x81ller\r\n\x0C", 437);
  EXPECT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(testing::readBytes(dir / "out.txt"), "M\u00FCller\r\n\x0C");
  expectNoChildren();
}

TEST(printCommand, LargeTextThroughTheWholePipe) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "Line " + std::to_string(i) + " of a long print\r\n";
  PrintResult r = runPrintCommand("cat > " + quoted(dir / "big.txt"), text);
  EXPECT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(testing::readBytes(dir / "big.txt"), text);
  expectNoChildren();
}

TEST(printCommand, FailuresGiveTheCommandsOwnWords) {
  struct Case {
    const char* what;
    std::string command;
    std::string input;
    std::string message;  // part of what is reported
  } cases[] = {
      {"exit code with a message", "cat >/dev/null; echo 'lpr: Error - no default destination' >&2; exit 1",
       "text\r\n", "lpr: Error - no default destination"},
      {"output on both streams, blank lines dropped", "echo; echo first; echo second >&2; exit 2",
       "x", "first\nsecond"},
      {"nothing said", "cat >/dev/null; exit 3", "x", "exit code 3"},
      {"a command that does not exist", "kavel-no-such-spooler-here", "x", "kavel-no-such-spooler-here"},
      {"killed by a signal", "kill -9 $$", "x", "signal 9"},
      // It ends at once without reading: the write fails, KAVEL does not die of SIGPIPE.
      {"input not taken", "exit 0", std::string(1 << 20, 'x'), "The print command did not take"},
  };
  for (const Case& c : cases) {
    PrintResult r = runPrintCommand(c.command, c.input);
    EXPECT_EQ(r.dosError, kDosDeviceWriteFault) << c.what;
    EXPECT_NE(r.message.find(c.message), std::string::npos) << c.what << ": " << r.message;
    expectNoChildren();
  }
}

TEST(printCommand, OneThatNeverReadsIsStopped) {
  // More than a pipe holds, to a command that sleeps: it is killed after the stall time.
  PrintResult r = runPrintCommand("sleep 30", std::string(1 << 20, 'x'), 200);
  EXPECT_EQ(r.dosError, kDosDeviceWriteFault);
  EXPECT_EQ(r.message, "The print command did not finish");
  expectNoChildren();
  // One that took everything but does not end is stopped too, with what it started.
  r = runPrintCommand("cat >/dev/null; sleep 30 & wait", "short", 200);
  EXPECT_EQ(r.dosError, kDosDeviceWriteFault);
  expectNoChildren();
}

TEST(PrintPath, ExactBytesCreatedOrTruncated) {
  TempDir dir;
  ASSERT_TRUE(testing::writeBytes(dir / "printer", "old contents that are longer"));
  PrintResult r = printToSetting(dir / "printer", "M\x81ller\r\n\x0C", 437);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(testing::readBytes(dir / "printer"), "M\x81ller\r\n\x0C");
  r = printToSetting(dir / "new", "x", 437);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(testing::readBytes(dir / "new"), "x");
}

TEST(PrintPath, ErrorsAreDosCodes) {
  TempDir dir;
  EXPECT_EQ(printToSetting(dir / "missing/printer", "x", 437).dosError, kDosPathNotFound);
  testing::makeDir(dir / "ro");
  ::chmod((dir / "ro").c_str(), 0555);
  if (::geteuid() != 0) {
    EXPECT_EQ(printToSetting(dir / "ro/printer", "x", 437).dosError, kDosAccessDenied);
  }
  // A FIFO nobody reads does not hang the program.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(printToSetting(dir / "fifo", "x", 437).dosError, kDosDeviceWriteFault);
}

PrintResult captured(int port, std::string_view text) {
  PrintResult r;
  r.message = std::to_string(port) + ":" + std::string(text);
  return r;
}

TEST(PrintText, PortSettingOrOverride) {
  TempDir dir;
  ScopedEnv two("KAVEL_LPT2", ("|cat > " + quoted(dir / "lpt2")).c_str());
  EXPECT_TRUE(printText(2, "\xC9", 437).ok());
  EXPECT_EQ(testing::readBytes(dir / "lpt2"), "\u2554");
  platformOverrides.printer = captured;
  EXPECT_EQ(printText(1, "abc", 437).message, "1:abc");
  platformOverrides.printer = nullptr;
  EXPECT_TRUE(printText(2, "d", 437).ok());
  EXPECT_EQ(testing::readBytes(dir / "lpt2"), "d");
}

}  // namespace
}  // namespace kavel
