// The version 6 nodelist files as the mailer's nodelist processor leaves them: NODELIST.IDX,
// 4-byte records of node and net, and NODELIST.DAT, 128-byte records read by number. Pure
// byte layouts, with no file access, so the compiler writes exactly what the reader reads and
// every parser can be fed raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavel {

constexpr std::string_view kNodelistIndexName = "NODELIST.IDX";
constexpr std::string_view kNodelistDataName = "NODELIST.DAT";

// Node field values of the index that are not node numbers.
constexpr int16_t kIndexZoneEntry = -2;
constexpr int16_t kIndexRegionEntry = -1;
constexpr int16_t kIndexHostEntry = 0;

struct NodelistIndexEntry {
  int16_t node = 0;  // -2 zone, -1 region, 0 net host, above 0 a node
  int16_t net = 0;   // the zone number of a zone entry, the region number of a region entry
  bool operator==(const NodelistIndexEntry&) const = default;
};

constexpr size_t kIndexRecordSize = 4;

// Every whole record of the bytes of an index file; a cut last record is dropped.
std::vector<NodelistIndexEntry> parseNodelistIndex(std::string_view bytes);
// Appends one record (node, then net, little-endian).
void appendIndexEntry(std::string& out, const NodelistIndexEntry& e);

// Matching reads region entries and other small negative markers (and zone entries) as node 0,
// so a coordinator is found as Z:Z/0 or R/0.
inline int16_t matchNode(int16_t node) { return node >= -15 && node <= -1 ? 0 : node; }

// ---- NODELIST.DAT ---------------------------------------------------------------------------

constexpr size_t kDataRecordSize = 128;
constexpr size_t kDataOffNet = 0;
constexpr size_t kDataOffNode = 2;
constexpr size_t kDataOffCost = 4;
constexpr size_t kDataOffName = 6;        // 34 bytes
constexpr size_t kDataNameSize = 34;
constexpr size_t kDataOffPhone = 40;      // 40 bytes
constexpr size_t kDataPhoneSize = 40;
constexpr size_t kDataOffLocation = 80;   // 30 bytes
constexpr size_t kDataLocationSize = 30;
constexpr size_t kDataOffHubNode = 120;
constexpr size_t kDataOffBaudRate = 122;  // one byte: baud / 300
constexpr size_t kDataOffFlags = 124;

// The fields KAVEL reads, and the ones the compiler fills besides them.
struct NodelistDataRecord {
  int16_t net = 0;
  int16_t node = 0;
  std::string name;      // at most 34, up to the first NUL
  std::string location;  // at most 30, up to the first NUL
  std::string phone;     // written by the compiler; KAVEL does not read it
  int16_t hubNode = 0;
  uint8_t baudBy300 = 0;
  uint16_t flags = 0;
};

// Version 6 flag bits of the record (what the entry's keyword and its CM flag say).
constexpr uint16_t kDataFlagHub = 0x0001;
constexpr uint16_t kDataFlagHost = 0x0002;
constexpr uint16_t kDataFlagRegion = 0x0004;
constexpr uint16_t kDataFlagZone = 0x0008;
constexpr uint16_t kDataFlagCm = 0x0010;

// Reads a record from its bytes; false when fewer than 128 bytes are given (a data file
// shorter than the index). Name and location end at their first NUL or at their field's end.
bool parseDataRecord(std::string_view bytes, NodelistDataRecord& out);
// Appends exactly 128 bytes. Texts are cut so that each keeps a terminating NUL, which every
// reader of the format finds, also those that expect one.
void appendDataRecord(std::string& out, const NodelistDataRecord& r);

// The same from the text fields of a raw nodelist line, in which '_' stands for a blank.
void appendRawDataRecord(std::string& out, int16_t net, int16_t node, std::string_view name,
                         std::string_view location, std::string_view phone, int16_t hubNode,
                         uint8_t baudBy300, uint16_t flags);

// "name, location": the system text of an entry.
std::string dataRecordText(const NodelistDataRecord& r);

}  // namespace kavel
