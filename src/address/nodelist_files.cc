#include "address/nodelist_files.h"

#include <algorithm>

namespace kavel {

namespace {

int16_t word(std::string_view b, size_t off) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(b[off])) |
                              static_cast<uint16_t>(static_cast<uint8_t>(b[off + 1])) << 8);
}


std::string field(std::string_view b, size_t off, size_t size) {
  std::string_view f = b.substr(off, size);
  size_t nul = f.find('\0');
  return std::string(nul == std::string_view::npos ? f : f.substr(0, nul));
}

void putWord(char* rec, size_t off, uint16_t v) {
  rec[off] = static_cast<char>(v & 0xFF);
  rec[off + 1] = static_cast<char>(v >> 8);
}

// A text field keeps a terminating NUL; with underscores, '_' is written as a blank.
void putField(char* rec, size_t off, size_t size, std::string_view text, bool underscores) {
  const size_t n = std::min(text.size(), size - 1);
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    rec[off + i] = underscores && c == '_' ? ' ' : c;
  }
}

// Appends one record, written in place: a compiled world nodelist has tens of thousands.
void appendRecord(std::string& out, int16_t net, int16_t node, std::string_view name,
                  std::string_view location, std::string_view phone, int16_t hubNode,
                  uint8_t baudBy300, uint16_t flags, bool underscores) {
  const size_t base = out.size();
  out.resize(base + kDataRecordSize, '\0');
  char* rec = out.data() + base;
  putWord(rec, kDataOffNet, static_cast<uint16_t>(net));
  putWord(rec, kDataOffNode, static_cast<uint16_t>(node));
  putField(rec, kDataOffName, kDataNameSize, name, underscores);
  putField(rec, kDataOffPhone, kDataPhoneSize, phone, underscores);
  putField(rec, kDataOffLocation, kDataLocationSize, location, underscores);
  putWord(rec, kDataOffHubNode, static_cast<uint16_t>(hubNode));
  rec[kDataOffBaudRate] = static_cast<char>(baudBy300);
  putWord(rec, kDataOffFlags, flags);
}

}  // namespace

std::vector<NodelistIndexEntry> parseNodelistIndex(std::string_view bytes) {
  std::vector<NodelistIndexEntry> entries;
  entries.reserve(bytes.size() / kIndexRecordSize);
  for (size_t off = 0; off + kIndexRecordSize <= bytes.size(); off += kIndexRecordSize) {
    entries.push_back({word(bytes, off), word(bytes, off + 2)});
  }
  return entries;
}

void appendIndexEntry(std::string& out, const NodelistIndexEntry& e) {
  size_t off = out.size();
  out.resize(off + kIndexRecordSize);
  putWord(out.data() + off, 0, static_cast<uint16_t>(e.node));
  putWord(out.data() + off, 2, static_cast<uint16_t>(e.net));
}

bool parseDataRecord(std::string_view bytes, NodelistDataRecord& out) {
  if (bytes.size() < kDataRecordSize) return false;
  out = NodelistDataRecord{};
  out.net = word(bytes, kDataOffNet);
  out.node = word(bytes, kDataOffNode);
  out.name = field(bytes, kDataOffName, kDataNameSize);
  out.phone = field(bytes, kDataOffPhone, kDataPhoneSize);
  out.location = field(bytes, kDataOffLocation, kDataLocationSize);
  out.hubNode = word(bytes, kDataOffHubNode);
  out.baudBy300 = static_cast<uint8_t>(bytes[kDataOffBaudRate]);
  out.flags = static_cast<uint16_t>(word(bytes, kDataOffFlags));
  return true;
}

void appendDataRecord(std::string& out, const NodelistDataRecord& r) {
  appendRecord(out, r.net, r.node, r.name, r.location, r.phone, r.hubNode, r.baudBy300, r.flags,
               false);
}

void appendRawDataRecord(std::string& out, int16_t net, int16_t node, std::string_view name,
                         std::string_view location, std::string_view phone, int16_t hubNode,
                         uint8_t baudBy300, uint16_t flags) {
  appendRecord(out, net, node, name, location, phone, hubNode, baudBy300, flags, true);
}

std::string dataRecordText(const NodelistDataRecord& r) { return r.name + ", " + r.location; }

}  // namespace kavel
