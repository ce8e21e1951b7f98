#include "tools/nodelist/nodelist_compiler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include "address/nodelist_files.h"
#include "address/user_list.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace kavel {

namespace {

constexpr size_t kMinFields = 7;  // keyword, number, name, location, sysop, phone, baud
constexpr size_t kNameKept = kDataNameSize - 1;
constexpr size_t kLocationKept = kDataLocationSize - 1;
constexpr size_t kPhoneKept = kDataPhoneSize - 1;
constexpr size_t kShownInMessage = 40;  // how much of a bad field a message quotes

enum class Keyword { kNode, kZone, kRegion, kHost, kHub, kPvt, kHold, kDown, kPoint, kBoss, kBad };

Keyword keywordOf(std::string_view k) {
  struct Name {
    std::string_view text;
    Keyword kw;
  };
  static constexpr Name names[] = {{"", Keyword::kNode},         {"zone", Keyword::kZone},
                                   {"region", Keyword::kRegion}, {"host", Keyword::kHost},
                                   {"hub", Keyword::kHub},       {"pvt", Keyword::kPvt},
                                   {"hold", Keyword::kHold},     {"down", Keyword::kDown},
                                   {"point", Keyword::kPoint},   {"boss", Keyword::kBoss}};
  for (const Name& n : names)
    if (equalsNoCase(k, n.text)) return n.kw;
  return Keyword::kBad;
}

// A nodelist number: 1 to 32767, digits only.
std::optional<int16_t> entryNumber(std::string_view s) {
  uint32_t v = 0;
  if (!parseUnsigned(s, 32767, v) || v == 0) return std::nullopt;
  return static_cast<int16_t>(v);
}

std::string quoted(std::string_view s) {
  std::string q(s.substr(0, kShownInMessage));
  if (s.size() > kShownInMessage) q += "...";
  return "\"" + q + "\"";
}

// Calls fn(lineNumber, line) for each line: LF or CR LF ends a line, a ^Z ends the text.
template <typename Fn>
void forEachLine(std::string_view text, Fn fn) {
  size_t eof = text.find('\x1A');
  if (eof != std::string_view::npos) text = text.substr(0, eof);
  size_t number = 0, pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::string_view line = text.substr(pos, end - pos);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    fn(++number, line);
    pos = end + 1;
  }
}

// The fields of a data line, split at commas (views into the line; the vector is reused).
void splitFields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ',') {
      fields.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  fields.push_back(line.substr(start));
}

// An index entry; its data record is written at once, in the same order (no texts are held
// per entry: a world nodelist has tens of thousands).
struct Entry {
  NodelistIndexEntry index;
  int16_t zone = 0;  // the zone the entry lies in (0 before any Zone line)
};

// A user list record before the width of the address column is known.
struct UserRecord {
  uint32_t nameOffset;  // into the name buffer
  uint8_t nameLength;   // the search-key form, at most 40
  NetAddress address;
};

struct PointEntry {
  int16_t point = 0;
  NodelistDataRecord data;  // name, location, phone, baud, flags as listed
  std::string sysop;
};

uint8_t baudOf(std::string_view field) {
  uint32_t baud = 0;
  if (!parseUnsigned(field, 1u << 30, baud)) return 0;
  return static_cast<uint8_t>(std::min<uint32_t>(baud / 300, 255));
}

uint16_t cmFlag(const std::vector<std::string_view>& f) {
  for (size_t i = kMinFields; i < f.size(); ++i)
    if (f[i].size() == 2 && f[i][0] == 'C' && f[i][1] == 'M') return kDataFlagCm;
  return 0;
}

// The data record of an entry line, appended to out.
void appendEntryRecord(std::string& out, const std::vector<std::string_view>& f, int16_t net,
                       int16_t node, int16_t hub, uint16_t kindFlags) {
  appendRawDataRecord(out, net, node, f[2], f[3], f[5], hub, baudOf(f[6]), kindFlags | cmFlag(f));
}

// The record of a data line as a struct (the few points of the boss are kept so until they are
// filed).
NodelistDataRecord recordOf(const std::vector<std::string_view>& f, int16_t net, int16_t node) {
  std::string bytes;
  appendEntryRecord(bytes, f, net, node, 0, 0);
  NodelistDataRecord r;
  parseDataRecord(bytes, r);
  return r;
}

std::string userListText(const std::string& names, const std::vector<UserRecord>& users);

struct Compiler {
  Compiler(const NodelistCompileOptions& o, NodelistCompileResult& r) : options(o), result(r) {}
  const NodelistCompileOptions& options;
  NodelistCompileResult& result;
  std::vector<Entry> entries;
  std::string names;  // the user records' names, one after the other
  std::vector<UserRecord> users;
  std::vector<PointEntry> points;
  std::vector<std::string_view> fields;
  size_t otherPoints = 0;

  std::string key;  // reused: no new string per entry

  // The sysop field as the user list keeps it: what userSearchKey gives for the name with
  // blanks for its underscores ("Last, First", proper case), cut to the name field.
  void addUser(std::string_view field, const NetAddress& a) {
    auto blank = [](char c) { return c == ' ' || c == '_'; };
    size_t b = 0, e = field.size();
    while (b < e && blank(field[b])) ++b;
    while (e > b && blank(field[e - 1])) --e;
    if (b == e) return;
    std::string_view n = field.substr(b, e - b);
    size_t last = n.find_last_of(" _");
    key.clear();
    if (last == std::string_view::npos) {
      key.append(n.substr(0, kUserNameField));
    } else {
      key.append(n.substr(last + 1, kUserNameField));
      key += ", ";
      key.append(n.substr(0, std::min(last, kUserNameField)));
    }
    if (key.size() > kUserNameField) key.resize(kUserNameField);
    bool wordStart = true;
    for (char& c : key) {
      if (c == '_') c = ' ';
      if (c == ' ') {
        wordStart = true;
      } else {
        c = wordStart ? upperChar(c) : lowerChar(c);
        wordStart = false;
      }
    }
    users.push_back({static_cast<uint32_t>(names.size()), static_cast<uint8_t>(key.size()), a});
    names += key;
  }

  bool wantPoints() const { return options.pointNet > 0; }
  bool isBoss(const NetAddress& a) const {
    return a.zone == options.boss.zone && a.net == options.boss.net && a.node == options.boss.node;
  }

  void complain(std::string_view file, size_t line, const std::string& what) {
    result.messages.push_back(std::string(file) + ":" + std::to_string(line) + ": " + what +
                              "; line skipped");
  }

  // The common checks of a data line; false (with a message) when it is malformed.
  bool dataLine(std::string_view file, size_t n, std::string_view line, Keyword& kw,
                int16_t& number) {
    splitFields(line, fields);
    kw = keywordOf(fields[0]);
    if (kw == Keyword::kBad) {
      complain(file, n, "unknown keyword " + quoted(fields[0]));
      return false;
    }
    if (kw == Keyword::kBoss) return true;
    if (fields.size() < kMinFields) {
      complain(file, n, std::to_string(fields.size()) +
                            " fields where at least 7 are needed "
                            "(keyword,number,name,location,sysop,phone,baud)");
      return false;
    }
    std::optional<int16_t> v = entryNumber(fields[1]);
    if (!v) {
      complain(file, n, quoted(fields[1]) + " is not a number from 1 to 32767");
      return false;
    }
    number = *v;
    return true;
  }

  void addPoint(int16_t point) {
    PointEntry p;
    p.point = point;
    p.data = recordOf(fields, options.pointNet, point);
    p.sysop = std::string(fields[4]);
    points.push_back(std::move(p));
  }

  void nodelist(std::string_view text, std::string_view file) {
    int16_t zone = 0, net = 0, hub = 0;
    bool haveNet = false;
    NetAddress lastNode;  // the node a Point line belongs to
    bool haveNode = false;
    forEachLine(text, [&](size_t n, std::string_view line) {
      if (line.empty() || line[0] == ';') return;
      Keyword kw;
      int16_t number = 0;
      if (!dataLine(file, n, line, kw, number)) return;
      if (kw == Keyword::kBoss) {
        complain(file, n, "a Boss line belongs in the pointlist (--points)");
        return;
      }
      if (kw == Keyword::kPoint) {
        if (!haveNode) {
          complain(file, n, "Point entry before any node entry");
        } else if (wantPoints() && isBoss(lastNode)) {
          addPoint(number);
        } else {
          ++otherPoints;
        }
        return;
      }
      Entry e;
      uint16_t kind = 0;
      switch (kw) {
        case Keyword::kZone:
          zone = number;
          net = number;
          hub = 0;
          haveNet = true;
          e.index = {kIndexZoneEntry, number};
          kind = kDataFlagZone;
          break;
        case Keyword::kRegion:
          net = number;
          hub = 0;
          haveNet = true;
          e.index = {kIndexRegionEntry, number};
          kind = kDataFlagRegion;
          break;
        case Keyword::kHost:
          net = number;
          hub = 0;
          haveNet = true;
          e.index = {kIndexHostEntry, number};
          kind = kDataFlagHost;
          break;
        default:
          if (!haveNet) {
            complain(file, n, "node entry before any Zone, Region or Host line");
            return;
          }
          if (kw == Keyword::kHub) {
            hub = number;
            kind = kDataFlagHub;
          }
          e.index = {number, net};
          break;
      }
      const int16_t node = e.index.node > 0 ? e.index.node : 0;
      e.zone = zone;
      appendEntryRecord(result.data, fields, net, node, kw == Keyword::kHub ? 0 : hub, kind);
      lastNode = NetAddress{zone, net, node, 0};
      haveNode = true;
      addUser(fields[4], lastNode);
      entries.push_back(e);
    });
  }

  void pointlist(std::string_view text, std::string_view file) {
    // Two layouts: "Boss,Z:N/F" followed by the boss's points, or a nodelist-like list in which
    // "Point" lines follow the entry of their node.
    NetAddress boss;
    bool bossLines = false, haveBoss = false;
    int16_t zone = options.boss.zone, net = 0;
    forEachLine(text, [&](size_t n, std::string_view line) {
      if (line.empty() || line[0] == ';') return;
      Keyword kw;
      int16_t number = 0;
      if (!dataLine(file, n, line, kw, number)) return;
      switch (kw) {
        case Keyword::kBoss: {
          std::string_view value = fields.size() > 1 ? fields[1] : std::string_view();
          NetAddress b = parseAddress(value, false);
          if (b.net <= 0 || b.node < 0 || b.point != 0) {
            complain(file, n, quoted(value) + " is not a boss address (zone:net/node)");
            haveBoss = false;
            bossLines = true;
            return;
          }
          if (b.zone == 0) b.zone = options.boss.zone;
          boss = b;
          haveBoss = true;
          bossLines = true;
          return;
        }
        case Keyword::kZone:
          zone = number;
          net = number;
          bossLines = false;
          boss = NetAddress{zone, net, 0, 0};
          haveBoss = true;
          return;
        case Keyword::kRegion:
        case Keyword::kHost:
          net = number;
          bossLines = false;
          boss = NetAddress{zone, net, 0, 0};
          haveBoss = true;
          return;
        case Keyword::kPoint:
          break;
        default:
          if (!bossLines) {
            // A node of the nodelist-like layout: the boss of the Point lines after it.
            if (net == 0) {
              complain(file, n, "node entry before any Zone, Region, Host or Boss line");
              haveBoss = false;
              return;
            }
            boss = NetAddress{zone, net, number, 0};
            haveBoss = true;
            return;
          }
          break;
      }
      if (!haveBoss) {
        complain(file, n, "point entry without a valid Boss line before it");
        return;
      }
      if (wantPoints() && isBoss(boss)) {
        addPoint(number);
      } else {
        ++otherPoints;
      }
    });
  }

  // The boss's points go into the boss's zone, after that zone's last entry, under a host entry
  // for the point net: so they are found as Z:pointnet/point in the zone in effect.
  void insertPoints(std::string_view pointlistName) {
    if (!wantPoints()) return;
    if (points.empty()) {
      result.messages.push_back("no points of " + formatAddress(options.boss) + " found in " +
                                std::string(pointlistName));
      return;
    }
    size_t at = entries.size();
    bool zoneFound = false;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].zone == options.boss.zone) {
        zoneFound = true;
        at = i + 1;
      } else if (zoneFound) {
        break;
      }
    }
    if (!zoneFound) {
      // Entries before any Zone line are read in the main zone.
      at = 0;
      while (at < entries.size() && entries[at].zone == 0) ++at;
      result.messages.push_back("zone " + std::to_string(options.boss.zone) +
                                " is not in the nodelist; the points are filed before its "
                                "first zone");
    }
    NodelistDataRecord host;
    host.net = options.pointNet;
    host.name = "Points of " + formatAddress(options.boss);
    host.flags = kDataFlagHost;
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      if (e.index.net == options.boss.net && e.index.node == options.boss.node &&
          (e.zone == options.boss.zone || e.zone == 0) && e.index.node > 0) {
        NodelistDataRecord boss;
        if (parseDataRecord(std::string_view(result.data).substr((i + 1) * kDataRecordSize), boss)) {
          host.name = boss.name;
          host.location = boss.location;
        }
        break;
      }
    }
    std::vector<Entry> block{{{kIndexHostEntry, options.pointNet}, options.boss.zone}};
    std::string data;
    appendDataRecord(data, host);
    for (const PointEntry& p : points) {
      block.push_back({{p.point, options.pointNet}, options.boss.zone});
      appendDataRecord(data, p.data);
      if (options.pointUsers) {
        NetAddress a = options.boss;
        a.point = p.point;
        addUser(p.sysop, a);
      }
    }
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), block.begin(), block.end());
    result.data.insert((at + 1) * kDataRecordSize, data);  // after the placeholder
    result.points = points.size();
  }

  void write() {
    result.index.reserve((entries.size() + 1) * kIndexRecordSize);
    // Entry 0 is a placeholder: look-ups start at entry 1.
    appendIndexEntry(result.index, NodelistIndexEntry{});
    for (const Entry& e : entries) appendIndexEntry(result.index, e.index);
    result.entries = entries.size() + 1;
    result.users = users.size();
    result.userList = userListText(names, users);
  }
};

}  // namespace

namespace {

// The records, built in one buffer and sorted through an index of their numbers: byte order
// over the whole record, so that the binary search on the name holds.
std::string userListText(const std::string& names, const std::vector<UserRecord>& users) {
  std::vector<std::string> addresses;
  addresses.reserve(users.size());
  size_t width = 1;
  for (const UserRecord& u : users) {
    addresses.push_back(formatAddress(u.address));
    width = std::max(width, addresses.back().size());
  }
  const size_t length = kUserNameField + width + 2;
  std::string flat(users.size() * length, ' ');
  for (size_t i = 0; i < users.size(); ++i) {
    char* r = flat.data() + i * length;
    names.copy(r, users[i].nameLength, users[i].nameOffset);
    addresses[i].copy(r + kUserNameField, addresses[i].size());
    r[length - 2] = '\r';
    r[length - 1] = '\n';
  }
  // Sorted by the first 16 bytes held as two numbers, the rest compared only on a tie: a world
  // list has tens of thousands of names.
  struct Key {
    uint64_t high, low;
    uint32_t record;
  };
  auto bigEndian = [](const char* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | static_cast<uint8_t>(p[i]);
    return v;
  };
  std::vector<Key> order(users.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const char* r = flat.data() + i * length;
    order[i] = {bigEndian(r), bigEndian(r + 8), static_cast<uint32_t>(i)};
  }
  std::sort(order.begin(), order.end(), [&](const Key& a, const Key& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    int c = std::memcmp(flat.data() + a.record * length + 16, flat.data() + b.record * length + 16,
                        length - 16);
    return c != 0 ? c < 0 : a.record < b.record;
  });
  std::string out(flat.size(), '\0');
  for (size_t i = 0; i < order.size(); ++i)
    std::memcpy(out.data() + i * length, flat.data() + order[i].record * length, length);
  return out;
}

}  // namespace

std::string buildUserList(std::vector<std::pair<std::string, NetAddress>> users) {
  std::string names;
  std::vector<UserRecord> records;
  for (const auto& [sysop, address] : users) {
    std::string key = cutTo(userSearchKey(sysop), kUserNameField);
    records.push_back({static_cast<uint32_t>(names.size()), static_cast<uint8_t>(key.size()), address});
    names += key;
  }
  return userListText(names, records);
}

NodelistCompileResult compileNodelist(std::string_view nodelist, std::string_view nodelistName,
                                      std::string_view pointlist, std::string_view pointlistName,
                                      const NodelistCompileOptions& options) {
  NodelistCompileResult result;
  Compiler c(options, result);
  // About one entry a line: room for all of them at once.
  const size_t lines = static_cast<size_t>(std::count(nodelist.begin(), nodelist.end(), '\n')) + 1;
  c.entries.reserve(lines);
  c.users.reserve(lines);
  c.names.reserve(lines * 24);
  result.data.reserve((lines + 1) * kDataRecordSize);
  // Data record 0 belongs to the placeholder index entry 0.
  appendDataRecord(result.data, NodelistDataRecord{});
  c.nodelist(nodelist, nodelistName);
  if (!pointlist.empty() || options.pointNet > 0) c.pointlist(pointlist, pointlistName);
  c.insertPoints(pointlistName);
  if (c.otherPoints > 0) {
    result.messages.push_back(std::to_string(c.otherPoints) +
                              " points of other nodes left out (only the boss's points are "
                              "filed under the point net)");
  }
  c.write();
  return result;
}

std::string nodelistCompilerUsage() {
  return "Usage: kavel-nodelist [--points POINTLIST --boss Z:N/F --pointnet N] [--point-users]\n"
         "                      NODELIST OUTDIR\n"
         "Compiles a raw FidoNet nodelist (NODELIST.nnn as distributed) into NODELIST.IDX,\n"
         "NODELIST.DAT and FIDOUSER.LST in OUTDIR (created when missing), the files KAVEL's\n"
         "NODELIST directory holds.\n"
         "  --points POINTLIST  the pointlist of your boss (\"Boss,Z:N/F\" lines, or \"Point\"\n"
         "                      lines after their node); needs --boss and --pointnet\n"
         "  --boss Z:N/F        the node whose points are taken from the pointlist\n"
         "  --pointnet N        the private net the points are filed under (KAVEL's POINTNET)\n"
         "  --point-users       put the points' sysops into FIDOUSER.LST as well\n"
         "  --help              this text\n"
         "Malformed lines are reported with their line number and skipped.\n"
         "Exit code: 0 written, 1 a file could not be read or written, 2 wrong arguments.\n";
}

namespace {

// A whole input file in one read into a buffer of its size (a world nodelist is megabytes, and
// growing the buffer as it comes costs as much again). Pipes and devices are refused: nothing
// waits on them.
bool readInput(const std::string& path, std::string& out) {
  int fd = openRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok) {
    out.resize(static_cast<size_t>(st.st_size));
    ssize_t got = readFully(fd, out.data(), out.size());
    ok = got >= 0;
    if (ok) out.resize(static_cast<size_t>(got));
  }
  ::close(fd);
  return ok;
}

}  // namespace

int runNodelistCompiler(const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::string pointsPath, bossText, pointNetText;
  bool pointUsers = false;
  std::vector<std::string> plain;
  auto usageError = [&](const std::string& what) {
    err += "kavel-nodelist: " + what + "\n" + nodelistCompilerUsage();
    return 2;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      out += nodelistCompilerUsage();
      return 0;
    } else if (a == "--points") {
      if (!value(pointsPath)) return usageError("--points needs a file name");
    } else if (a == "--boss") {
      if (!value(bossText)) return usageError("--boss needs an address");
    } else if (a == "--pointnet") {
      if (!value(pointNetText)) return usageError("--pointnet needs a net number");
    } else if (a == "--point-users") {
      pointUsers = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return usageError("unknown option " + a);
    } else {
      plain.push_back(a);
    }
  }
  if (plain.size() != 2) return usageError("expected NODELIST and OUTDIR");

  NodelistCompileOptions options;
  options.pointUsers = pointUsers;
  const bool anyPointOption = !pointsPath.empty() || !bossText.empty() || !pointNetText.empty();
  if (anyPointOption) {
    if (pointsPath.empty() || bossText.empty() || pointNetText.empty())
      return usageError("--points, --boss and --pointnet go together");
    options.boss = parseAddress(bossText, false);
    if (options.boss.zone <= 0 || options.boss.net <= 0 || options.boss.node < 0 ||
        options.boss.point != 0)
      return usageError("--boss " + bossText + " is not an address zone:net/node");
    uint32_t pn = 0;
    if (!parseUnsigned(pointNetText, 32767, pn) || pn == 0)
      return usageError("--pointnet " + pointNetText + " is not a net number from 1 to 32767");
    options.pointNet = static_cast<int16_t>(pn);
  } else if (pointUsers) {
    return usageError("--point-users needs --points");
  }

  std::string nodelist, pointlist;
  if (!readInput(plain[0], nodelist)) {
    err += "kavel-nodelist: cannot read the nodelist \"" + plain[0] + "\"\n";
    return 1;
  }
  if (!pointsPath.empty() && !readInput(pointsPath, pointlist)) {
    err += "kavel-nodelist: cannot read the pointlist \"" + pointsPath + "\"\n";
    return 1;
  }
  NodelistCompileResult r = compileNodelist(nodelist, fileNameOf(plain[0]), pointlist,
                                            fileNameOf(pointsPath), options);
  for (const std::string& m : r.messages) err += "kavel-nodelist: " + m + "\n";

  const std::string dir = withTrailingSeparator(plain[1]);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!directoryExists(dir)) {
    err += "kavel-nodelist: cannot create the directory \"" + dir + "\"\n";
    return 1;
  }
  const std::pair<std::string_view, const std::string*> files[] = {
      {kNodelistDataName, &r.data}, {kUserListName, &r.userList}, {kNodelistIndexName, &r.index}};
  for (const auto& [name, bytes] : files) {
    // An older file of the same name in another case would be found by KAVEL first.
    const std::string path = joinNoCase(dir, name);
    if (int code = writeFileAtomic(path, *bytes)) {
      err += "kavel-nodelist: cannot write \"" + path + "\" (DOS error " + std::to_string(code) +
             ")\n";
      return 1;
    }
  }
  out += std::to_string(r.entries) + " index entries (" + std::to_string(r.points) +
         " points), " + std::to_string(r.users) + " user list records written to " + dir + "\n";
  return 0;
}

}  // namespace kavel
