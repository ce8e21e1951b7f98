#include "tools/hlp/help_compiler.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>

#include "platform/platform.h"
#include "tools/common/tool_cli.h"
#include "platform/text.h"

namespace kavel {

namespace {

struct Error {
  size_t source;
  size_t line;
  std::string text;
};

// A page reference waiting for every page to be known.
struct Reference {
  size_t source, line;
  size_t page;  // index into pages
  size_t item;  // index into its items
  std::string name;
};

// A body row read but not yet placed: the line after it may be its @to.
struct PendingRow {
  size_t source, line;
  std::string text;
};

struct PageInfo {
  size_t source, line;  // of its @page line
  int items = 0;        // items used so far
  int nextRow = 0;      // the row the next body line goes to
  bool tooMany = false; // "more than 20 items" said once
  bool hasPgUp = false, hasPgDn = false;
};

bool validUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t len = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3
                     : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

// The first character of s (a whole UTF-8 sequence) for messages.
std::string firstCharacter(std::string_view s) {
  size_t n = 1;
  while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  return std::string(s.substr(0, n));
}

bool validName(std::string_view name) {
  if (name.empty() || !((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

bool validTarget(std::string_view name) { return name == "0" || validName(name); }

// One run over all sources; the pages so far and what is still to be resolved.
struct Compiler {
  Compiler(const std::vector<HelpSource>& sources, std::string_view charset)
      : sources_(sources), charset_(charset) {}
  ~Compiler() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }

  HelpCompileResult run() {
    HelpCompileResult result;
    cd_ = iconv_open(charset_.c_str(), "UTF-8");
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      result.errors.push_back("kavel-hlp: the C library knows no character set \"" + charset_ + "\"");
      return result;
    }
    if (!singleByteCharset(charset_)) {
      result.errors.push_back("kavel-hlp: \"" + charset_ +
                              "\" is a multibyte or stateful encoding; the screen shows one byte "
                              "per character");
      return result;
    }
    for (size_t s = 0; s < sources_.size(); ++s) {
      std::vector<std::string> lines = splitLines(sources_[s].text);
      for (size_t i = 0; i < lines.size(); ++i) compileLine(s, i + 1, lines[i]);
      flushRow();
    }
    if (pages_.empty() && errors_.empty())
      error(sources_.size(), 0, "no pages: a help source starts each page with \"@page NAME Title\"");
    resolveReferences();
    checkReachable();
    std::stable_sort(errors_.begin(), errors_.end(), [](const Error& a, const Error& b) {
      return a.source != b.source ? a.source < b.source : a.line < b.line;
    });
    for (const Error& e : errors_) {
      std::string where = e.source < sources_.size() ? sources_[e.source].name : "kavel-hlp";
      if (e.line > 0) where += ":" + std::to_string(e.line);
      result.errors.push_back(where + ": " + e.text);
    }
    result.pages = pages_;
    result.pageNames = names_;
    result.pageTitles = titles_;
    return result;
  }

  // Lines as an editor numbers them: LF ends a line, a CR before it is dropped.
  static std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string line(text.substr(start, end - start));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      start = end + 1;
    }
    return lines;
  }

  void error(size_t source, size_t line, std::string text) {
    errors_.push_back({source, line, std::move(text)});
  }

  // UTF-8 to the screen code page; nullopt (and an error) when it cannot be done.
  std::optional<std::string> convert(size_t s, size_t ln, std::string_view utf8) {
    if (!validUtf8(utf8)) {
      error(s, ln, "not valid UTF-8");
      return std::nullopt;
    }
    std::string out(utf8.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* o = out.data();
    size_t outLeft = out.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
      if (iconv(cd_, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) {
        error(s, ln, "\"" + firstCharacter(std::string_view(in, inLeft)) + "\" has no place in " + charset_);
        return std::nullopt;
      }
    }
    iconv(cd_, nullptr, nullptr, &o, &outLeft);
    out.resize(out.size() - outLeft);
    return out;
  }

  void compileLine(size_t s, size_t ln, std::string line) {
    if (!line.empty() && line[0] == '#') return;  // comments may stand between a row and its @to
    for (char c : line) {
      const auto b = static_cast<unsigned char>(c);
      if (b == '\t') {
        flushRow();
        return error(s, ln, "a tab; lay the page out with blanks");
      }
      if (b < 0x20 || b == 0x7F) {
        flushRow();
        return error(s, ln, "a control character");
      }
    }
    line = trimRightChar(line);
    if (wordAt(line, 1) == "@to") return linkTargets(s, ln, line);
    flushRow();
    if (!line.empty() && line[0] == '@') return directive(s, ln, line);
    if (pages_.empty()) {
      if (!trimBlanks(line).empty()) error(s, ln, "text before the first @page");
      return;
    }
    if (skipping_) return;
    // A row waits for the next line: an @to there makes its brackets links.
    row_ = PendingRow{s, ln, std::move(line)};
  }

  // The row before has its links: one page name (or 0) per [label], in order.
  void linkTargets(size_t s, size_t ln, const std::string& line) {
    if (!row_) {
      if (!skipping_) error(s, ln, "@to must follow the row of its links");
      return;
    }
    std::vector<std::string> targets;
    for (size_t w = 2; w <= wordCount(line); ++w) {
      std::string name(wordAt(line, w));
      if (!validTarget(name)) {
        error(s, ln, "\"" + name + "\" is no page name (letters, digits, '-', '_'; 0 closes)");
        row_.reset();
        return;
      }
      targets.push_back(std::move(name));
    }
    PendingRow row = std::move(*row_);
    row_.reset();
    bodyRow(row, &targets, ln);
  }

  void flushRow() {
    if (!row_) return;
    PendingRow row = std::move(*row_);
    row_.reset();
    bodyRow(row, nullptr, 0);
  }

  void directive(size_t s, size_t ln, const std::string& line) {
    const std::string word = std::string(wordAt(line, 1));
    const std::string name = std::string(wordAt(line, 2));
    if (word == "@page") return newPage(s, ln, line, name);
    if (word == "@pgup" || word == "@pgdn") {
      if (pages_.empty()) return error(s, ln, word + " before the first @page");
      if (skipping_) return;
      if (wordCount(line) != 2 || !validName(name))
        return error(s, ln, word + " needs one page name");
      PageInfo& info = info_.back();
      bool& seen = word == "@pgup" ? info.hasPgUp : info.hasPgDn;
      if (seen) return error(s, ln, "a second " + word + " on this page");
      seen = true;
      HelpItem item;
      item.kind = word == "@pgup" ? kHelpItemPgUp : kHelpItemPgDn;
      addItem(s, ln, std::move(item), name);
      return;
    }
    error(s, ln, "unknown directive \"" + word + "\" (known: @page, @pgup, @pgdn, @to)");
  }

  void newPage(size_t s, size_t ln, const std::string& line, const std::string& name) {
    if (!validName(name)) {
      skipping_ = true;  // its lines would only pile errors onto the page before
      return error(s, ln, "@page needs a name of letters, digits, '-' and '_', starting with a letter");
    }
    if (pages_.size() == static_cast<size_t>(kHelpMaxPages)) {
      if (!pageLimitSaid_) error(s, ln, "more than 255 pages (links cannot reach beyond page 255)");
      pageLimitSaid_ = true;
      skipping_ = true;
      return;
    }
    skipping_ = false;
    const std::string key = lowerAscii(name);
    if (auto it = byName_.find(key); it != byName_.end()) {
      const PageInfo& first = info_[it->second];
      error(s, ln, "page \"" + name + "\" is already defined at " + sources_[first.source].name + ":" +
                       std::to_string(first.line));
    } else {
      byName_[key] = pages_.size();
    }
    HelpPage page;
    // The title is the rest of the line after the name.
    const size_t at = wordPosition(line, 2) - 1 + name.size();
    const std::string written = trimBlanks(std::string_view(line).substr(at));
    std::optional<std::string> title = convert(s, ln, written);
    if (title) {
      if (title->size() > kHelpTitleMax)
        error(s, ln, "title longer than 40 characters (" + std::to_string(title->size()) + ")");
      page.title = *title;
    }
    pages_.push_back(std::move(page));
    names_.push_back(name);
    titles_.push_back(written);
    info_.push_back({s, ln});
  }

  // One row of the page, every item at the column where it stands in the source. With targets
  // (its @to line) each [label] is a link whose "[" and "]" stand where the link's two blanks
  // show, so the source row looks as the screen will; without, brackets are plain text.
  void bodyRow(const PendingRow& r, const std::vector<std::string>* targets, size_t toLine) {
    const size_t s = r.source, ln = r.line;
    const int row = info_.back().nextRow++;
    std::optional<std::string> converted = convert(s, ln, r.text);
    if (!converted) return;
    const std::string& text = *converted;  // one byte per column from here on

    struct Link {
      size_t open, close;
    };
    std::vector<Link> links;
    if (targets) {
      for (size_t i = text.find('['); i != std::string::npos; i = text.find('[', i + 1)) {
        const size_t close = text.find(']', i + 1);
        const size_t nested = text.find('[', i + 1);
        if (close == std::string::npos || (nested != std::string::npos && nested < close))
          return error(s, ln, "a \"[\" without its \"]\" in a row of links");
        if (close == i + 1) return error(s, ln, "a link without a label");
        links.push_back({i, close});
        i = close;
      }
      if (links.size() != targets->size())
        return error(s, toLine, std::to_string(links.size()) + " link" + (links.size() == 1 ? "" : "s") +
                                    " in the row above, " + std::to_string(targets->size()) +
                                    " page name" + (targets->size() == 1 ? "" : "s") + " here");
    }

    size_t from = 0;
    // A run of text is one item; one longer than an item holds is split at its last blank
    // that leaves the first part short enough, so a row may use all 47 columns.
    auto textRun = [&](size_t end) {
      size_t at = text.find_first_not_of(' ', from);
      while (at != std::string::npos && at < end) {
        std::string rest = trimRightChar(text.substr(at, end - at));
        size_t take = rest.size();
        if (take > kHelpTextMax) {
          const size_t blank = rest.rfind(' ', kHelpTextMax);
          if (blank != std::string::npos && blank > 0) take = trimRightChar(rest.substr(0, blank)).size();
        }
        placeItem(s, ln, kHelpItemText, static_cast<int>(at), row, rest.substr(0, take), {});
        if (take >= rest.size()) break;
        at = text.find_first_not_of(' ', at + take);
      }
    };
    for (size_t k = 0; k < links.size(); ++k) {
      textRun(links[k].open);
      placeItem(s, ln, kHelpItemLink, static_cast<int>(links[k].open + 1), row,
                text.substr(links[k].open + 1, links[k].close - links[k].open - 1), (*targets)[k], toLine);
      from = links[k].close + 1;
    }
    textRun(text.size());
  }

  // refLine: where the item's target is named (its @to line), for a target that is no page.
  void placeItem(size_t s, size_t ln, HelpItemKind kind, int column, int row, const std::string& text,
                 const std::string& target, size_t refLine = 0) {
    const char* what = kind == kHelpItemLink ? "link" : "text";
    if (text.size() > kHelpTextMax) {
      error(s, ln, std::string(what) + " \"" + text.substr(0, 20) + "...\" longer than 44 characters (" +
                       std::to_string(text.size()) + ")");
      return;
    }
    HelpItem item{text, kind, 0, static_cast<uint8_t>(std::min(column, 255)),
                  static_cast<uint8_t>(std::min(row, 255))};
    if (column > 255 || row > 255 || !helpItemInsideWindow(item)) {
      if (row >= kHelpSourceRows)
        error(s, ln, "row " + std::to_string(row + 1) + " of the page: a page has " +
                         std::to_string(kHelpSourceRows) + " rows");
      else
        error(s, ln, std::string(what) + " \"" + text + "\" passes the right side of the window (" +
                         (kind == kHelpItemLink ? "a link's \"]\"" : "the last character") +
                         " must stand by column 47)");
      return;
    }
    addItem(s, ln, std::move(item), target, refLine);
  }

  void addItem(size_t s, size_t ln, HelpItem item, const std::string& target, size_t refLine = 0) {
    PageInfo& info = info_.back();
    if (info.items == kHelpItemsPerPage) {
      if (!info.tooMany) error(s, ln, "more than 20 items on page \"" + names_.back() + "\"");
      info.tooMany = true;
      return;
    }
    const size_t index = static_cast<size_t>(info.items++);
    pages_.back().items[index] = std::move(item);
    if (!target.empty() && target != "0")
      refs_.push_back({s, refLine != 0 ? refLine : ln, pages_.size() - 1, index, target});
  }

  void resolveReferences() {
    for (const Reference& r : refs_) {
      auto it = byName_.find(lowerAscii(r.name));
      if (it == byName_.end()) {
        error(r.source, r.line, "no page named \"" + r.name + "\"");
        continue;
      }
      pages_[r.page].items[r.item].target = static_cast<uint8_t>(it->second + 1);
    }
  }

  // Every page must be reachable from the first one, or no reader of the help ever sees it.
  void checkReachable() {
    if (pages_.empty()) return;
    std::vector<bool> seen(pages_.size(), false);
    std::vector<size_t> todo{0};
    seen[0] = true;
    while (!todo.empty()) {
      size_t p = todo.back();
      todo.pop_back();
      for (const HelpItem& it : pages_[p].items) {
        if (it.kind < kHelpItemLink || it.kind > kHelpItemPgDn || it.target == 0) continue;
        size_t t = it.target - 1u;
        if (t < pages_.size() && !seen[t]) {
          seen[t] = true;
          todo.push_back(t);
        }
      }
    }
    for (size_t p = 0; p < pages_.size(); ++p)
      if (!seen[p])
        error(info_[p].source, info_[p].line,
              "page \"" + names_[p] + "\" cannot be reached from the first page \"" + names_[0] + "\"");
  }

  const std::vector<HelpSource>& sources_;
  std::string charset_;
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
  std::vector<HelpPage> pages_;
  std::vector<std::string> names_;
  std::vector<std::string> titles_;
  std::vector<PageInfo> info_;
  std::map<std::string, size_t> byName_;
  std::vector<Reference> refs_;
  std::vector<Error> errors_;
  bool pageLimitSaid_ = false;
  bool skipping_ = false;  // lines of a page that was refused
  std::optional<PendingRow> row_;
};

}  // namespace

HelpCompileResult compileHelp(const std::vector<HelpSource>& sources, std::string_view charset) {
  return Compiler(sources, charset).run();
}

std::string helpFileBytes(const std::vector<HelpPage>& pages) {
  std::string bytes;
  bytes.reserve(pages.size() * kHelpPageBytes);
  for (const HelpPage& p : pages) bytes += encodeHelpPage(p);
  return bytes;
}

}  // namespace kavel
