#include "tools/hlp/help_compiler.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"
#include "ui/cp437.h"
#include "ui/headless.h"
#include "ui/help_viewer.h"
#include "ui/screen.h"
#include "support/test_support.h"
#include "platform/overrides.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;

HelpCompileResult compile(const std::string& text) { return compileHelp({{"t.txt", text}}); }

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// n pages named p1..pn, each linking to the next so that all are reachable.
std::string chainOfPages(int n) {
  std::string src;
  for (int k = 1; k <= n; ++k) {
    src += "@page p" + std::to_string(k) + " Page " + std::to_string(k) + "\n";
    if (k < n) src += "[Next]\n@to p" + std::to_string(k + 1) + "\n";
  }
  return src;
}

TEST(HelpCompiler, EveryLimitOfTheFormatIsCheckedWithItsLine) {
  const std::string head = "@page index Index\n";
  struct Case {
    const char* label;
    std::string source;
    std::string error;  // an error expected, "t.txt:LINE: ..." (a prefix of it)
  } cases[] = {
      {"empty source", "", "kavel-hlp: no pages"},
      {"only comments", "# nothing\n\n", "kavel-hlp: no pages"},
      {"text before the first page", "Hello\n@page index Index\n", "t.txt:1: text before the first @page"},
      {"page without a name", "@page\n", "t.txt:1: @page needs a name"},
      {"page name with a digit first", "@page 1st One\n", "t.txt:1: @page needs a name"},
      {"page name with a dot", "@page a.b One\n", "t.txt:1: @page needs a name"},
      {"the same name twice", head + "[x]\n@to Index\n@page INDEX Again\n",
       "t.txt:4: page \"INDEX\" is already defined at t.txt:1"},
      {"title of 41", "@page index " + std::string(41, 'T') + "\n", "t.txt:1: title longer than 40"},
      {"a tab", head + "a\tb\n", "t.txt:2: a tab"},
      {"a control character", head + "a\x01" "b\n", "t.txt:2: a control character"},
      {"invalid UTF-8", head + "caf\xe9\n", "t.txt:2: not valid UTF-8"},
      {"cut UTF-8", head + "x\xc3\n", "t.txt:2: not valid UTF-8"},
      {"a character CP437 lacks", head + "\n\n10 \xe2\x82\xac\n", "t.txt:4: \"\xe2\x82\xac\" has no place in CP437"},
      {"text of 45 without a blank", head + std::string(45, 'x') + "\n",
       "t.txt:2: text \"xxxxxxxxxxxxxxxxxxxx...\" longer than 44"},
      {"text of 45 whose blank comes too late", head + std::string(45, 'x') + " y\n",
       "t.txt:2: text \"xxxxxxxxxxxxxxxxxxxx...\" longer than 44"},
      {"text past the right side", head + std::string(4, ' ') + std::string(44, 'x') + "\n",
       "t.txt:2: text \"" + std::string(44, 'x') + "\" passes the right side"},
      {"a long row split into more items than fit",
       head + repeat(std::string(30, 'a') + " " + std::string(16, 'b') + "\n", 11), "t.txt:12: more than 20"},
      {"link label of 45", head + "[" + std::string(45, 'L') + "]\n@to index\n", "t.txt:2: link \"LLLL"},
      {"link past the right side", head + std::string(41, ' ') + "[abcde]\n@to index\n",
       "t.txt:2: link \"abcde\" passes the right side"},
      {"a 14th row", head + repeat("row\n", 13) + "fourteen\n", "t.txt:15: row 14 of the page: a page has 13 rows"},
      {"21 items", head + repeat("a [b] c\n@to index\n", 7), "t.txt:14: more than 20 items on page \"index\""},
      {"@pgup and @pgdn count as items",
       head + repeat("[a] [b] [c]\n@to index index index\n", 6) + "[d]\n@to index\n@pgup index\n@pgdn index\n",
       "t.txt:17: more than 20 items"},
      {"256 pages", chainOfPages(256), "t.txt:" + std::to_string(255 * 3 + 1) + ": more than 255 pages"},
      {"a link to no page", head + "\n[Where]\n@to nowhere\n", "t.txt:4: no page named \"nowhere\""},
      {"@pgdn to no page", head + "@pgdn nowhere\n", "t.txt:2: no page named \"nowhere\""},
      {"a target that is no name", head + "[x]\n@to a.b\n", "t.txt:3: \"a.b\" is no page name"},
      {"a link left open", head + "[x\n@to index\n", "t.txt:2: a \"[\" without its \"]\""},
      {"a link without a label", head + "[]\n@to index\n", "t.txt:2: a link without a label"},
      {"fewer names than links", head + "[a] [b]\n@to index\n",
       "t.txt:3: 2 links in the row above, 1 page name here"},
      {"@to without its row", head + "@to index\n", "t.txt:2: @to must follow the row of its links"},
      {"@to after a directive", head + "x\n@pgdn index\n@to index\n", "t.txt:4: @to must follow"},
      {"an unknown directive", head + "@link index\n", "t.txt:2: unknown directive \"@link\""},
      {"@pgup without a page", head + "@pgup\n", "t.txt:2: @pgup needs one page name"},
      {"two @pgdn", head + "@pgdn index\n@pgdn index\n", "t.txt:3: a second @pgdn on this page"},
      {"@pgdn before any page", "@pgdn index\n", "t.txt:1: @pgdn before the first @page"},
      {"a page nothing leads to", head + "@page lost Lost\n",
       "t.txt:2: page \"lost\" cannot be reached from the first page \"index\""},
      {"brackets without @to are no links", head + "[lost]\n@page lost Lost\n", "t.txt:3: page \"lost\" cannot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HelpCompileResult r = compile(c.source);
    EXPECT_FALSE(r.ok());
    std::string all;
    for (const std::string& e : r.errors) all += e + "\n";
    EXPECT_TRUE(std::any_of(r.errors.begin(), r.errors.end(),
                            [&](const std::string& e) { return e.rfind(c.error, 0) == 0; }))
        << "expected " << c.error << "\ngot\n" << all;
  }
}

TEST(HelpCompiler, SourcesRightAtTheLimitsCompile) {
  const std::string head = "@page index Index\n";
  struct Case {
    const char* label;
    std::string source;
  } cases[] = {
      {"text of 44 ending in column 47", head + "   " + std::string(44, 'x') + "\n"},
      {"link ending in column 47", head + std::string(41, ' ') + "[abcd]\n@to index\n"},
      {"13 rows", head + repeat("row\n", 13)},
      {"a row of 47 columns", head + std::string(30, 'a') + "   " + std::string(14, 'b') + "\n"},
      {"blank rows after the last one do not count", head + repeat("row\n", 13) + "\n\n\n"},
      {"20 items", head + repeat("a [b] c\n@to index\n", 6) + "[d] e\n@to index\n"},
      {"255 pages", chainOfPages(255)},
      {"title of 40", "@page index " + std::string(40, 'T') + "\n"},
      {"CR LF line ends", "@page index Index\r\nText\r\n[Back]\r\n@to index\r\n"},
      {"a link that closes the help", head + "[Close]\n@to 0\n"},
      {"brackets that are no link", head + "Press [Enter] or [Esc]; a ] alone\n"},
      {"names match whatever their case", head + "[x]\n@to Second\n@page second Two\n@pgup INDEX\n"},
      {"a comment between a row and its @to", head + "[x]\n# why\n@to index\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HelpCompileResult r = compile(c.source);
    EXPECT_TRUE(r.ok());
    for (const std::string& e : r.errors) ADD_FAILURE() << e;
  }
}

TEST(HelpCompiler, ARowLongerThanOneItemBecomesTwo) {
  const std::string a(30, 'a'), b(14, 'b');
  HelpCompileResult r = compile("@page index Index\n" + a + "   " + b + "\n" + a + " x " + b + "\n");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pages[0].items[0], (HelpItem{a, kHelpItemText, 0, 0, 0}));
  EXPECT_EQ(r.pages[0].items[1], (HelpItem{b, kHelpItemText, 0, 33, 0}));
  EXPECT_EQ(r.pages[0].items[2], (HelpItem{a + " x", kHelpItemText, 0, 0, 1}));  // the last blank that fits
  EXPECT_EQ(r.pages[0].items[3], (HelpItem{b, kHelpItemText, 0, 33, 1}));
  EXPECT_EQ(r.pages[0].items[4].kind, kHelpItemNone);
}

TEST(HelpCompiler, ErrorsOfSeveralFilesAllReportedInOrder) {
  HelpCompileResult r = compileHelp({{"a.txt", "@page index Index\n[To b]\n@to bpage\n\tTabbed\n"},
                                     {"b.txt", "@page bpage B\n" + std::string(50, 'y') + "\n[x]\n@to gone\n"}});
  ASSERT_EQ(r.errors.size(), 3u);
  EXPECT_EQ(r.errors[0], "a.txt:4: a tab; lay the page out with blanks");
  EXPECT_EQ(r.errors[1].substr(0, 15), "b.txt:2: text \"");
  EXPECT_EQ(r.errors[2], "b.txt:4: no page named \"gone\"");
}

// The layout rule: every text and link stands where it stands in the source, a link's "[" and
// "]" giving the places of its two blanks.
const char* const kFixture =
    "# A three-page fixture\n"
    "@page index KAVEL Help \xe2\x94\x80 Index\n"
    "Welcome. Choose a topic:\n"
    "\n"
    "  [Reading]   [Areas]\n"
    "@to reading areas\n"
    "  Caf\xc3\xa9 \xe2\x94\x80\xe2\x94\x80 [Close]\n"
    "@to 0\n"
    "@pgdn reading\n"
    "@page reading Reading and moving\n"
    "@pgup index\n"
    "Left/Right: previous/next message.\n"
    "[Index]\n"
    "@to index\n"
    "@page areas Areas\n"
    "F5 shows the area list.\n"
    "[Index]\n"
    "@to INDEX\n";

TEST(HelpCompiler, CompiledFixtureRoundTripsIntoTheViewersPages) {
  HelpCompileResult r = compile(kFixture);
  for (const std::string& e : r.errors) ADD_FAILURE() << e;
  ASSERT_TRUE(r.ok());
  std::vector<HelpPage> pages = parseHelpFile(helpFileBytes(r.pages));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(r.pageNames, (std::vector<std::string>{"index", "reading", "areas"}));

  // {text, kind, target, column, row}; "é" is 0x82 and "─" 0xC4 in CP437.
  EXPECT_EQ(pages[0].title, "KAVEL Help \xc4 Index");
  const std::vector<HelpItem> index = {
      {"Welcome. Choose a topic:", kHelpItemText, 0, 0, 0},
      {"Reading", kHelpItemLink, 2, 3, 2},
      {"Areas", kHelpItemLink, 3, 15, 2},
      {"Caf\x82 \xc4\xc4", kHelpItemText, 0, 2, 3},
      {"Close", kHelpItemLink, 0, 11, 3},
      {"", kHelpItemPgDn, 2, 0, 0},
  };
  for (size_t i = 0; i < kHelpItemsPerPage; ++i) {
    SCOPED_TRACE("item " + std::to_string(i + 1));
    EXPECT_EQ(pages[0].items[i], i < index.size() ? index[i] : HelpItem{});
  }
  EXPECT_EQ(pages[1].items[0], (HelpItem{"", kHelpItemPgUp, 1, 0, 0}));
  EXPECT_EQ(pages[2].items[1], (HelpItem{"Index", kHelpItemLink, 1, 1, 1}));

  // The viewer shows each row where the source puts it, from column 18 of row 9.
  testing::TempDir tmp("kavel-hlpfix");
  std::string dir = tmp.path.substr(0, tmp.path.size() - 1);
  ASSERT_EQ(writeFileAtomic(dir + "/KAVEL.HLP", helpFileBytes(r.pages)), 0);
  headlessStart();
  resetHelpViewerState();
  platformOverrides.helpPath = dir + "/KAVEL.HLP";
  scriptText("<Right>");
  EXPECT_THROW(ShowHelp(), ScriptExhausted);
  EXPECT_EQ(textAt(18, 9, 24), "Welcome. Choose a topic:");
  EXPECT_EQ(textAt(18, 11, 21), "   Reading     Areas ");
  EXPECT_EQ(textAt(18, 12, 17), "  Caf\x82 \xc4\xc4  Close ");
  EXPECT_EQ(helpViewerState.selected, 3);  // Right went from Reading to Areas
  while (openWindowCount() > 0) CloseWindow();
  resetHelpViewerState();
  platformOverrides.helpPath.clear();
  fs::remove_all(dir);
}

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// What the compiler writes must be what the screen shows: the C library's CP437 and the glyph
// table of the terminal agree on every printable byte.
TEST(HelpCompiler, CodePageAgreesWithTheScreensGlyphs) {
  for (int b = 0x21; b <= 0xFE; ++b) {  // blanks would be trimmed off a title
    if (b == 0x7F) continue;
    const std::string glyph = utf8(cp437ToUnicode(static_cast<uint8_t>(b)));
    HelpCompileResult r = compile("@page index " + glyph + "\n");
    SCOPED_TRACE(b);
    ASSERT_TRUE(r.ok()) << r.errors[0];
    EXPECT_EQ(r.pages[0].title, std::string(1, static_cast<char>(b)));
  }
}

TEST(HelpCompiler, AnotherScreenCodePage) {
  HelpCompileResult r = compileHelp({{"t.txt", "@page index \xd0\x96\n\xd0\x96\n"}}, "CP866");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pages[0].title, "\x86");  // "Ж" in CP866
  HelpCompileResult bad = compileHelp({{"t.txt", "@page index x\n"}}, "NO-SUCH-SET");
  ASSERT_EQ(bad.errors.size(), 1u);
  EXPECT_NE(bad.errors[0].find("NO-SUCH-SET"), std::string::npos);
}

// The help shipped with KAVEL: it compiles, starts at the index, and the index links to the
// topics directly.
TEST(HelpCompiler, ShippedHelpCompiles) {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(KAVEL_HELP_DIR))
    if (e.path().extension() == ".txt") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  std::vector<HelpSource> sources;
  for (const std::string& f : files) {
    HelpSource s{f, {}};
    ASSERT_TRUE(readWholeFile(f, s.text));
    sources.push_back(std::move(s));
  }
  HelpCompileResult r = compileHelp(sources);
  for (const std::string& e : r.errors) ADD_FAILURE() << e;
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pageNames[0], "index");
  int links = 0;
  for (const HelpItem& it : r.pages[0].items) links += it.kind == kHelpItemLink && it.target > 1;
  EXPECT_GE(links, 8);
}

// kavel-hlp itself: usage, errors on standard error with nothing written, a written file.
TEST(HelpCompilerTool, ExitCodesAndOutput) {
  testing::TempDir tmp("kavel-hlptool");
  std::string dir = tmp.path.substr(0, tmp.path.size() - 1);
  auto run = [&](const std::string& args) {
    std::string cmd = std::string(KAVEL_HLP_TOOL) + " " + args + " >" + dir + "/out 2>" + dir + "/err";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  auto slurp = [&](const std::string& name) {
    std::string s;
    readWholeFile(dir + "/" + name, s);
    return s;
  };
  EXPECT_EQ(run("--help"), 0);
  EXPECT_NE(slurp("out").find("Usage: kavel-hlp"), std::string::npos);
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run("--bogus x.txt"), 2);
  EXPECT_EQ(run(dir + "/missing.txt"), 2);

  std::ofstream(dir + "/bad.txt") << "@page index Index\n[x]\n@to gone\n";
  EXPECT_EQ(run("-o " + dir + "/KAVEL.HLP " + dir + "/bad.txt"), 1);
  EXPECT_NE(slurp("err").find(dir + "/bad.txt:3: no page named \"gone\""), std::string::npos);
  EXPECT_FALSE(fs::exists(dir + "/KAVEL.HLP"));

  std::ofstream(dir + "/good.txt") << kFixture;
  EXPECT_EQ(run("--list -o " + dir + "/KAVEL.HLP " + dir + "/good.txt"), 0);
  EXPECT_EQ(fs::file_size(dir + "/KAVEL.HLP"), 3 * kHelpPageBytes);
  EXPECT_NE(slurp("out").find("  2  reading          Reading and moving"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kavel
