// kavel-hlp: compiles help sources into KAVEL.HLP.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/common/tool_cli.h"
#include "tools/hlp/help_compiler.h"

namespace {

constexpr const char* kUsage =
    "Usage: kavel-hlp [-o OUTPUT] [--charset NAME] [--list] [--] SOURCE...\n"
    "       kavel-hlp --help | --version\n"
    "\n"
    "Compiles help sources (UTF-8 text) into the help file KAVEL's Ctrl-F1 shows.\n"
    "The pages of all SOURCE files are taken in the order given; the first page is the one\n"
    "the help opens on, and every page must be reachable from it.\n"
    "\n"
    "  -o, --output OUTPUT  the file to write (default KAVEL.HLP); written only when\n"
    "                       the sources have no error, and replaced whole; a directory,\n"
    "                       pipe or device of that name is refused\n"
    "  --charset NAME       the screen code page the texts are converted to, as iconv\n"
    "                       names it (default CP437; CP866 for a screen set to\n"
    "                       KAVEL_SCREEN_CP=866); a multibyte set such as UTF-8 is refused\n"
    "  --list               print each page's number, name and title\n"
    "  -h, --help           this text\n"
    "  -V, --version        the version\n"
    "  --                   ends the options (for a SOURCE beginning with '-')\n"
    "\n"
    "Source syntax:\n"
    "  # comment            a '#' in the first column\n"
    "  @page NAME Title     a new page; NAME is letters, digits, '-', '_'\n"
    "  @pgup NAME           PgUp on this page leads to page NAME\n"
    "  @pgdn NAME           PgDn on this page leads to page NAME\n"
    "  anything else        one row of the page, each text where it stands in the line\n"
    "  @to NAME...          after a row: its [label]s are links to these pages, in\n"
    "                       order; 0 closes the help. \"[\" and \"]\" show as blanks.\n"
    "\n"
    "Limits checked (each error names the file and line): 13 rows of 47 columns per page,\n"
    "20 items per page (each text run, link, @pgup and @pgdn is one), texts of 44 and\n"
    "titles of 40 characters, 255 pages, links to pages that exist, characters the\n"
    "code page has, no tabs.\n"
    "\n"
    "Exit status: 0 written, 1 errors in the sources (nothing written), 2 usage or file error.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace kavel;
  static constexpr ToolOption kOptions[] = {
      {"--output", "-o", true}, {"--charset", "", true}, {"--list", "", false}};
  ToolCommandLine cl;
  std::string error = parseToolCommandLine({argv + 1, argv + argc}, kOptions, cl);
  if (error.empty() && cl.operands.empty()) error = "no help source given";
  if (int code = toolFirstAnswer("kavel-hlp", kUsage, cl, error); code >= 0) return code;
  const std::string output = cl.value("--output", "KAVEL.HLP");
  const std::string charset = cl.value("--charset", "CP437");

  std::vector<HelpSource> sources;
  for (const std::string& f : cl.operands) {
    HelpSource src{f, {}};
    std::string reason;
    if (!readInputFile(f, src.text, 16u << 20, reason)) {
      std::fprintf(stderr, "kavel-hlp: cannot read %s: %s\n", f.c_str(), reason.c_str());
      return 2;
    }
    sources.push_back(std::move(src));
  }

  HelpCompileResult result = compileHelp(sources, charset);
  for (const std::string& e : result.errors) std::fprintf(stderr, "%s\n", printableBytes(e, 4096).c_str());
  if (!result.ok()) {
    std::fprintf(stderr, "kavel-hlp: %s, %s not written\n",
                 countOf(result.errors.size(), "error", "errors").c_str(), output.c_str());
    return 1;
  }
  if (cl.has("--list"))
    for (size_t p = 0; p < result.pages.size(); ++p)
      std::printf("%3zu  %-16s %s\n", p + 1, result.pageNames[p].c_str(), result.pageTitles[p].c_str());
  if (writeFileAtomic(output, helpFileBytes(result.pages)) != 0) {
    std::fprintf(stderr, "kavel-hlp: cannot write %s: %s\n", output.c_str(),
                 fileErrorReason(output, errno).c_str());
    return 2;
  }
  std::printf("kavel-hlp: %s written to %s\n", countOf(result.pages.size(), "page", "pages").c_str(),
              output.c_str());
  return 0;
}
