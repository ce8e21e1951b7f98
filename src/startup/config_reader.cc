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

void applyKeyword(std::string_view keyword, std::string_view value) {
  const std::string_view k = keyword;
  if (k == "SYSOP") {
    if (config.sysopName.empty()) assignCut(config.sysopName, value, kNameMax);
  } else if (k == "SYSTEM") {
    assignCut(config.systemName, value, kNameMax);
  } else if (k == "NODE") {
    NetAddress a = parseAddress(value, false);
    if (config.mainAddress.net == 0 && config.mainAddress.node == 0) config.mainAddress = a;
    addOwnAddress(a);
  } else if (k == "POINTNET") {
    config.pointNetAddress.net = parseInt16(value);
  } else if (k == "SHOWKLUDGES") {
    config.showKludges = true;
  } else if (k == "NODELIST") {
    config.nodelistPath = configDirectory(withBackslash(value));
  } else if (k == "FIDOUSERS") {
    config.userListPath = configPath(value);
  } else if (k == "EGALINES") {
    config.screenLines = kScreenLinesEga;
  } else if (k == "NOEGALINES") {
    config.screenLines = kScreenLinesNoEga;
  } else if (k == "SETCHARSET") {
    if (translationsAvailable()) {
      config.setCharset = true;
      if (contains(upperCase(value), "NETMAIL")) config.setCharsetNetmailOnly = true;
    }
  } else if (k == "USEMSGID") {
    config.useMsgId = true;
  } else if (k == "READCHARSET") {
    if (translationsAvailable()) {
      config.readCharset = true;
      if (contains(upperCase(value), "FORCE")) config.readCharsetForce = true;
    }
  } else if (k == "TRANSLATE") {
    uint8_t index = findTranslation(upperCase(value));
    config.translation = index == kTranslationNotFound ? 0 : index;
  } else if (k == "AREA") {
    addAreaLine(value);
  } else if (k == "SCANAREAS") {
    config.scanAreas = true;
  } else if (k == "AREASBBS") {
    areasBbsPath = std::string(value);
  } else if (k == "BINKLEYCFG") {
    binkleyCfgPath = std::string(value);
  } else if (k == "NETFLAGS") {
    std::string letters(value);
    size_t force = upperCase(value).find("FORCE");
    // "FORCE" counts only from the third character on; alone it is just letters (its C).
    if (force != std::string::npos && force >= 2) {
      config.netFlagsForce = true;
      letters.resize(force);
    }
    config.netFlags = attributesFromLetters(letters);
  } else if (k == "MACRO") {
    size_t alt = upperCase(value).find("ALT");
    if (alt == std::string::npos) return;
    char key = alt + 3 < value.size() ? upperChar(value[alt + 3]) : 0;
    size_t first = value.find('"');
    size_t last = value.rfind('"');
    std::string_view text;
    if (first != std::string_view::npos && last > first) text = value.substr(first + 1, last - first - 1);
    addMacro(key, text);
  } else if (k == "COLORS") {
    ApplyColorsKeyword(value);
    size_t words = wordCount(value);
    if (words >= 1 && words <= static_cast<size_t>(kColorSlots)) {
      for (size_t n = 1; n <= words; ++n) gColorOverrides[n] = colorSlot(static_cast<int>(n));
    }
  } else if (k == "ASSIGN") {
    size_t blank = value.find(' ');
    if (config.driveFrom.size() >= kDriveMapMax || blank == std::string_view::npos) return;
    std::string to = trimBlanks(value.substr(blank + 1));
    if (to.empty() || value.empty()) return;
    config.driveFrom += value[0];
    config.driveTo += to[0];
  } else if (k == "LOGFILE") {
    config.logFile = configPath(value);
  } else if (k == "FUGENERIC") {
    config.fuGeneric = true;
  } else if (k == "STOREAREA") {
    if (AreaPos pos = addArea(value, kStoreAreaName, kAreaNetmail)) config.storeArea = pos;
  } else if (k == "LASTREAD") {
    if (lastreadFileName == kDefaultLastreadName) assignCut(lastreadFileName, value, kLastreadNameMax);
  } else if (k == "DONTSCAN") {
    // recognised and ignored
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
