/*
 * Turns the text of a crashmail.prefs into two new files, KAVEL.CFG and AREAS.BBS. runSetup checks
 * the arguments and the target directory, reads the input and passes it to readCrashmailPrefs,
 * whose CrashmailPrefs then feeds both kavelCfgText and areasBbsText. Those three work on strings
 * alone; the opening, reading and writing of files is left to runSetup and its helpers. Lines that
 * cannot be used become messages or notes and the run goes on, while a SetupResult with an error
 * ends it before anything is written. Echo areas go to AREAS.BBS, netmail and local areas to AREA
 * lines in KAVEL.CFG.
 */
#include "tools/setup/crashmail_setup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/config_location.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "tools/common/tool_cli.h"

namespace kavel {

namespace {

// Wider than KAVEL's own limit on purpose of reading: an AKA such as 2:40000/1 parses, and
// kavelCfgText then leaves it out with a note that names the reason, instead of a message that the
// address is malformed.
constexpr uint32_t kPrefsNumberMax = 65535;
// KAVEL keeps the parts of an address in 16 signed bits.
constexpr uint32_t kKavelNumberMax = 32767;
// 16 MB in bytes; readPrefsFile shifts it back by 20 to print the number.
constexpr size_t kPrefsFileMax = 16u << 20;
constexpr std::string_view kDefaultSysop = "Sysop";  // crashmail's name when SYSOP is missing

// A text from an input file as a message shows it: control bytes and DEL escaped, so nothing
// from the file reaches the terminal as a command.
std::string shown(std::string_view s) {
  std::string r;
  // The byte must be unsigned: a negative char would pass the test below 0x20 and give a negative
  // index into kHex. ESC (0x1B) comes out as \x1b; bytes from 0x80 up pass unchanged, so accented
  // letters stay as they are.
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789abcdef";
      r += "\\x";
      r += kHex[c >> 4];
      r += kHex[c & 15];
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

bool parseNumber(std::string_view s, uint32_t& v) { return parseUnsigned(s, kPrefsNumberMax, v); }

// Z:N/F[.P] in full.
bool parseFullAddress(std::string_view s, PrefsAddress& a) {
  size_t colon = s.find(':');
  size_t slash = s.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon) return false;
  // The search for the dot starts at the slash, so only a dot after it can begin a point. In
  // "2:5020/100.7" the colon is at 1, the slash at 6 and the dot at 10, which makes the node the
  // 10 - 6 - 1 = 3 characters "100".
  size_t dot = s.find('.', slash);
  std::string_view node = s.substr(slash + 1, dot == std::string_view::npos ? std::string_view::npos : dot - slash - 1);
  // Filled apart from the result, so that a is left untouched when a later part fails to parse.
  PrefsAddress r;
  if (!parseNumber(s.substr(0, colon), r.zone) || !parseNumber(s.substr(colon + 1, slash - colon - 1), r.net) ||
      !parseNumber(node, r.node))
    return false;
  if (dot != std::string_view::npos && !parseNumber(s.substr(dot + 1), r.point)) return false;
  a = r;
  return true;
}

// One node of an EXPORT line, after an optional ! @ or %: in full, or with its first parts
// taken from the node before it on the line ("N/F", "F", ".P", each with ".P" or not).
bool expandExportNode(std::string_view word, PrefsAddress& last) {
  if (!word.empty() && (word[0] == '!' || word[0] == '@' || word[0] == '%')) word.remove_prefix(1);
  PrefsAddress a = last;
  if (word.find(':') != std::string_view::npos) {
    if (!parseFullAddress(word, a)) return false;
  } else {
    size_t dot = word.find('.');
    std::string_view point = dot == std::string_view::npos ? std::string_view() : word.substr(dot + 1);
    std::string_view head = word.substr(0, dot);
    size_t slash = head.find('/');
    if (slash != std::string_view::npos) {
      if (!parseNumber(head.substr(0, slash), a.net) || !parseNumber(head.substr(slash + 1), a.node)) return false;
    } else if (!head.empty()) {
      if (!parseNumber(head, a.node)) return false;
    } else if (point.empty()) {
      return false;
    }
    // The point is not inherited: after 2:5020/200.5 the word "300" means 2:5020/300, not
    // 2:5020/300.5.
    a.point = 0;
    if (dot != std::string_view::npos && !parseNumber(point, a.point)) return false;
  }
  last = a;
  return true;
}

}  // namespace

std::string formatPrefsAddress(const PrefsAddress& a) {
  std::string r = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
  if (a.point != 0) r += "." + std::to_string(a.point);
  return r;
}

// Quotes and ';' count only at the start of a word: a;b is one word, and so is ab"c. An empty pair
// of quotes gives an empty word, which is why callers test words for being empty as well as for
// being there.
std::vector<std::string> prefsWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == ';') {
      break;
    } else if (c == '"') {
      std::string w;
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        // A backslash is dropped only before a quote or another backslash. Before any other
        // character it stays, so "C:\mail" keeps its own.
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
        w += line[i];
      }
      ++i;  // the closing quote (a missing one ends the word at the end of the line)
      words.push_back(std::move(w));
    } else {
      size_t j = line.find_first_of(" \t", i);
      if (j == std::string_view::npos) j = line.size();
      words.emplace_back(line.substr(i, j - i));
      i = j;
    }
  }
  return words;
}

// Compared in capitals. DEFAULT_A is a template, but DEFAULTS is an ordinary tag, since the
// underscore is needed.
bool isTemplateArea(std::string_view tag) {
  std::string t = upperCase(tag);
  return t == "DEFAULT" || t.starts_with("DEFAULT_");
}

CrashmailPrefs readCrashmailPrefs(std::string_view text, std::string_view fileName) {
  CrashmailPrefs prefs;
  // Points into prefs.areas, and push_back may move the elements. It stays valid because it is set
  // again right after each push_back; any new code that adds areas must do the same.
  PrefsArea* current = nullptr;  // the area EXPORT and UNCONFIRMED lines belong to
  size_t lineNumber = 0;
  for (const std::string& line : splitTextLines(text)) {
    ++lineNumber;
    // For lines that are dropped whole. A bad word on an EXPORT line gets its own message below,
    // because the rest of that line is still used.
    auto problem = [&](const std::string& what) {
      prefs.messages.push_back(shown(fileName) + ":" + std::to_string(lineNumber) + ": " + what +
                               "; line skipped");
    };
    std::vector<std::string> w = prefsWords(line);
    if (w.empty()) continue;
    const std::string keyword = upperCase(w[0]);
    if (keyword == "SYSOP") {
      if (w.size() < 2) problem("SYSOP needs a name");
      else prefs.sysop = w[1];
    } else if (keyword == "AKA") {
      PrefsAddress a;
      if (w.size() < 2 || !parseFullAddress(w[1], a)) {
        problem("AKA needs an address Z:N/F[.P]");
      } else {
        prefs.akas.push_back(a);
      }
    } else if (keyword == "NETMAIL" || keyword == "AREA" || keyword == "LOCALAREA") {
      PrefsArea area;
      area.kind = keyword == "NETMAIL" ? PrefsAreaKind::kNetmail
                  : keyword == "AREA"  ? PrefsAreaKind::kEcho
                                       : PrefsAreaKind::kLocal;
      area.line = lineNumber;
      if (w.size() < 3 || w[1].empty() || !parseFullAddress(w[2], area.aka)) {
        // Without this reset, the EXPORT and UNCONFIRMED lines that follow the broken definition
        // would be added to the area before it.
        current = nullptr;
        problem(keyword + " needs a tag and an address Z:N/F[.P]");
        continue;
      }
      area.tag = w[1];
      // Three words are a complete definition, an area without a message base. Four name a base
      // with no path after it, and an empty quoted fifth word counts as no path too.
      if (w.size() == 4 || (w.size() > 4 && w[4].empty())) {
        current = nullptr;
        problem(keyword + " " + shown(area.tag) + " names a message base but no path");
        continue;
      }
      if (w.size() > 4) {
        // Stored in capitals, because the functions that write the files compare it with "MSG" and
        // "JAM" exactly.
        area.base = upperCase(w[3]);
        area.path = w[4];
      }
      prefs.areas.push_back(std::move(area));
      current = &prefs.areas.back();
    } else if (keyword == "EXPORT") {
      if (!current) continue;  // crashmail takes EXPORT only after an area
      PrefsAddress last;       // abbreviations count from the nodes before them on this line
      for (size_t i = 1; i < w.size(); ++i) {
        if (expandExportNode(w[i], last)) {
          current->exports.push_back(last);
        } else {
          prefs.messages.push_back(shown(fileName) + ":" + std::to_string(lineNumber) + ": \"" +
                                   shown(w[i]) + "\" is not a node; left out");
        }
      }
    } else if (keyword == "UNCONFIRMED") {
      if (current) current->unconfirmed = true;
    }
  }
  return prefs;
}

// The heading is copied as it is and the first line follows directly, so it has to end with a
// newline. A JAM area at /mail/general with tag GENERAL and two nodes becomes "!/mail/general
// GENERAL 2:5020/100 2:5020/200".
std::string areasBbsText(const CrashmailPrefs& prefs, std::string_view heading) {
  std::string r(heading);
  r += "Default origin ! " + (prefs.sysop.empty() ? std::string(kDefaultSysop) : prefs.sysop) + "\n";
  for (const PrefsArea& a : prefs.areas) {
    // The same test stands in kavelCfgText, for the notes, and in runSetup, for the count it
    // prints. The three must change together, or the notes and the count no longer match the lines
    // written here.
    if (a.kind != PrefsAreaKind::kEcho || a.unconfirmed || isTemplateArea(a.tag)) continue;
    if (a.base.empty()) {
      r += "#" + a.tag;
    } else if (a.base == "MSG") {
      r += a.path;
    } else if (a.base == "JAM") {
      r += "!" + a.path;
    } else {
      // Other bases are written with their name in front of the path; kavelCfgText adds a note for
      // them.
      r += a.base + ":" + a.path;
    }
    r += " " + a.tag + " ";
    for (size_t i = 0; i < a.exports.size(); ++i) {
      if (i > 0) r += " ";
      r += formatPrefsAddress(a.exports[i]);
    }
    r += "\n";
  }
  return r;
}

namespace {

// ';' and '%' begin a comment in KAVEL.CFG: a value holding one cannot be written there.
bool fitsConfigLine(std::string_view s) { return s.find_first_of(";%") == std::string_view::npos; }

// Zone 0 is refused, while net, node and point may be 0.
bool fitsKavel(const PrefsAddress& a) {
  return a.zone > 0 && a.zone <= kKavelNumberMax && a.net <= kKavelNumberMax &&
         a.node <= kKavelNumberMax && a.point <= kKavelNumberMax;
}

}  // namespace

// Returns early with error set and kavelCfg still empty when something needed is lacking. Notes
// collected up to that point stay in the result, so the caller can show them beside the error.
SetupResult kavelCfgText(const CrashmailPrefs& prefs, const SetupOptions& options) {
  SetupResult r;
  std::string sysop = prefs.sysop;
  if (sysop.empty()) {
    sysop = kDefaultSysop;
    r.notes.push_back("no SYSOP line: the sysop is \"" + sysop + "\", as crashmail names it");
  }
  if (!fitsConfigLine(sysop) || !fitsConfigLine(options.system)) {
    r.error = "the sysop's or the system's name holds ';' or '%', which begin comments in KAVEL.CFG";
    return r;
  }
  if (!fitsConfigLine(options.areasBbsPath)) {
    r.error = "the path \"" + shown(options.areasBbsPath) + "\" holds ';' or '%', which begin comments in KAVEL.CFG";
    return r;
  }
  std::string nodes;
  // The first AKA that fits, not simply the first in the file: if the first is left out, the next
  // usable one becomes the main address. Its NODE line also comes first, since the lines are built
  // in the same loop.
  const PrefsAddress* main = nullptr;
  for (const PrefsAddress& a : prefs.akas) {
    if (!fitsKavel(a)) {
      r.notes.push_back("AKA " + formatPrefsAddress(a) + " left out: KAVEL takes zones from 1 and numbers up to 32767");
      continue;
    }
    if (!main) main = &a;
    nodes += "NODE " + formatPrefsAddress(a) + "\n";
  }
  if (!main) {
    r.error = "no AKA line with an address KAVEL can use: KAVEL needs the system's address";
    return r;
  }
  if (main->point != 0 && options.pointNet == 0) {
    r.error = "the main address " + formatPrefsAddress(*main) +
              " is a point: give --pointnet N, the private net of its boss";
    // Makes runSetup return 2, for wrong arguments, instead of 1.
    r.needsOption = true;
    return r;
  }

  std::string areas;
  size_t number = 0;
  bool netmail = false;
  for (const PrefsArea& a : prefs.areas) {
    const std::string where = shown(fileNameOf(options.source)) + ":" + std::to_string(a.line) + ": ";
    if (a.kind == PrefsAreaKind::kEcho) {
      // Echo areas get no AREA line, because KAVEL.CFG reaches them through AREASBBS. This branch
      // only adds notes, and an area with a note is still listed in AREAS.BBS.
      if (a.unconfirmed || isTemplateArea(a.tag)) continue;
      if (a.base == "MSG" && a.path.find_first_of(" \t") != std::string::npos)
        r.notes.push_back(where + "echo area " + shown(a.tag) + ": KAVEL reads AREAS.BBS paths only up to a blank");
      else if (!a.base.empty() && a.base != "MSG" && a.base != "JAM")
        r.notes.push_back(where + "echo area " + shown(a.tag) + " is a " + shown(a.base) +
                          " area: listed in AREAS.BBS as crashexport lists it; KAVEL reads *.MSG and JAM areas only");
      continue;
    }
    const char* kind = a.kind == PrefsAreaKind::kNetmail ? "netmail" : "local";
    if (a.base != "MSG" && a.base != "JAM") {
      r.notes.push_back(where + kind + " area " + shown(a.tag) +
                        (a.base.empty() ? std::string(" has no message base") : " is a " + shown(a.base) + " area") +
                        ": left out, KAVEL reads *.MSG and JAM areas only");
      continue;
    }
    // Commas separate the fields of an AREA line, so a tag holding one would shift those after it.
    // The path is the last field and may hold commas.
    if (!fitsConfigLine(a.tag) || !fitsConfigLine(a.path) || a.tag.find(',') != std::string::npos) {
      r.notes.push_back(where + kind + " area " + shown(a.tag) +
                        ": left out, its tag or path holds ';', '%' or (in the tag) ','");
      continue;
    }
    if (a.path.empty() || a.path[0] != '/')
      r.notes.push_back(where + kind + " area " + shown(a.tag) +
                        ": the relative path is taken from the directory KAVEL starts in");
    // Counted only after the checks above, so areas left out make no gaps in the numbers.
    ++number;
    // Set only for a netmail area that is really written. A NETMAIL line with another base, or
    // with a tag that does not fit, does not meet the demand for one below.
    netmail = netmail || a.kind == PrefsAreaKind::kNetmail;
    // A JAM netmail area with tag NETMAIL and path /mail/net, written first, becomes "AREA
    // 1,M,NETMAIL,,!/mail/net"; the field between tag and path is left empty.
    areas += "AREA " + std::to_string(number) + "," + (a.kind == PrefsAreaKind::kNetmail ? "M" : "L") + "," +
             a.tag + ",," + (a.base == "JAM" ? "!" : "") + a.path + "\n";
  }
  if (!netmail) {
    r.error = "no NETMAIL area with a *.MSG or JAM base: KAVEL needs one";
    return r;
  }

  std::string& c = r.kavelCfg;
  c = "; KAVEL.CFG made by kavel-setup from " + options.source + "\n";
  c += "SYSOP " + sysop + "\n";
  c += "SYSTEM " + options.system + "\n";
  c += nodes;
  if (options.pointNet != 0) c += "POINTNET " + std::to_string(options.pointNet) + "\n";
  c += areas;
  c += "; The echo areas, as crashexport writes them\n";
  c += "AREASBBS " + options.areasBbsPath + "\n";
  // What today's tossers and readers expect of a message, and a message shown in the set its
  // CHRS or CHARSET line names without a question at each one.
  c += "; MSGID and REPLY lines in what is written; each message shown in the set it names\n";
  c += "USEMSGID\n";
  c += "READCHARSET FORCE\n";
  return r;
}

// Shown by --help and after each usage error. The exit codes and defaults it describes are set in
// runSetup and hostName, so a change there needs one here.
std::string setupUsage() {
  return "Usage: kavel-setup [--system NAME] [--pointnet N] CRASHMAIL.PREFS [DIR]\n"
         "Reads crashmail's configuration and writes KAVEL.CFG and AREAS.BBS into DIR,\n"
         "created when missing; without DIR into $XDG_CONFIG_HOME/kavel (else\n"
         "~/.config/kavel), where kavel looks without -C. KAVEL.CFG gets the sysop,\n"
         "every AKA as a NODE line, the *.MSG and JAM netmail and local areas as AREA\n"
         "lines (a JAM base with '!' before its path), USEMSGID and READCHARSET FORCE;\n"
         "AREAS.BBS the echo areas, as crashexport writes them with\n"
         "`crashexport CRASHMAIL.PREFS AREAS.BBS AREASBBS`.\n"
         "An existing KAVEL.CFG or AREAS.BBS is never overwritten.\n"
         "  --system NAME  KAVEL's SYSTEM name (default the host name)\n"
         "  --pointnet N   the private net of the boss (when the main AKA is a point)\n"
         "  --help         this text\n"
         "  --version      the version\n"
         "Exit code: 0 written; 1 a file could not be read or written, exists already,\n"
         "or the configuration lacks what KAVEL needs; 2 wrong arguments (also a main\n"
         "AKA that is a point, without --pointnet).\n";
}

namespace {

// A whole input file; pipes and devices are refused, nothing waits on them.
bool readPrefsFile(const std::string& path, std::string& out, std::string& why) {
  int fd = openRegularFile(path, O_RDONLY);
  if (fd < 0) {
    why = fileErrorReason(path, errno);
    return false;
  }
  struct stat st;
  // Refuses a file that is too large before the buffer is allocated; exactly 16 MB still passes.
  // If fstat fails, the read goes on, bounded by the buffer.
  if (::fstat(fd, &st) == 0 && st.st_size > static_cast<off_t>(kPrefsFileMax)) {
    ::close(fd);
    why = "larger than " + std::to_string(kPrefsFileMax >> 20) + " MB, no crashmail.prefs";
    return false;
  }
  // Sized to the limit first and cut to the bytes received afterwards, so a file that grows after
  // the size check cannot exceed the limit.
  out.resize(kPrefsFileMax);
  ssize_t got = readFully(fd, out.data(), out.size());
  // Saved before close, which may change errno.
  int err = errno;
  ::close(fd);
  if (got < 0) {
    why = std::strerror(err);
    return false;
  }
  out.resize(static_cast<size_t>(got));
  return true;
}

// Creates path with the text, never over anything that is there (O_EXCL); a half-written file
// is removed. Empty or the reason.
std::string writeNewFile(const std::string& path, std::string_view text) {
  // The umask takes its bits from 0666. O_CREAT with O_EXCL also refuses a symbolic link at that
  // name, even one that leads nowhere.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::strerror(errno);
  size_t done = 0;
  int err = 0;
  // write may take only part of the text, so done moves on by what was accepted. An interrupted
  // call is repeated, and a result of 0 counts as an I/O error so that the loop cannot spin
  // forever.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Some write errors show up only at fsync or close, so both are checked. The file is closed in
  // either case, and the first error is the one reported.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(path.c_str());
    // Removing the file cannot hit somebody else's older one: O_EXCL made sure that this call
    // created it.
    return std::strerror(err);
  }
  return "";
}

std::string hostName() {
  // gethostname need not end a shortened name with a zero byte. The array starts zeroed and the
  // call is given one byte less than its size, so the last byte stays zero.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return "KAVEL system";
  return name;
}

}  // namespace

// All checks of arguments, existing files and configuration come before the first change on disk.
// Messages about skipped lines and notes go to err even when the run succeeds, so text in err
// alone does not mean failure; the return value does.
int runSetup(const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::string system, pointNetText;
  bool systemGiven = false;
  std::vector<std::string> plain;
  auto usageError = [&](const std::string& what) {
    err += "kavel-setup: " + what + "\n" + setupUsage();
    return 2;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like, and moves i past it: "--system --help" sets
    // the name to "--help".
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      out += setupUsage();
      return 0;
    } else if (a == "--version") {
      out += "kavel-setup 3.00\n";
      return 0;
    } else if (a == "--system") {
      if (!value(system)) return usageError("--system needs a name");
      systemGiven = true;
    } else if (a == "--pointnet") {
      if (!value(pointNetText)) return usageError("--pointnet needs a net number");
    } else if (a.size() > 1 && a[0] == '-') {
      return usageError("unknown option " + shown(a));
    } else {
      plain.push_back(a);
    }
  }
  if (plain.empty() || plain.size() > 2) return usageError("expected CRASHMAIL.PREFS and at most one DIR");
  SetupOptions options;
  if (!pointNetText.empty() &&
      (!parseUnsigned(pointNetText, kKavelNumberMax, options.pointNet) || options.pointNet == 0))
    return usageError("--pointnet " + shown(pointNetText) + " is not a net number from 1 to 32767");
  if (systemGiven && trimBlanks(system).empty()) return usageError("--system needs a name");
  options.system = systemGiven ? trimBlanks(system) : hostName();

  std::string dir = plain.size() == 2 ? plain[1] : userConfigDirectory();
  if (dir.empty()) return usageError("no DIR given and no home directory known");
  std::error_code ec;
  // AREAS.BBS is named in KAVEL.CFG by its full path, so the entry does not depend on the
  // directory KAVEL is started in. If the path cannot be made absolute, dir stays as given.
  std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
  if (!ec) dir = absolute.lexically_normal().string();
  dir = withTrailingSeparator(dir);
  const std::string cfgPath = dir + "KAVEL.CFG";
  const std::string bbsPath = dir + "AREAS.BBS";
  options.areasBbsPath = bbsPath;
  options.source = std::filesystem::absolute(plain[0], ec).lexically_normal().string();
  if (ec) options.source = plain[0];

  // Neither file may exist in any case of its name: KAVEL would find an old one first.
  for (const std::string& name : {std::string("KAVEL.CFG"), std::string("AREAS.BBS")}) {
    std::string existing = joinNoCase(dir, name);
    struct stat st;
    // lstat does not follow links, so a symbolic link that leads nowhere counts as existing as
    // well.
    if (::lstat(existing.c_str(), &st) == 0) {
      err += "kavel-setup: \"" + shown(existing) + "\" exists; it is not overwritten (nothing written)\n";
      return 1;
    }
  }

  std::string text, why;
  if (!readPrefsFile(plain[0], text, why)) {
    err += "kavel-setup: cannot read \"" + shown(plain[0]) + "\": " + why + "\n";
    return 1;
  }
  CrashmailPrefs prefs = readCrashmailPrefs(text, fileNameOf(plain[0]));
  for (const std::string& m : prefs.messages) err += "kavel-setup: " + m + "\n";
  SetupResult result = kavelCfgText(prefs, options);
  // Printed before the error is looked at: when no AKA is usable, the user first sees why each was
  // left out.
  for (const std::string& n : result.notes) err += "kavel-setup: " + n + "\n";
  if (!result.error.empty()) {
    err += "kavel-setup: " + result.error + "; nothing written\n";
    return result.needsOption ? 2 : 1;
  }

  std::filesystem::create_directories(dir, ec);
  // The directory itself is tested, since create_directories also returns false when there was
  // nothing to create.
  if (!directoryExists(dir)) {
    err += "kavel-setup: cannot create the directory \"" + shown(dir) + "\": " + ec.message() + "\n";
    return 1;
  }
  char date[64] = {};
  std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", std::localtime(&now));
  const std::string heading = "; Generated by kavel-setup 3.00 from " + options.source + "\n; " + date + "\n\n";
  // AREAS.BBS is written first because KAVEL.CFG refers to it. If the second file fails, the first
  // is removed again; left behind, it would make the next run stop at the check for existing
  // files.
  if (std::string e = writeNewFile(bbsPath, areasBbsText(prefs, heading)); !e.empty()) {
    err += "kavel-setup: cannot write \"" + shown(bbsPath) + "\": " + e + "\n";
    return 1;
  }
  if (std::string e = writeNewFile(cfgPath, result.kavelCfg); !e.empty()) {
    ::unlink(bbsPath.c_str());
    err += "kavel-setup: cannot write \"" + shown(cfgPath) + "\": " + e + "\n";
    return 1;
  }
  size_t echo = 0;
  for (const PrefsArea& a : prefs.areas)
    if (a.kind == PrefsAreaKind::kEcho && !a.unconfirmed && !isTemplateArea(a.tag)) ++echo;
  out += "Wrote " + shown(cfgPath) + " and " + shown(bbsPath) + " (" + std::to_string(echo) + " echo area" +
         (echo == 1 ? "" : "s") + ")\n";
  // The -C hint appears only when DIR was given; the default directory is where kavel looks by
  // itself.
  out += plain.size() == 2 ? "Start KAVEL with: kavel -C" + shown(cfgPath) + "\n" : "Start KAVEL with: kavel\n";
  return 0;
}

}  // namespace kavel
