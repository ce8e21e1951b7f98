// The nodelist as KAVEL uses it: the index held wholly in memory, the data file open for the
// whole run and read one record at a time, and the look-ups that name the systems behind
// addresses. The files are never written here.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "address/nodelist_files.h"
#include "core/header.h"

namespace kavel {

constexpr std::string_view kUnknownSystem = "(Unknown System)";
// Memory that loading the index must leave free (the same reserve as the area table's).
constexpr uint32_t kNodelistReserve = 30000;

// The look-ups' own view of the index, made when it is loaded: every entry 1..count - 1 by
// (net, node as matched) with its entry number, sorted, so a look-up is a binary search and
// not a walk; and the zone in effect at each entry.
struct NodelistLookup {
  struct Key {
    int16_t net;
    int16_t node;  // matchNode of the entry's node field
    int32_t entry;
  };
  std::vector<Key> keys;
  // The net of the last zone entry from 1 up to e, or kNoZoneEntry before the first one (the
  // main zone in force then applies).
  static constexpr int32_t kNoZoneEntry = INT32_MIN;
  std::vector<int32_t> zones;
};

struct NodelistState {
  std::vector<NodelistIndexEntry> index;  // count = index.size(); 0 = no index
  NodelistLookup lookup;                  // made from index
  bool present = false;                   // both files opened at start-up
  int dataFd = -1;                        // NODELIST.DAT, open for the whole run
  bool dataInMemory = false;              // the data file was handed over as bytes
  std::string dataBytes;
};
extern NodelistState nodelistState;

// Start-up step: with an empty nodelistPath nothing is opened and the result is 0. Otherwise
// NODELIST.IDX must open (it is closed again) and NODELIST.DAT must open (it stays open);
// either failing gives 2 ("No Nodelist file found") with the nodelist marked absent.
uint8_t openNodelist();
// Start-up step: without the files the index stays empty and the result is 0. Otherwise the
// whole index is read into memory, announced on the console with the line
// Reading "<nodelistPath>Nodelist.idx"; 4 ("Can't load Nodelist.idx into memory") when it
// would not leave the reserve free or cannot be read.
uint8_t loadNodelistIndex();
// Closes the data file (shut-down).
void closeNodelist();

// The same state from bytes, for tests and fuzzing: the index and data file contents as they
// would be on disk; the nodelist counts as present.
void useNodelistBytes(std::string_view indexBytes, std::string_view dataBytes);

// Data record n (0-based, as the index entry numbers); false when the data file does not hold
// it whole.
bool readNodelistRecord(int n, NodelistDataRecord& out);

// The first index entry from 1 on that matches zone, net and node in the zone in effect; -1
// when none does, 0 when there is no index. Zone 0 takes the first match in our main zone,
// else the first in any zone.
int findNode(int16_t zone, int16_t net, int16_t node);

// The system text of an address: empty without an index; with ownName our system name for
// one of our own addresses; else the entry's "name, location", or "(Unknown System)".
std::string nodeText(const NetAddress& a, bool ownName);

// No index entry (or no index) names the address.
bool isUnlisted(const NetAddress& a);

// Gives an address without zone the zone under which the nodelist lists it, our main zone
// first (the main zone without an index); unlisted addresses keep zone 0.
void fillZone(NetAddress& a);

// The zone in effect at index entry e: the last zone entry from 1 up to e, else the main zone.
int16_t zoneAtEntry(int e);

void resetNodelistState();

}  // namespace kavel
