// The keyword reference of the README and of the manual page names every keyword of KAVEL.CFG,
// with the argument the reader takes, and nothing else.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "startup/config_reader.h"
#include "support/test_support.h"

namespace kavel {
namespace {

using Reference = std::map<std::string, std::string>;  // keyword -> argument

std::string between(const std::string& text, const std::string& from, const std::string& to) {
  size_t a = text.find(from);
  if (a == std::string::npos) return "";
  size_t b = text.find(to, a + from.size());
  return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

std::string unquoted(std::string s, char mark) {
  if (s.size() >= 2 && s.front() == mark && s.back() == mark) s = s.substr(1, s.size() - 2);
  return s;
}

// The rows "| `KEYWORD` | `argument` | what it does | `example` |" of the README's section.
Reference readmeReference(const std::string& readme, std::vector<std::string>& faults) {
  Reference r;
  std::string section = between(readme, "\n## KAVEL.CFG keywords", "\n## ");
  size_t start = 0;
  while (start < section.size()) {
    size_t end = section.find('\n', start);
    if (end == std::string::npos) end = section.size();
    std::string line = section.substr(start, end - start);
    start = end + 1;
    if (line.rfind("| `", 0) != 0) continue;
    std::vector<std::string> cells;  // no cell of the table holds a '|'
    for (size_t i = 1, j; (j = line.find('|', i)) != std::string::npos; i = j + 1) {
      std::string cell = line.substr(i, j - i);
      size_t first = cell.find_first_not_of(' ');
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, cell.find_last_not_of(' ') - first + 1));
    }
    if (cells.size() != 4) {
      faults.push_back("README row with " + std::to_string(cells.size()) + " cells: " + line);
      continue;
    }
    std::string keyword = unquoted(cells[0], '`');
    std::string example = unquoted(cells[3], '`');
    if (example.rfind(keyword, 0) != 0) faults.push_back("README example of " + keyword + ": " + example);
    r[keyword] = unquoted(cells[1], '`');
  }
  return r;
}

// roff text as it prints: the font changes go, \- is '-', \(dq '"', \e '\'.
std::string roffPlain(std::string s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      r += s[i];
    } else if (s[i + 1] == 'f' && i + 2 < s.size()) {
      i += 2;
    } else if (s.compare(i, 4, "\\(dq") == 0) {
      r += '"';
      i += 3;
    } else {
      r += s[i + 1] == 'e' ? '\\' : s[i + 1];
      ++i;
    }
  }
  return r;
}

// The tag line after each ".TP" of the CONFIGURATION section: ".B KEYWORD" or
// ".BI "KEYWORD " "argument"".
Reference manReference(const std::string& page) {
  Reference r;
  std::string section = between(page, "\n.SH CONFIGURATION", "\n.SH ");
  size_t at = 0;
  while ((at = section.find("\n.TP\n", at)) != std::string::npos) {
    at += 5;
    std::string tag = section.substr(at, section.find('\n', at) - at);
    // The macro's arguments, each a word or a "quoted text", printed one after the other.
    std::string joined;
    size_t i = tag.find(' ');
    while (i < tag.size()) {
      if (tag[i] == ' ') {
        ++i;
      } else if (tag[i] == '"') {
        size_t close = tag.find('"', i + 1);
        joined += tag.substr(i + 1, close - i - 1);
        i = close == std::string::npos ? tag.size() : close + 1;
      } else {
        size_t blank = tag.find(' ', i);
        joined += tag.substr(i, blank - i);
        i = blank == std::string::npos ? tag.size() : blank;
      }
    }
    joined = roffPlain(joined);
    size_t blank = joined.find(' ');
    r[joined.substr(0, blank)] = blank == std::string::npos ? "" : joined.substr(blank + 1);
  }
  return r;
}

TEST(ConfigReference, ReadmeAndManualPageNameEveryKeywordWithItsArgument) {
  Reference table;
  for (const ConfigKeyword& k : configKeywords()) table[std::string(k.keyword)] = std::string(k.argument);
  ASSERT_FALSE(table.empty());
  const std::filesystem::path source(KAVEL_SOURCE_DIR);
  std::vector<std::string> faults;
  Reference readme = readmeReference(testing::readBytes(source / "README.md"), faults);
  Reference man = manReference(testing::readBytes(source / "doc" / "kavel.1"));
  EXPECT_EQ(faults, std::vector<std::string>{});
  EXPECT_EQ(readme, table) << "README.md, section \"KAVEL.CFG keywords\"";
  EXPECT_EQ(man, table) << "doc/kavel.1, section CONFIGURATION";
}

}  // namespace
}  // namespace kavel
