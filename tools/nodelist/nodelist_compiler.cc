#include "tools/nodelist/nodelist_compiler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <bit>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>

#include "address/nodelist_files.h"
#include "address/user_list.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "tools/common/tool_cli.h"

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
  if (k.empty()) return Keyword::kNode;  // nearly every line of a nodelist
  for (const Name& n : names)
    if (n.text.size() == k.size() && equalsNoCase(k, n.text)) return n.kw;
  return Keyword::kBad;
}

// A nodelist number: 1 to 32767, digits only.
std::optional<int16_t> entryNumber(std::string_view s) {
  uint32_t v = 0;
  if (!parseUnsigned(s, 32767, v) || v == 0) return std::nullopt;
  return static_cast<int16_t>(v);
}

// A field of the input as a message shows it: cut, with its control bytes escaped so that a
// nodelist cannot send escape sequences to the terminal.
std::string quoted(std::string_view s) { return "\"" + printableBytes(s, kShownInMessage) + "\""; }

// Calls fn(lineNumber, line) for each line: LF or CR LF ends a line, a ^Z ends the text.
// A line without the CR, blanks and tabs at its end.
std::string_view trimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  return line;
}

template <typename Fn>
void forEachLine(std::string_view text, Fn fn) {
  size_t eof = text.find('\x1A');
  if (eof != std::string_view::npos) text = text.substr(0, eof);
  size_t number = 0, pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    fn(++number, trimLineEnd(text.substr(pos, end - pos)));
    pos = end + 1;
  }
}

// The fields of a data line, split at commas (views into the line; the vector is reused).
void splitFields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  const char* start = begin;
  auto cut = [&](const char* comma) {
    fields.emplace_back(start, static_cast<size_t>(comma - start));
    start = comma + 1;
  };
  // Eight bytes at a time: a word with no comma in it is passed with a few operations. The
  // test flags every comma and at most some bytes after one, so each flag is checked.
  const char* p = begin;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    for (; end - p >= 8; p += 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      const uint64_t x = w ^ (kOnes * ',');
      for (uint64_t m = (x - kOnes) & ~x & kHighs; m != 0; m &= m - 1) {
        const char* c = p + std::countr_zero(m) / 8;
        if (*c == ',') cut(c);
      }
    }
  }
  for (; p != end; ++p)
    if (*p == ',') cut(p);
  fields.emplace_back(start, static_cast<size_t>(end - start));
}

// An index entry; its data record is written at once, in the same order (no texts are held
// per entry: a world nodelist has tens of thousands).
struct Entry {
  NodelistIndexEntry index;
  int16_t zone = 0;  // the zone the entry lies in (0 before any Zone line)
};

// An address as formatAddress writes it, without a string per record: a world list has tens
// of thousands. For a net above 0 (every entry of a nodelist has one) the rule of formatAddress
// is plain: "zone:" unless the zone is 0, "net/node", ".point" unless it is 0.
constexpr size_t kAddressMax = 27;  // "-32768:-32768/-32768.-32768"
size_t addressText(const NetAddress& a, char* out) {
  if (a.net <= 0) {
    const std::string text = formatAddress(a);
    return text.copy(out, kAddressMax);
  }
  char* p = out;
  auto number = [&p](int16_t v) { p = std::to_chars(p, p + 8, v).ptr; };
  if (a.zone != 0) {
    number(a.zone);
    *p++ = ':';
  }
  number(a.net);
  *p++ = '/';
  number(a.node);
  if (a.point != 0) {
    *p++ = '.';
    number(a.point);
  }
  return static_cast<size_t>(p - out);
}

// A user list record before the width of the address column is known: its name (the
// search-key form, at most 40) and its address text, one after the other in a text buffer.
struct UserRecord {
  uint32_t offset;
  uint8_t nameLength;
  uint8_t addressLength;
};

void appendUser(std::string& texts, std::vector<UserRecord>& users, std::string_view name,
                const NetAddress& a) {
  char address[kAddressMax];
  const size_t n = addressText(a, address);
  users.push_back({static_cast<uint32_t>(texts.size()), static_cast<uint8_t>(name.size()),
                   static_cast<uint8_t>(n)});
  texts.append(name);
  texts.append(address, n);
}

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

std::string userListText(const std::string& texts, const std::vector<UserRecord>& users);

struct Compiler {
  Compiler(const NodelistCompileOptions& o, NodelistCompileResult& r) : options(o), result(r) {}
  const NodelistCompileOptions& options;
  NodelistCompileResult& result;
  std::vector<Entry> entries;
  std::string names;  // the user records' names and addresses, one after the other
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
    // The last blank or underscore, by hand: find_last_of searches its set once per character.
    size_t last = std::string_view::npos;
    for (size_t i = n.size(); i-- > 0;) {
      if (blank(n[i])) {
        last = i;
        break;
      }
    }
    key.clear();
    if (last == std::string_view::npos) {
      key.append(n.substr(0, kUserNameField));
    } else {
      key.append(n.substr(last + 1, kUserNameField));
      key += ", ";
      key.append(n.substr(0, std::min(last, kUserNameField)));
    }
    if (key.size() > kUserNameField) key.resize(kUserNameField);
    // upperChar / lowerChar, inline: this runs for every character of every sysop.
    bool wordStart = true;
    for (char& c : key) {
      if (c == '_') c = ' ';
      if (c == ' ') {
        wordStart = true;
      } else {
        if (wordStart) {
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        } else if (c >= 'A' && c <= 'Z') {
          c = static_cast<char>(c + 32);
        }
        wordStart = false;
      }
    }
    appendUser(names, users, key, a);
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
      complain(file, n, countOf(fields.size(), "field", "fields") +
                            " where at least 7 are needed "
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

  // Where the nodelist lines read so far leave off: the lines may come in pieces.
  struct NodelistPlace {
    int16_t zone = 0, net = 0, hub = 0;
    bool haveNet = false;
    NetAddress lastNode;  // the node a Point line belongs to
    bool haveNode = false;
  } place;

  void nodelistLine(std::string_view file, size_t n, std::string_view line) {
    int16_t& zone = place.zone;
    int16_t& net = place.net;
    int16_t& hub = place.hub;
    bool& haveNet = place.haveNet;
    NetAddress& lastNode = place.lastNode;
    bool& haveNode = place.haveNode;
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

  void writeIndex() {
    result.index.reserve((entries.size() + 1) * kIndexRecordSize);
    // Entry 0 is a placeholder: look-ups start at entry 1.
    appendIndexEntry(result.index, NodelistIndexEntry{});
    for (const Entry& e : entries) appendIndexEntry(result.index, e.index);
    result.entries = entries.size() + 1;
  }

  void writeUserList() {
    result.users = users.size();
    result.userList = userListText(names, users);
  }
};

}  // namespace

namespace {

// The records in byte order over the whole record (so that the binary search on the name
// holds), written straight into the list: no record is built twice, since memory first
// touched costs more here than the comparisons.
std::string userListText(const std::string& texts, const std::vector<UserRecord>& users) {
  size_t width = 1;
  for (const UserRecord& u : users) width = std::max<size_t>(width, u.addressLength);
  const size_t length = kUserNameField + width + 2;

  // Sorted by the first 16 bytes of the name field held as two numbers; records that tie on
  // them are then ordered among themselves by the rest of the record. A key names its record's
  // texts itself (the offsets rise with the record numbers, so they also keep equal records in
  // list order): writing reads nothing else.
  struct Key {
    uint64_t high, low;
    uint32_t offset;
    uint8_t nameLength, addressLength;
  };
  auto nameOf = [&](const Key& k) { return std::string_view(texts).substr(k.offset, k.nameLength); };
  auto addressOf = [&](const Key& k) {
    return std::string_view(texts).substr(k.offset + k.nameLength, k.addressLength);
  };
  // Bytes from..from+7 of a field (`pad` after its text) as a number that compares as they do.
  auto bigEndian = [](std::string_view text, size_t from, char pad) {
    char bytes[8];
    std::memset(bytes, pad, sizeof bytes);
    if (from < text.size()) std::memcpy(bytes, text.data() + from, std::min<size_t>(8, text.size() - from));
    uint64_t v = 0;
    for (char b : bytes) v = v << 8 | static_cast<uint8_t>(b);
    return v;
  };
  std::vector<Key> order(users.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const UserRecord& u = users[i];
    const std::string_view name = std::string_view(texts).substr(u.offset, u.nameLength);
    order[i] = {bigEndian(name, 0, ' '), bigEndian(name, 8, ' '), u.offset, u.nameLength,
                u.addressLength};
  }
  std::sort(order.begin(), order.end(), [](const Key& a, const Key& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return a.offset < b.offset;
  });
  // The records of a run that ties on the 16 bytes, ordered by the rest of the record: the rest
  // of the name field and the address, each held as numbers that compare as the bytes do, so a
  // run of thousands (one sysop for many systems) is sorted without a byte compare. An address
  // holds only digits and ":/.-", all above the blank it is padded with, so padding it with
  // zero bytes instead orders it the same.
  static_assert((kUserNameField - 16) % 8 == 0);
  static constexpr size_t kRestWords = (kUserNameField - 16) / 8;
  static constexpr size_t kAddressWords = (kAddressMax + 7) / 8;
  struct Rest {
    uint64_t words[kRestWords + kAddressWords];
    Key key;
  };
  std::vector<Rest> rest;
  auto sortRun = [&](size_t first, size_t last) {
    rest.resize(last - first);
    for (size_t i = first; i < last; ++i) {
      Rest& r = rest[i - first];
      r.key = order[i];
      const std::string_view name = nameOf(r.key), address = addressOf(r.key);
      for (size_t w = 0; w < kRestWords; ++w) r.words[w] = bigEndian(name, 16 + 8 * w, ' ');
      for (size_t w = 0; w < kAddressWords; ++w)
        r.words[kRestWords + w] = bigEndian(address, 8 * w, '\0');
    }
    std::sort(rest.begin(), rest.end(), [](const Rest& a, const Rest& b) {
      for (size_t w = 0; w < kRestWords + kAddressWords; ++w)
        if (a.words[w] != b.words[w]) return a.words[w] < b.words[w];
      return a.key.offset < b.key.offset;
    });
    for (size_t i = first; i < last; ++i) order[i] = rest[i - first].key;
  };
  // One pass in sorted order: each run of records that tie on the 16 bytes is put in order,
  // then written. The texts lie all over their buffer, so they are fetched some records ahead
  // and the writing waits for memory far less.
  std::string out(users.size() * length, ' ');
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < std::min(order.size(), kAhead); ++i)
    __builtin_prefetch(texts.data() + order[i].offset);
  for (size_t first = 0; first < order.size();) {
    size_t last = first + 1;
    while (last < order.size() && order[last].high == order[first].high &&
           order[last].low == order[first].low)
      ++last;
    if (last - first > 1) sortRun(first, last);
    for (size_t i = first; i < last; ++i) {
      if (i + kAhead < order.size()) __builtin_prefetch(texts.data() + order[i + kAhead].offset);
      char* r = out.data() + i * length;
      const Key& k = order[i];
      std::memcpy(r, texts.data() + k.offset, k.nameLength);
      std::memcpy(r + kUserNameField, texts.data() + k.offset + k.nameLength, k.addressLength);
      r[length - 2] = '\r';
      r[length - 1] = '\n';
    }
    first = last;
  }
  return out;
}

}  // namespace

std::string buildUserList(std::vector<std::pair<std::string, NetAddress>> users) {
  std::string names;
  std::vector<UserRecord> records;
  for (const auto& [sysop, address] : users) {
    appendUser(names, records, cutTo(userSearchKey(sysop), kUserNameField), address);
  }
  return userListText(names, records);
}

namespace {

// The whole compile, with feed(compiler) handing the nodelist's lines to nodelistLine. sizeHint
// is the nodelist's size in bytes: room for its entries is reserved from it.
template <typename Feed>
NodelistCompileResult compileLines(size_t sizeHint, Feed feed,
                                   std::string_view pointlist, std::string_view pointlistName,
                                   const NodelistCompileOptions& options,
                                   const NodelistFilesReady& filesReady = {}) {
  NodelistCompileResult result;
  Compiler c(options, result);
  // A line of an entry holds 7 fields and 6 commas at least; real ones run to 80 bytes and
  // more. Room reserved beyond what is used costs no memory until it is written.
  const size_t lines = sizeHint / 32 + 16;
  c.entries.reserve(lines);
  c.users.reserve(lines);
  c.names.reserve(lines * 36);
  result.data.reserve((lines + 1) * kDataRecordSize);
  // Data record 0 belongs to the placeholder index entry 0.
  appendDataRecord(result.data, NodelistDataRecord{});
  feed(c);
  if (!pointlist.empty() || options.pointNet > 0) c.pointlist(pointlist, pointlistName);
  result.listed = c.entries.size();
  c.insertPoints(pointlistName);
  if (c.otherPoints > 0) {
    result.messages.push_back(std::to_string(c.otherPoints) +
                              " points of other nodes left out (only the boss's points are "
                              "filed under the point net)");
  }
  c.writeIndex();
  // Nothing changes the data file and the index from here on: their bytes stay where they are.
  if (filesReady) filesReady(result.data, result.index);
  c.writeUserList();
  return result;
}

}  // namespace

NodelistCompileResult compileNodelist(std::string_view nodelist, std::string_view nodelistName,
                                      std::string_view pointlist, std::string_view pointlistName,
                                      const NodelistCompileOptions& options) {
  return compileLines(
      nodelist.size(),
      [&](Compiler& c) {
        forEachLine(nodelist, [&](size_t n, std::string_view line) {
          c.nodelistLine(nodelistName, n, line);
        });
      },
      pointlist, pointlistName, options);
}

bool compileNodelistFile(int fd, std::string_view nodelistName, std::string_view pointlist,
                         std::string_view pointlistName, const NodelistCompileOptions& options,
                         NodelistCompileResult& out, const NodelistFilesReady& filesReady) {
  struct stat st;
  const size_t sizeHint = ::fstat(fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
  bool readOk = true;
  out = compileLines(
      sizeHint,
      [&](Compiler& c) {
        // The text in pieces of 64 KB, the unfinished line of each carried into the next: the
        // whole file in memory would be megabytes touched once.
        std::string buf(size_t{64} << 10, '\0');
        size_t have = 0, number = 0;
        for (bool last = false; !last;) {
          ssize_t got;
          do {
            got = ::read(fd, buf.data() + have, buf.size() - have);
          } while (got < 0 && errno == EINTR);
          if (got < 0) {
            readOk = false;
            return;
          }
          last = got == 0;
          std::string_view text(buf.data(), have + static_cast<size_t>(got));
          // A ^Z ends the text; what stands before it is read as at the end of the file.
          if (size_t eof = text.find('\x1A', have); eof != std::string_view::npos) {
            text = text.substr(0, eof);
            last = true;
          }
          size_t pos = 0;
          for (size_t lf; (lf = text.find('\n', pos)) != std::string_view::npos; pos = lf + 1)
            c.nodelistLine(nodelistName, ++number, trimLineEnd(text.substr(pos, lf - pos)));
          if (last) {
            if (pos < text.size())
              c.nodelistLine(nodelistName, ++number, trimLineEnd(text.substr(pos)));
            return;
          }
          have = text.size() - pos;
          std::memmove(buf.data(), buf.data() + pos, have);
          if (have == buf.size()) buf.resize(buf.size() * 2);  // a line longer than the piece
        }
      },
      pointlist, pointlistName, options, [&](std::string_view data, std::string_view index) {
        if (readOk && filesReady) filesReady(data, index);
      });
  return readOk;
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
         "  -h, --help          this text\n"
         "  -V, --version       the version\n"
         "  --                  ends the options (for a file name beginning with '-')\n"
         "Malformed lines are reported with their line number and skipped.\n"
         "Exit status: 0 written, 1 a file could not be read or written, 2 wrong arguments.\n";
}

int runNodelistCompiler(const std::vector<std::string>& args, std::string& out, std::string& err) {
  static constexpr ToolOption kOptions[] = {{"--points", "", true},
                                            {"--boss", "", true},
                                            {"--pointnet", "", true},
                                            {"--point-users", "", false}};
  auto usageError = [&](const std::string& what) {
    err += toolUsageErrorText("kavel-nodelist", what);
    return kToolUsageError;
  };
  ToolCommandLine cl;
  std::string error = parseToolCommandLine(args, kOptions, cl);
  if (error.empty() && cl.operands.size() != 2) error = "expected NODELIST and OUTDIR";
  if (int code = toolFirstAnswer("kavel-nodelist", nodelistCompilerUsage(), cl, error, out, err);
      code >= 0)
    return code;
  const std::vector<std::string>& plain = cl.operands;
  const std::string pointsPath = cl.value("--points"), bossText = cl.value("--boss"),
                    pointNetText = cl.value("--pointnet");
  const bool pointUsers = cl.has("--point-users");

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

  // The nodelist is read as it is compiled; pipes and devices are refused, nothing waits.
  const int nodelistFd = openRegularFile(plain[0], O_RDONLY);
  auto cannotReadNodelist = [&](int e) {
    err += "kavel-nodelist: cannot read the nodelist \"" + plain[0] + "\": " +
           fileErrorReason(plain[0], e) + "\n";
    return 1;
  };
  if (nodelistFd < 0) return cannotReadNodelist(errno);
  std::string pointlist, reason;
  if (!pointsPath.empty() && !readInputFile(pointsPath, pointlist, SIZE_MAX, reason)) {
    ::close(nodelistFd);
    err += "kavel-nodelist: cannot read the pointlist \"" + pointsPath + "\": " + reason + "\n";
    return 1;
  }
  // NODELIST.DAT and NODELIST.IDX are complete before the user list is sorted: they are
  // written and flushed to disk meanwhile, by a thread of their own; FIDOUSER.LST follows. All
  // three go to temporary files first and replace the old ones only when every one of them is
  // complete: KAVEL never finds a new data file beside an old index, or an old user list beside
  // a new nodelist.
  const std::string dir = withTrailingSeparator(plain[1]);
  bool haveDir = false;
  int dataErrno = 0, indexErrno = 0;
  FileReplacement dataFile, indexFile, userFile;
  // Gives the errno of a failure (0 when the file is complete), read where it happened.
  auto writeComplete = [](FileReplacement& file, const std::string& path, std::string_view bytes) {
    int rc = file.begin(path);
    if (rc == 0) rc = file.write(bytes);
    if (rc == 0) rc = file.complete();
    return rc != 0 ? (errno != 0 ? errno : EIO) : 0;
  };
  std::thread writer;
  struct JoinAtExit {  // also when the compile throws: a running thread must be joined
    std::thread& t;
    ~JoinAtExit() {
      if (t.joinable()) t.join();
    }
  } joinAtExit{writer};
  auto writeDataAndIndex = [&](std::string_view data, std::string_view index) {
    if (index.size() <= kIndexRecordSize) return;  // no entry: nothing is written at all
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    haveDir = directoryExists(dir);
    if (!haveDir) return;
    // An older file of the same name in another case would be found by KAVEL first.
    auto write = [&, data, index] {
      dataErrno = writeComplete(dataFile, joinNoCase(dir, kNodelistDataName), data);
      if (dataErrno == 0)
        indexErrno = writeComplete(indexFile, joinNoCase(dir, kNodelistIndexName), index);
    };
    try {
      writer = std::thread(write);
    } catch (const std::system_error&) {
      write();  // no thread to be had: the same work, in turn
    }
  };
  NodelistCompileResult r;
  const bool read = compileNodelistFile(nodelistFd, fileNameOf(plain[0]), pointlist,
                                        fileNameOf(pointsPath), options, r, writeDataAndIndex);
  const int readErrno = errno;
  if (writer.joinable()) writer.join();
  ::close(nodelistFd);
  if (!read) return cannotReadNodelist(readErrno);
  for (const std::string& m : r.messages) err += "kavel-nodelist: " + m + "\n";
  // A compressed archive, an empty file or random bytes: the old files stay.
  if (r.listed == 0) {
    err += "kavel-nodelist: no valid entry in the nodelist \"" + plain[0] +
           "\"; nothing written\n";
    return 1;
  }

  if (!haveDir) {
    err += "kavel-nodelist: cannot create the directory \"" + dir + "\"\n";
    return 1;
  }
  auto cannotWrite = [&](std::string_view name, int e) {
    const std::string path = joinNoCase(dir, name);
    err += "kavel-nodelist: cannot write \"" + path + "\": " + fileErrorReason(path, e) + "\n";
    return 1;
  };
  if (dataErrno != 0) return cannotWrite(kNodelistDataName, dataErrno);
  if (indexErrno != 0) return cannotWrite(kNodelistIndexName, indexErrno);
  if (int e = writeComplete(userFile, joinNoCase(dir, kUserListName), r.userList))
    return cannotWrite(kUserListName, e);
  // The index last: until it is in place KAVEL reads the old set, record numbers and all.
  if (dataFile.commit() != 0) return cannotWrite(kNodelistDataName, errno);
  if (userFile.commit() != 0) return cannotWrite(kUserListName, errno);
  if (indexFile.commit() != 0) return cannotWrite(kNodelistIndexName, errno);
  out += countOf(r.entries, "index entry", "index entries") + " (" +
         countOf(r.points, "point", "points") + "), " +
         countOf(r.users, "user list record", "user list records") + " written to " + dir + "\n";
  return 0;
}

}  // namespace kavel
