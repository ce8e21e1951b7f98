#include "address/nodelist_files.h"

#include <algorithm>

namespace kavel {

namespace {

int16_t word(std::string_view b, size_t off) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(b[off])) |
                              static_cast<uint16_t>(static_cast<uint8_t>(b[off + 1])) << 8);
}

void putWord(std::string& out, size_t off, uint16_t v) {
  out[off] = static_cast<char>(v & 0xFF);
  out[off + 1] = static_cast<char>(v >> 8);
}

std::string field(std::string_view b, size_t off, size_t size) {
  std::string_view f = b.substr(off, size);
  size_t nul = f.find('\0');
  return std::string(nul == std::string_view::npos ? f : f.substr(0, nul));
}

void putField(std::string& out, size_t off, size_t size, std::string_view text) {
  std::string_view t = text.substr(0, std::min(text.size(), size - 1));
  std::copy(t.begin(), t.end(), out.begin() + static_cast<std::ptrdiff_t>(off));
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
  putWord(out, off, static_cast<uint16_t>(e.node));
  putWord(out, off + 2, static_cast<uint16_t>(e.net));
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
  size_t base = out.size();
  out.resize(base + kDataRecordSize, '\0');
  std::string rec(kDataRecordSize, '\0');
  putWord(rec, kDataOffNet, static_cast<uint16_t>(r.net));
  putWord(rec, kDataOffNode, static_cast<uint16_t>(r.node));
  putField(rec, kDataOffName, kDataNameSize, r.name);
  putField(rec, kDataOffPhone, kDataPhoneSize, r.phone);
  putField(rec, kDataOffLocation, kDataLocationSize, r.location);
  putWord(rec, kDataOffHubNode, static_cast<uint16_t>(r.hubNode));
  rec[kDataOffBaudRate] = static_cast<char>(r.baudBy300);
  putWord(rec, kDataOffFlags, r.flags);
  std::copy(rec.begin(), rec.end(), out.begin() + static_cast<std::ptrdiff_t>(base));
}

std::string dataRecordText(const NodelistDataRecord& r) { return r.name + ", " + r.location; }

}  // namespace kavel
