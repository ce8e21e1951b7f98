#include "startup/config_reader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

#include "core/config.h"
#include "core/header.h"
#include "platform/text.h"
#include "platform/platform.h"
#include "core/area_table.h"
#include "startup/area_sources.h"
#include "platform/console.h"
#include "startup/macros.h"
#include "translate/translate.h"
#include "ui/colors.h"

namespace kavel {

std::string configSystemName;

namespace {

// The colour slots that COLORS lines set (-1 = the default), kept to apply again over the
// defaults of the display that is finally used.
std::array<int, kColorSlots + 1> gColorOverrides = [] {
  std::array<int, kColorSlots + 1> a;
  a.fill(-1);
  return a;
}();

constexpr std::string_view kAreasBbsName = "AREAS.BBS";
constexpr std::string_view kBinkleyCfgName = "BINKLEY.CFG";
constexpr std::string_view kBinkleyVariable = "BINKLEY";


bool contains(std::string_view s, std::string_view what) {
  return s.find(what) != std::string_view::npos;
}

}  // namespace

bool endsInSeparator(std::string_view s) {
  return !s.empty() && (s.back() == '\\' || s.back() == '/');
}

std::string withBackslash(std::string_view s) {
  std::string r(s);
  if (!endsInSeparator(r)) r += '\\';
  return r;
}

void resetConfigReaderState() {
  configSystemName.clear();
  gColorOverrides.fill(-1);
}

void reapplyColors() {
  SetDefaultColors();
  for (int n = 1; n <= kColorSlots; ++n) {
    if (gColorOverrides[n] >= 0) setColorSlot(n, gColorOverrides[n]);
  }
}

std::string errorText(int code) {
  switch (code) {
    case kErrNoNodelist: return "No Nodelist file found";
    case kErrNoUserList: return "No Fidouserlist file found";
    case kErrNodelistIndex: return "Can't load Nodelist.idx into memory";
    case kErrNoMemory: return "Not enough memory";
    case kErrLogFile: return "Can't open logfile";
    case kErrNoBinkleyCfg: return "Can't find Binkley configuration file";
    case kErrNoAreasBbs: return "Can't find Areas file";
    case kErrNoSysop: return "Sysop name not specified";
    case kErrNoSystem: return "System name not specified";
    case kErrNoZone: return "Zone number not specified";
    case kErrNoPointnet: return "Point number specified, but no Pointnet";
    case kErrNoNetmail: return "Netmail area path not specified";
    case kErrUnknownTranslation: return "Unknown translation";
    default: return "Unknown error";
  }
}

// ---- Paths -------------------------------------------------------------------------------

std::string configPath(std::string_view path) {
  if (path.empty()) return "";
  std::string p = normalizePath(path);
  // Relative to the directory KAVEL was started in, also after a shell or an import moved it.
  if (p[0] != '/') {
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    if (!ec) p = withTrailingSeparator(cwd) + p;
  }
  return resolveNoCase(p);
}

std::string configDirectory(std::string_view path) {
  if (path.empty()) return "";
  return withTrailingSeparator(configPath(path));
}

std::string mapDrive(std::string_view path) {
  std::string r(path);
  if (r.size() < 2 || config.driveFrom.empty() || r[1] != ':') return r;
  char letter = upperChar(r[0]);
  if (letter < 'A' || letter > 'Z') return r;
  size_t k = config.driveFrom.find(letter);
  if (k != std::string::npos && k < config.driveTo.size()) r[0] = config.driveTo[k];
  return r;
}

std::string unmapDrive(std::string_view path) {
  std::string r(path);
  if (r.size() < 2 || config.driveTo.empty() || r[1] != ':') return r;
  char letter = upperChar(r[0]);
  if (letter < 'A' || letter > 'Z') return r;
  size_t k = config.driveTo.find(letter);
  if (k != std::string::npos && k < config.driveFrom.size()) r[0] = config.driveFrom[k];
  return r;
}

// ---- Command line ------------------------------------------------------------------------

namespace {

// A word of the command line as it may be shown: control bytes as \xNN, so a stray escape
// sequence typed or pasted into the line never reaches the terminal.
std::string shownWord(std::string_view word) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (char c : word) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  auto fail = [&line](std::string text) {
    if (line.error.empty()) line.error = std::move(text);
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& p = args[i];
    if (p == "--help" || p == "-h") {
      if (!line.version) line.help = true;
      continue;
    }
    if (p == "--version") {
      if (!line.help) line.version = true;
      continue;
    }
    if (p.size() < 2 || p[0] != '-') {
      fail("unexpected argument \"" + shownWord(p) + "\"");
      continue;
    }
    std::optional<std::string>* slot = nullptr;
    switch (upperChar(p[1])) {
      case 'C': slot = &line.configFile; break;
      case 'L': slot = &line.lastreadName; break;
      case 'N': slot = &line.sysopName; break;
      default: break;
    }
    if (slot == nullptr || p[1] == '-') {
      fail("unknown option \"" + shownWord(p) + "\"");
      continue;
    }
    std::string value = p.substr(2);
    if (value.empty() && i + 1 < args.size()) value = args[++i];
    if (value.empty()) {
      fail("option -" + std::string(1, p[1]) + " needs a value");
      continue;
    }
    *slot = std::move(value);
  }
  return line;
}

void readCommandLine(const std::vector<std::string>& args) {
  const CommandLine line = parseCommandLine(args);
  if (!line.error.empty()) return;
  // Kept as typed: upper-casing would break every Linux path.
  if (line.configFile) configFileName = *line.configFile;
  if (line.lastreadName) assignCut(lastreadFileName, *line.lastreadName, kLastreadNameMax);
  if (line.sysopName) {
    std::string name = upperCase(cutTo(*line.sysopName, kNameMax));
    std::replace(name.begin(), name.end(), '_', ' ');
    config.sysopName = capitalizeWords(name);
  }
}

// ---- Text files ----

bool readConfigText(const std::string& path, std::string& text) {
  return readWholeFile(path, text, kConfigFileMax);
}

void forEachTextLine(std::string_view text, const std::function<void(std::string_view)>& fn) {
  if (size_t eof = text.find('\x1A'); eof != std::string_view::npos) text = text.substr(0, eof);
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find_first_of("\r\n", i);
    if (j == std::string_view::npos) j = text.size();
    fn(text.substr(i, j - i));
    i = (j + 1 < text.size() && text[j] == '\r' && text[j + 1] == '\n') ? j + 2 : j + 1;
  }
}

// ---- KAVEL.CFG ---------------------------------------------------------------------------

bool splitConfigLine(std::string_view line, ConfigLine& out) {
  std::string s(line);
  std::replace(s.begin(), s.end(), '\t', ' ');
  if (size_t pct = s.find('%'); pct != std::string::npos) s.resize(pct);
  if (size_t semi = s.find(';'); semi != std::string::npos) s.resize(semi);
  s = trimBlanks(s);
  size_t blank = s.find(' ');
  if (blank != std::string::npos) {
    out.keyword = upperCase(std::string_view(s).substr(0, blank));
    out.value = trimBlanks(std::string_view(s).substr(blank + 1));
  } else {
    out.keyword = upperCase(s);
    out.value = s;
  }
  return !out.keyword.empty();
}

namespace {

void setSysop(std::string_view value) {
  if (config.sysopName.empty()) assignCut(config.sysopName, value, kNameMax);
}

void setNode(std::string_view value) {
  NetAddress a = parseAddress(value, false);
  if (config.mainAddress.net == 0 && config.mainAddress.node == 0) config.mainAddress = a;
  addOwnAddress(a);
}

void setCharset(std::string_view value) {
  if (!translationsAvailable()) return;
  config.setCharset = true;
  if (contains(upperCase(value), "NETMAIL")) config.setCharsetNetmailOnly = true;
}

void setReadCharset(std::string_view value) {
  if (!translationsAvailable()) return;
  config.readCharset = true;
  if (contains(upperCase(value), "FORCE")) config.readCharsetForce = true;
}

void setTranslate(std::string_view value) {
  uint8_t index = findTranslation(upperCase(value));
  config.translation = index == kTranslationNotFound ? 0 : index;
}

// UNENCODABLE ASK|UTF-8|REPLACE [TAG ...]: without tags for every area, with tags for those
// areas (a later line for a tag wins). An unknown choice leaves the line without effect.
void setUnencodable(std::string_view value) {
  const std::string choice = upperCase(wordAt(value, 1));
  uint8_t c;
  if (choice == "ASK") c = kUnencodableAsk;
  else if (choice == "UTF-8" || choice == "UTF8") c = kUnencodableUtf8;
  else if (choice == "REPLACE") c = kUnencodableReplace;
  else return;
  const size_t words = wordCount(value);
  if (words <= 1) {
    config.unencodable = c;
    return;
  }
  for (size_t n = 2; n <= words; ++n)
    config.unencodableAreas.emplace_back(upperCase(wordAt(value, n)), c);
}

void setNetFlags(std::string_view value) {
  std::string letters(value);
  size_t force = upperCase(value).find("FORCE");
  // "FORCE" counts only from the third character on; alone it is just letters (its C).
  if (force != std::string::npos && force >= 2) {
    config.netFlagsForce = true;
    letters.resize(force);
  }
  config.netFlags = attributesFromLetters(letters);
}

void setMacro(std::string_view value) {
  size_t alt = upperCase(value).find("ALT");
  if (alt == std::string::npos) return;
  char key = alt + 3 < value.size() ? upperChar(value[alt + 3]) : 0;
  size_t first = value.find('"');
  size_t last = value.rfind('"');
  std::string_view text;
  if (first != std::string_view::npos && last > first) text = value.substr(first + 1, last - first - 1);
  addMacro(key, text);
}

void setColors(std::string_view value) {
  ApplyColorsKeyword(value);
  size_t words = wordCount(value);
  if (words >= 1 && words <= static_cast<size_t>(kColorSlots)) {
    for (size_t n = 1; n <= words; ++n) gColorOverrides[n] = colorSlot(static_cast<int>(n));
  }
}

void setAssign(std::string_view value) {
  size_t blank = value.find(' ');
  if (config.driveFrom.size() >= kDriveMapMax || blank == std::string_view::npos) return;
  std::string to = trimBlanks(value.substr(blank + 1));
  if (to.empty() || value.empty()) return;
  config.driveFrom += value[0];
  config.driveTo += to[0];
}

void setStoreArea(std::string_view value) {
  if (AreaPos pos = addArea(value, kStoreAreaName, kAreaNetmail)) config.storeArea = pos;
}

void setLastread(std::string_view value) {
  if (lastreadFileName == kDefaultLastreadName) assignCut(lastreadFileName, value, kLastreadNameMax);
}

// Every keyword of KAVEL.CFG, with the argument as the configuration reference writes it.
constexpr ConfigKeyword kKeywords[] = {
    {"SYSOP", "name", setSysop},
    {"SYSTEM", "name", [](std::string_view v) { assignCut(config.systemName, v, kNameMax); }},
    {"NODE", "Z:N/F[.P]", setNode},
    {"POINTNET", "net", [](std::string_view v) { config.pointNetAddress.net = parseInt16(v); }},
    {"SHOWKLUDGES", "", [](std::string_view) { config.showKludges = true; }},
    {"NODELIST", "directory",
     [](std::string_view v) { config.nodelistPath = configDirectory(withBackslash(v)); }},
    {"FIDOUSERS", "file", [](std::string_view v) { config.userListPath = configPath(v); }},
    {"EGALINES", "", [](std::string_view) { config.screenLines = kScreenLinesEga; }},
    {"NOEGALINES", "", [](std::string_view) { config.screenLines = kScreenLinesNoEga; }},
    {"SETCHARSET", "[NETMAIL]", setCharset},
    {"USEMSGID", "", [](std::string_view) { config.useMsgId = true; }},
    {"READCHARSET", "[FORCE]", setReadCharset},
    {"TRANSLATE", "name", setTranslate},
    {"UNENCODABLE", "choice [tag ...]", setUnencodable},
    {"AREA", "number,kind,name,tag,directory", addAreaLine},
    {"SCANAREAS", "", [](std::string_view) { config.scanAreas = true; }},
    {"AREASBBS", "file", [](std::string_view v) { areasBbsPath = std::string(v); }},
    {"BINKLEYCFG", "file", [](std::string_view v) { binkleyCfgPath = std::string(v); }},
    {"NETFLAGS", "letters [FORCE]", setNetFlags},
    {"MACRO", "AltKEY \"text\"", setMacro},
    {"COLORS", "colour colour ...", setColors},
    {"ASSIGN", "drive drive", setAssign},
    {"LOGFILE", "file", [](std::string_view v) { config.logFile = configPath(v); }},
    {"FUGENERIC", "", [](std::string_view) { config.fuGeneric = true; }},
    {"STOREAREA", "directory", setStoreArea},
    {"LASTREAD", "name", setLastread},
    {"DONTSCAN", "", [](std::string_view) {}},  // recognised and ignored
};

}  // namespace

std::span<const ConfigKeyword> configKeywords() { return kKeywords; }

void applyKeyword(std::string_view keyword, std::string_view value) {
  for (const ConfigKeyword& k : kKeywords) {
    if (k.keyword == keyword) {
      k.apply(value);
      return;
    }
  }
}

uint8_t readConfiguration() {
  std::string text;
  if (!readConfigText(configPath(configFileName), text)) {
    consoleLine("Can't find \"" + configFileName + "\", trying without.");
    areasBbsPath = std::string(kAreasBbsName);
    binkleyCfgPath = std::string(kBinkleyCfgName);
    const char* env = std::getenv(std::string(kBinkleyVariable).c_str());
    std::string dir = env ? trimBlanks(env) : std::string();
    if (!fileExists(joinNoCase("", kBinkleyCfgName)) && !dir.empty()) {
      consoleLine("Found environemt variable BINKLEY");
      // The variable holds a directory of this machine: joined the Linux way, so the line on
      // the console is the path that is opened.
      if (!endsInSeparator(dir)) dir += kPathSeparator;
      binkleyCfgPath = dir + std::string(kBinkleyCfgName);
    }
  } else {
    consoleLine("Reading \"" + configFileName + "\"");
    forEachTextLine(text, [](std::string_view line) {
      ConfigLine cl;
      if (splitConfigLine(line, cl)) applyKeyword(cl.keyword, cl.value);
    });
  }
  if (!binkleyCfgPath.empty() && !readBinkleyCfg(binkleyCfgPath)) return kErrNoBinkleyCfg;
  if (!areasBbsPath.empty() && !readAreasBbs(areasBbsPath)) return kErrNoAreasBbs;
  sortAreas();
  return 0;
}

uint8_t checkConfiguration() {
  if (config.sysopName.empty()) return 1;
  if (config.systemName.empty()) return 2;
  if (config.mainAddress.zone == 0) return 3;
  if (config.mainAddress.point > 0 && config.pointNetAddress.net == 0) return 4;
  config.netmailArea = findNetmailArea();
  if (!config.netmailArea) return 7;
  if (config.translation > translateState.lastTranslation) {
    if (translateState.lastTranslation > 0) return 8;
    config.translation = 0;
  }
  if (config.mainAddress.point > 0) {
    config.pointNetAddress.node = config.mainAddress.point;
  } else if (config.pointNetAddress.net > 0) {
    addOwnAddress(config.pointNetAddress);
  }
  return 0;
}

}  // namespace kavel
