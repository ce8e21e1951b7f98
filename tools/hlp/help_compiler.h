// The help compiler: a readable UTF-8 help source into the pages of KAVEL.HLP.
//
// Source syntax (one or more files, their pages in the order given; the first page is the one
// the viewer opens):
//   # text         a comment (a '#' in the first column)
//   @page NAME Title of the page
//                  starts a page; NAME (letters, digits, '-', '_', starting with a letter)
//                  is what links use; the title is shown centred above the page
//   @pgup NAME     PgUp on this page leads to page NAME
//   @pgdn NAME     PgDn on this page leads to page NAME
//   any other line one row of the page, from the first row down; each run of text is a
//                  text item at the column where it stands; a blank line is an empty row
//   @to NAME...    after a row: its [label]s are links, to these pages in order (0 closes
//                  the help); "[" and "]" stand where the link's blanks show, so the source
//                  row looks as the screen will. Without @to, brackets are plain text.
// Every limit of the file is checked and each error names its file and line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/help_file.h"

namespace kavel {

struct HelpSource {
  std::string name;  // for messages
  std::string text;  // UTF-8
};

struct HelpCompileResult {
  std::vector<HelpPage> pages;
  std::vector<std::string> pageNames;  // by page, from page 1
  std::vector<std::string> pageTitles; // as written in the source (UTF-8)
  std::vector<std::string> errors;     // "file:line: message", in source order
  bool ok() const { return errors.empty() && !pages.empty(); }
};

// Rows a page offers to items; columns run from 1 to 47 (a link's "]" included).
constexpr int kHelpSourceRows = kHelpInsideBottom - kHelpOriginRow + 1;

// Compiles the sources; charset is the screen code page the texts are converted to (an iconv
// name: CP437 unless the screen shows another).
HelpCompileResult compileHelp(const std::vector<HelpSource>& sources,
                              std::string_view charset = "CP437");

// The bytes of KAVEL.HLP for compiled pages.
std::string helpFileBytes(const std::vector<HelpPage>& pages);

}  // namespace kavel
