// kavel-hlp: compiles help sources into KAVEL.HLP.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/hlp/help_compiler.h"

namespace {

constexpr const char* kUsage =
    "Usage: kavel-hlp [-o OUTPUT] [--charset NAME] [--list] SOURCE...\n"
    "       kavel-hlp --help\n"
    "\n"
    "Compiles help sources (UTF-8 text) into the help file KAVEL's Ctrl-F1 shows.\n"
    "The pages of all SOURCE files are taken in the order given; the first page is the one\n"
    "the help opens on, and every page must be reachable from it.\n"
    "\n"
    "  -o OUTPUT       the file to write (default KAVEL.HLP); written only when the\n"
    "                  sources have no error, and replaced whole\n"
    "  --charset NAME  the screen code page the texts are converted to, as iconv names it\n"
    "                  (default CP437; CP866 for a screen set to KAVEL_SCREEN_CP=866)\n"
    "  --list          print each page's number, name and title\n"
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
  std::string output = "KAVEL.HLP";
  std::string charset = "CP437";
  bool list = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if ((a == "-o" || a == "--charset") && i + 1 < argc) {
      (a == "-o" ? output : charset) = argv[++i];
    } else if (a == "--list") {
      list = true;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "kavel-hlp: unknown option %s\n\n%s", a.c_str(), kUsage);
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "kavel-hlp: no help source given\n\n%s", kUsage);
    return 2;
  }

  std::vector<HelpSource> sources;
  for (const std::string& f : files) {
    HelpSource src{f, {}};
    if (!readWholeFile(f, src.text, 16u << 20)) {
      std::fprintf(stderr, "kavel-hlp: cannot read %s\n", f.c_str());
      return 2;
    }
    sources.push_back(std::move(src));
  }

  HelpCompileResult result = compileHelp(sources, charset);
  for (const std::string& e : result.errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (!result.ok()) {
    std::fprintf(stderr, "kavel-hlp: %zu error%s, %s not written\n", result.errors.size(),
                 result.errors.size() == 1 ? "" : "s", output.c_str());
    return 1;
  }
  if (list)
    for (size_t p = 0; p < result.pages.size(); ++p)
      std::printf("%3zu  %-16s %s\n", p + 1, result.pageNames[p].c_str(), result.pageTitles[p].c_str());
  if (int err = writeFileAtomic(output, helpFileBytes(result.pages)); err != 0) {
    std::fprintf(stderr, "kavel-hlp: cannot write %s (error code %d)\n", output.c_str(), err);
    return 2;
  }
  std::printf("kavel-hlp: %zu pages written to %s\n", result.pages.size(), output.c_str());
  return 0;
}
