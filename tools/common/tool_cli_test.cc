// Every program the build makes for the user answers the same command lines the same way:
// --help and --version at once, a wrong command line with exit 2, and never an option taken
// for a file or a directory to create.
#include "tools/common/tool_cli.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace kavel {
namespace {

using kavel::testing::TempDir;
using kavel::testing::dirNames;
using kavel::testing::readBytes;

struct Tool {
  const char* name;
  const char* path;
  std::vector<std::string> options;  // what --help must list
  std::string missingValue;          // a command line that lacks an option's value or operand
};

const std::vector<Tool>& tools() {
  static const std::vector<Tool> list = {
      {"kavel-demo", KAVEL_DEMO_TOOL, {"--help", "--version", "--"}, ""},
      {"kavel-tlt", KAVEL_TLT_TOOL,
       {"--screen", "--only", "-o", "--output", "--list", "--help", "--version"}, "--screen"},
      {"kavel-nodelist", KAVEL_NODELIST_TOOL,
       {"--points", "--boss", "--pointnet", "--point-users", "--help", "--version"},
       "--points"},
      {"kavel-hlp", KAVEL_HLP_TOOL,
       {"-o", "--output", "--charset", "--list", "--help", "--version"}, "src.txt -o"},
      {"kavel-nodelist-bench", KAVEL_NODELIST_BENCH_TOOL,
       {"--entries", "--runs", "--tool", "--help", "--version"}, "--runs"},
  };
  return list;
}

struct ToolRun {
  int code = -1;
  std::string out, err;
};

// Runs the tool with its working directory in `cwd`; the output goes elsewhere, so anything
// that appears in cwd was made by the tool.
ToolRun run(const Tool& tool, const std::string& cwd, const std::string& args, const TempDir& logs) {
  const std::string cmd = "cd '" + cwd + "' && timeout 60 '" + tool.path + "' " + args + " >'" +
                          logs / "out" + "' 2>'" + logs / "err" + "' </dev/null";
  const int status = std::system(cmd.c_str());
  ToolRun r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readBytes(logs / "out");
  r.err = readBytes(logs / "err");
  return r;
}

TEST(ToolOptions, EveryToolAnswersHelpVersionAndWrongCommandLinesAlike) {
  TempDir logs("kavel-tool-logs");
  struct Line {
    std::string args;
    int code;
    bool help;     // the usage on standard output
    bool version;  // the version on standard output
  };
  for (const Tool& tool : tools()) {
    SCOPED_TRACE(tool.name);
    const std::vector<Line> lines = {
        {"--help", 0, true, false},        {"-h", 0, true, false},
        {"--version", 0, false, true},     {"-V", 0, false, true},
        {"--no-such-option", 2, false, false}, {"-x", 2, false, false},
        {tool.missingValue, 2, false, false},
    };
    for (const Line& l : lines) {
      SCOPED_TRACE(l.args);
      TempDir cwd("kavel-tool-cwd");
      ToolRun r = run(tool, cwd.dir(), l.args, logs);
      EXPECT_EQ(r.code, l.code) << r.err;
      EXPECT_TRUE(dirNames(cwd.dir()).empty()) << "an option made a file or a directory";
      if (l.help) {
        EXPECT_EQ(r.out.rfind("Usage: " + std::string(tool.name), 0), 0u) << r.out;
        EXPECT_NE(r.out.find("Exit status: 0"), std::string::npos) << r.out;
        for (const std::string& o : tool.options) {
          EXPECT_NE(r.out.find(" " + o), std::string::npos) << o << " missing from\n" << r.out;
        }
      }
      if (l.version) {
        EXPECT_EQ(r.out, std::string(tool.name) + " (KAVEL 3.00)\n");
      }
      if (l.code == 2) {
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(std::string(tool.name) + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("Try " + std::string(tool.name) + " --help."), std::string::npos);
      }
    }
  }
}

// Values and operands as a shell passes them; an option is never a value or an operand.
TEST(ToolOptions, ParseTable) {
  static constexpr ToolOption kOptions[] = {{"--output", "-o", true}, {"--list", "", false}};
  struct Case {
    std::vector<std::string> args;
    std::string error;  // "" when taken
    std::string output;
    std::vector<std::string> operands;
  } cases[] = {
      {{"-o", "x.hlp", "a"}, "", "x.hlp", {"a"}},
      {{"--output=x.hlp", "a", "b"}, "", "x.hlp", {"a", "b"}},
      {{"--", "-o", "-"}, "", "", {"-o", "-"}},
      {{"-o", "--list"}, "-o needs a value", "", {}},
      {{"--output="}, "--output needs a value", "", {}},
      {{"a", "-o"}, "-o needs a value", "", {"a"}},
      {{"--list=1"}, "--list takes no value", "", {}},
      {{"--lis"}, "unknown option \"--lis\"", "", {}},
  };
  for (const Case& c : cases) {
    ToolCommandLine cl;
    EXPECT_EQ(parseToolCommandLine(c.args, kOptions, cl), c.error) << c.args[0];
    if (!c.error.empty()) continue;
    EXPECT_EQ(cl.value("--output"), c.output);
    EXPECT_EQ(cl.operands, c.operands);
  }
}

// What a message may show of input bytes: nothing a terminal takes for a command.
TEST(ToolOptions, PrintableBytesTable) {
  struct Case {
    std::string in, shown;
  } cases[] = {
      {"Hub", "Hub"},
      {"a\x1b]0;title\x07" "b", "a\\x1B]0;title\\x07b"},  // a window title
      {"\x1b]52;c;aGk=\x1b\\", "\\x1B]52;c;aGk=\\x1B\\\\"},  // the clipboard, ST
      {"\xc2\x9b" "31m", "\\xC2\\x9B31m"},  // CSI as a UTF-8 C1 control
      {"\x9b" "31m\x7f", "\\x9B31m\\x7F"},  // CSI as one byte, DEL
      {"J\xc3\xb6rg \xd0\x96", "J\xc3\xb6rg \xd0\x96"},  // UTF-8 letters stay
      {"M\x81ller \xe9", "M\\x81ller \\xE9"},  // CP437 and Latin-1 bytes are not UTF-8
      {"\xed\xa0\x80\xc3", "\\xED\\xA0\\x80\\xC3"},  // a surrogate, a cut character
      {std::string(90, 'x'), std::string(80, 'x').append("...")},
  };
  for (const Case& c : cases) EXPECT_EQ(printableBytes(c.in), c.shown) << c.in;
  EXPECT_EQ(countOf(1, "page", "pages"), "1 page");
  EXPECT_EQ(countOf(0, "index entry", "index entries"), "0 index entries");
}

// File errors name their reason, and a pipe where a file belongs is refused, never waited on.
TEST(ToolOptions, FileErrorsGiveTheReasonAndPipesAreNotWaitedOn) {
  TempDir logs("kavel-tool-logs"), dir("kavel-tool-files");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_TRUE(kavel::testing::writeBytes(dir / "one.txt", "@page index One page\nText\n"));
  const Tool& tlt = tools()[1];
  const Tool& nodelist = tools()[2];
  const Tool& hlp = tools()[3];
  const std::string notRegular = "not a regular file";
  struct Case {
    const Tool& tool;
    std::string args;
    int code;
    std::string err;  // a part of standard error
    std::string out;  // a part of standard output
  } cases[] = {
      {hlp, "-o x.hlp fifo", 2, notRegular, ""},
      {hlp, "-o fifo one.txt", 2, notRegular, ""},
      {hlp, "-o x.hlp missing.txt", 2, std::strerror(ENOENT), ""},
      {hlp, "--charset UTF-8 -o x.hlp one.txt", 1, "multibyte", ""},
      {hlp, "-o x.hlp one.txt", 0, "", "1 page written to x.hlp"},
      {tlt, "-o fifo", 1, notRegular, ""},
      {tlt, "-o nodir/KAVEL.TLT", 1, std::strerror(ENOENT), ""},
      {tlt, "-o x.tlt U8=UTF-8", 1, "multibyte", ""},
      {nodelist, "fifo out", 1, notRegular, ""},
      {nodelist, "missing out", 1, std::strerror(ENOENT), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool.name) + " " + c.args);
    ToolRun r = run(c.tool, dir.dir(), c.args, logs);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("DOS error"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace kavel
