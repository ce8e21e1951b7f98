#include "startup/area_sources.h"

#include "core/config.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "startup/config_reader.h"

namespace kavel {

namespace {

// Area records are refused while this much memory or less is free.
constexpr uint32_t kAreaHeapReserve = 30000;
constexpr size_t kKindFieldMax = 7;

bool roomForArea() {
  return areaTable.areas.size() < kMaxAreas && freeMemoryBytes() > kAreaHeapReserve;
}


// The counter after n; saturates, since numbers stay 16-bit.
uint16_t nextNumber() {
  if (areaTable.counter < 65535) ++areaTable.counter;
  return areaTable.counter;
}

// The area's path and format: "!path" names a JAM base and "$path" a Squish base, each by its
// path without extension (kept without a trailing separator); anything else is a directory of
// *.MSG files. Gives false when no path is left.
bool setAreaPath(AreaRecord& r, std::string_view path, bool mapDrives) {
  std::string p = trimBlanks(path);
  if (!p.empty() && (p[0] == '!' || p[0] == '$')) {
    r.format = p[0] == '!' ? BaseFormat::jam : BaseFormat::squish;
    p = trimBlanks(std::string_view(p).substr(1));
    if (p.empty() || endsInSeparator(p)) return false;
    r.path = configPath(mapDrives ? mapDrive(p) : p);
    // A drive alone ("!N:") maps to a directory, which names no base.
    if (r.path.empty() || endsInSeparator(r.path)) return false;
  } else {
    r.path = configDirectory(mapDrives ? mapDrive(withBackslash(p)) : withBackslash(p));
  }
  return !r.path.empty();
}

}  // namespace

AreaPos addArea(std::string_view directory, std::string_view name, AreaKind kind) {
  if (!roomForArea()) return kNoArea;
  // An empty directory names no area (the backslash rule would otherwise make it the root).
  if (trimBlanks(directory).empty()) return kNoArea;
  AreaRecord r;
  assignCut(r.name, name, kAreaNameMax);
  r.kind = kind;
  if (!setAreaPath(r, directory, true)) return kNoArea;
  if (r.name.empty() && kind == kAreaNetmail) r.name = kNetmailDefaultName;
  if (kind == kAreaEcho) r.echoTag = std::string(name);
  r.number = nextNumber();
  areaTable.areas.push_back(std::move(r));
  return lastAreaPos();
}

void addAreaLine(std::string_view value) {
  std::string_view fields[4];
  std::string_view rest = value;
  bool complete = true;
  for (std::string_view& f : fields) {
    size_t comma = rest.find(',');
    if (comma == std::string_view::npos) {
      f = rest;
      rest = {};
      complete = false;
      break;
    }
    f = rest.substr(0, comma);
    rest = rest.substr(comma + 1);
  }
  // Blanks around a tag or a path can never be meant: a tag with a blank is unknown to the
  // tosser, a directory with one does not open.
  std::string path = complete ? trimBlanks(rest) : std::string();
  if (path.empty()) return;
  if (!roomForArea()) return;

  AreaRecord r;
  r.number = static_cast<uint16_t>(parseInt16(fields[0]));
  std::string kindField = cutTo(fields[1], kKindFieldMax);
  if (kindField.find('M') != std::string::npos) {
    r.kind = kAreaNetmail;
  } else if (kindField.find('E') != std::string::npos) {
    r.kind = kAreaEcho;
  } else {
    r.kind = kAreaLocal;
  }
  r.dontScan = kindField.find('-') != std::string::npos;
  assignCut(r.name, fields[2], kAreaNameMax);
  r.echoTag = trimBlanks(fields[3]);
  if (!setAreaPath(r, path, false)) return;
  if (r.number > areaTable.counter) areaTable.counter = r.number;
  areaTable.areas.push_back(std::move(r));
}

// ---- BINKLEY.CFG -------------------------------------------------------------------------

bool readBinkleyCfg(const std::string& fileName) {
  consoleLine("Reading \"" + fileName + "\"");
  std::string text;
  if (!readConfigText(configPath(fileName), text)) return false;

  int16_t zone = 0, privateNet = 0;
  bool zoneGiven = false, privateNetGiven = false;
  NetAddress boss, point, address;

  forEachTextLine(text, [&](std::string_view line) {
    ConfigLine cl;
    if (!splitConfigLine(line, cl)) return;
    const std::string& k = cl.keyword;
    const std::string& v = cl.value;
    if (k == "SYSOP") {
      if (config.sysopName.empty()) assignCut(config.sysopName, v, kNameMax);
    } else if (k == "SYSTEM") {
      if (config.systemName.empty()) assignCut(config.systemName, v, kNameMax);
    } else if (k == "NODELIST") {
      if (config.nodelistPath.empty()) config.nodelistPath = configDirectory(mapDrive(withBackslash(v)));
    } else if (k == "NETMAIL") {
      if (!findNetmailArea()) addArea(v, "", kAreaNetmail);
    } else if (k == "ZONE") {
      zone = parseInt16(v);
      zoneGiven = true;
    } else if (k == "PRIVATENET") {
      privateNet = parseInt16(v);
      privateNetGiven = true;
    } else if (k == "BOSS") {
      boss = parseAddress(v, false);
    } else if (k == "POINT") {
      point = parseAddress(v, false);
    } else if (k == "ADDRESS") {
      NetAddress a = parseAddress(v, false);
      if (address.net == 0 && address.node == 0) address = a;
      addOwnAddress(a);
    } else if (k == "AKA") {
      addOwnAddress(parseAddress(v, false));
    } else if (k == "APPLICATION") {
      size_t blank = v.find(' ');
      if (blank == std::string::npos) return;
      if (upperCase(std::string_view(v).substr(0, blank)) != "KAVEL") return;
      std::string embedded = trimBlanks(std::string_view(v).substr(blank + 1));
      size_t b2 = embedded.find(' ');
      std::string keyword = upperCase(std::string_view(embedded).substr(0, b2));
      std::string value =
          b2 == std::string::npos ? std::string() : trimBlanks(std::string_view(embedded).substr(b2 + 1));
      if (!keyword.empty()) applyKeyword(keyword, value);
    }
  });

  NetAddress& main = config.mainAddress;
  if (main.zone == 0 && main.net == 0 && main.node == 0) {
    if (address.net != 0 && address.node != 0) {
      main = address;
      if (main.zone == 0 && zoneGiven) main.zone = zone;
      if (privateNetGiven && config.pointNetAddress.net == 0) config.pointNetAddress.net = privateNet;
    } else {
      main = boss;
      main.zone = zone;
      addOwnAddress(main);
      if (point.net == boss.net && point.node == boss.node) {
        config.pointNetAddress.net = privateNet;
      } else {
        config.pointNetAddress.net = point.net;
        main.point = point.node;
      }
    }
  }
  return true;
}

// ---- AREAS.BBS ---------------------------------------------------------------------------

bool readAreasBbs(const std::string& fileName) {
  consoleLine("Reading \"" + fileName + "\"");
  std::string text;
  if (!readConfigText(configPath(fileName), text)) return false;

  forEachTextLine(text, [](std::string_view raw) {
    std::string line(raw);
    std::replace(line.begin(), line.end(), '\t', ' ');
    if (!line.empty() && line[0] == ';') return;
    if (size_t semi = line.find(';'); semi != std::string::npos) line.resize(semi);
    line = trimBlanks(line);
    if (line.size() < 2) return;

    if (config.systemName.empty() || config.sysopName.empty()) {
      // The heading line: system name ! sysop name. Without a "!" it is all system name.
      size_t bang = line.find('!');
      if (config.systemName.empty()) assignCut(config.systemName, line.substr(0, bang), kNameMax);
      if (config.sysopName.empty() && bang != std::string::npos) {
        assignCut(config.sysopName, trimBlanks(std::string_view(line).substr(bang + 1)), kNameMax);
      }
      return;
    }
    // An area line starts with a directory: "\ECHO", "C:\ECHO" or, written here, "/var/...";
    // or with a base of another format: "!/var/spool/ftn/msg/FIDOTEST" (JAM), "$..." (Squish).
    if (!(line[0] == '\\' || line[0] == '/' || line[1] == ':' || line[0] == '!' ||
          line[0] == '$')) {
      return;
    }
    addArea(wordAt(line, 1), wordAt(line, 2), kAreaEcho);
  });
  return true;
}

// ---- Sorting and look-ups ----------------------------------------------------------------

}  // namespace kavel
