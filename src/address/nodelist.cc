#include "address/nodelist.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>

#include "address/point_net.h"
#include "core/config.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace kavel {

NodelistState nodelistState;

namespace {

constexpr uint8_t kOpenFailed = 2;  // "No Nodelist file found"
constexpr uint8_t kLoadFailed = 4;  // "Can't load Nodelist.idx into memory"

std::string indexPath() { return joinNoCase(config.nodelistPath, kNodelistIndexName); }
std::string dataPath() { return joinNoCase(config.nodelistPath, kNodelistDataName); }

int count() { return static_cast<int>(nodelistState.index.size()); }

int16_t mainZone() { return config.mainAddress.zone; }

bool sameNetNode(const NetAddress& a, const NetAddress& b) {
  return a.net == b.net && a.node == b.node;
}

bool inMainZone(const NetAddress& a) { return a.zone == 0 || a.zone == mainZone(); }

bool keyBefore(const NodelistLookup::Key& a, const NodelistLookup::Key& b) {
  if (a.net != b.net) return a.net < b.net;
  if (a.node != b.node) return a.node < b.node;
  return a.entry < b.entry;
}

// The lookup made for the index as it is now (also when a caller filled the index itself).
const NodelistLookup& lookup() {
  NodelistLookup& l = nodelistState.lookup;
  const std::vector<NodelistIndexEntry>& index = nodelistState.index;
  if (l.zones.size() == index.size()) return l;
  l.keys.clear();
  l.zones.assign(index.size(), NodelistLookup::kNoZoneEntry);
  l.keys.reserve(index.size());
  int32_t zone = NodelistLookup::kNoZoneEntry;
  // Entry 0 is the placeholder, whatever a damaged index holds there: it is never matched and
  // never sets a zone.
  for (size_t e = 1; e < index.size(); ++e) {
    const NodelistIndexEntry& x = index[e];
    if (x.node == kIndexZoneEntry) zone = x.net;
    l.zones[e] = zone;
    l.keys.push_back({x.net, matchNode(x.node), static_cast<int32_t>(e)});
  }
  std::sort(l.keys.begin(), l.keys.end(), keyBefore);
  return l;
}

int16_t zoneOf(const NodelistLookup& l, int32_t e) {
  const int32_t z = l.zones[static_cast<size_t>(e)];
  return z == NodelistLookup::kNoZoneEntry ? mainZone() : static_cast<int16_t>(z);
}

// The first entry (in index order) listed as net/node whose zone in effect is `zone` (any for
// 0); -1 when there is none.
int firstEntry(int16_t zone, int16_t net, int16_t node) {
  const NodelistLookup& l = lookup();
  auto it = std::lower_bound(l.keys.begin(), l.keys.end(), NodelistLookup::Key{net, node, 0},
                             keyBefore);
  for (; it != l.keys.end() && it->net == net && it->node == node; ++it) {
    if (zone == 0 || zoneOf(l, it->entry) == zone) return it->entry;
  }
  return -1;
}

// An address without zone is looked for in our own zone first: a net and node number of our
// zone is far likelier ours than the same numbers in a zone that comes first in the file.
int entryFor(int16_t zone, int16_t net, int16_t node) {
  if (zone != 0) return firstEntry(zone, net, node);
  const int ours = firstEntry(mainZone(), net, node);
  return ours >= 0 ? ours : firstEntry(0, net, node);
}

}  // namespace

uint8_t openNodelist() {
  closeNodelist();
  nodelistState.present = false;
  if (config.nodelistPath.empty()) return 0;
  int idx = openRegularFile(indexPath(), O_RDONLY);
  if (idx < 0) return kOpenFailed;
  ::close(idx);
  int dat = openRegularFile(dataPath(), O_RDONLY);
  if (dat < 0) return kOpenFailed;
  nodelistState.dataFd = dat;
  nodelistState.present = true;
  return 0;
}

uint8_t loadNodelistIndex() {
  nodelistState.index.clear();
  nodelistState.lookup = NodelistLookup{};
  if (!nodelistState.present) return 0;
  const std::string path = indexPath();
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return kLoadFailed;
  // The index is held whole, however large: a world nodelist has far more entries than a
  // DOS memory block could hold, and only free memory limits it here.
  const uint64_t bytes = static_cast<uint64_t>(st.st_size) / kIndexRecordSize * kIndexRecordSize;
  if (bytes + kNodelistReserve >= freeMemoryBytes()) return kLoadFailed;
  consoleLine("Reading \"" + config.nodelistPath + "Nodelist.idx\"");
  std::string data;
  if (!readWholeFile(path, data, static_cast<size_t>(bytes))) return kLoadFailed;
  nodelistState.index = parseNodelistIndex(data);
  nodelistState.lookup = NodelistLookup{};  // made again for this index at the first look-up
  return 0;
}

void closeNodelist() {
  if (nodelistState.dataFd >= 0) ::close(nodelistState.dataFd);
  nodelistState.dataFd = -1;
}

void useNodelistBytes(std::string_view indexBytes, std::string_view dataBytes) {
  resetNodelistState();
  nodelistState.index = parseNodelistIndex(indexBytes);
  nodelistState.dataInMemory = true;
  nodelistState.dataBytes.assign(dataBytes);
  nodelistState.present = true;
}

bool readNodelistRecord(int n, NodelistDataRecord& out) {
  if (n < 0) return false;
  const uint64_t off = static_cast<uint64_t>(n) * kDataRecordSize;
  if (nodelistState.dataInMemory) {
    const std::string& b = nodelistState.dataBytes;
    if (off + kDataRecordSize > b.size()) return false;
    return parseDataRecord(std::string_view(b).substr(static_cast<size_t>(off), kDataRecordSize),
                           out);
  }
  if (nodelistState.dataFd < 0) return false;
  char buf[kDataRecordSize];
  ssize_t got = ::pread(nodelistState.dataFd, buf, sizeof buf, static_cast<off_t>(off));
  // A data file shorter than the index has no record here: the caller names it unknown.
  if (got != static_cast<ssize_t>(sizeof buf)) return false;
  return parseDataRecord(std::string_view(buf, sizeof buf), out);
}

int findNode(int16_t zone, int16_t net, int16_t node) {
  if (count() == 0) return 0;
  if (net < 0) return -1;  // a negative net field marks no node
  return entryFor(zone, net, node);
}

std::string nodeText(const NetAddress& a, bool ownName) {
  if (count() == 0) return "";
  const NetAddress& main = config.mainAddress;
  const bool pointNet = pointNetInForce();
  const NetAddress pn = pointNetAddressInForce();
  if (ownName) {
    bool own = inMainZone(a) && sameNetNode(a, main) && a.point == main.point;
    if (pointNet && sameNetNode(a, pn)) own = true;
    if (own) return config.systemName;
  }
  int e;
  if (pointNet && a.point > 0 && inMainZone(a) && sameNetNode(a, main)) {
    // Our points are listed under the private point net, not under the boss node.
    e = findNode(a.zone, pn.net, a.point);
  } else {
    e = findNode(a.zone, a.net, a.node);
  }
  NodelistDataRecord r;
  if (e < 0 || e >= count() || !readNodelistRecord(e, r)) return std::string(kUnknownSystem);
  return dataRecordText(r);
}

bool isUnlisted(const NetAddress& a) { return findNode(a.zone, a.net, a.node) <= 0; }

void fillZone(NetAddress& a) {
  if (a.zone != 0) return;
  if (count() == 0) {
    a.zone = mainZone();
    return;
  }
  if (a.node < 0) return;
  const int e = entryFor(0, a.net, a.node);
  if (e > 0) a.zone = zoneOf(lookup(), e);
}

int16_t zoneAtEntry(int e) {
  // From entry 1, as the look-ups: entry 0 is the placeholder, whatever a damaged index holds
  // there, so the browser never shows an address that findNode places in another zone.
  if (count() == 0) return mainZone();
  e = std::min(e, count() - 1);
  return e < 1 ? mainZone() : zoneOf(lookup(), e);
}

void resetNodelistState() {
  closeNodelist();
  nodelistState = NodelistState{};
}

}  // namespace kavel
