// Test support for the addressing folder: a clean state on the headless screen and a small
// nodelist built in memory entry by entry.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "address/address_state.h"
#include "address/nodelist.h"
#include "address/nodelist_files.h"
#include "core/config.h"
#include "support/test_support.h"
#include "ui/headless.h"

namespace kavel::testing {

struct TestEntry {
  int16_t node;  // index node field: -2 zone, -1 region, 0 host, above 0 a node
  int16_t net;
  const char* name;
  const char* location;
};

// The index and data bytes of the entries, with the placeholder entry 0 in front.
inline void buildNodelist(const std::vector<TestEntry>& entries, std::string& index,
                          std::string& data) {
  index.clear();
  data.clear();
  appendIndexEntry(index, {});
  appendDataRecord(data, {});
  for (const TestEntry& e : entries) {
    appendIndexEntry(index, {e.node, e.net});
    NodelistDataRecord r;
    r.net = e.net;
    r.node = e.node > 0 ? e.node : 0;
    r.name = e.name;
    r.location = e.location;
    appendDataRecord(data, r);
  }
}

inline void useNodelist(const std::vector<TestEntry>& entries) {
  std::string index, data;
  buildNodelist(entries, index, data);
  useNodelistBytes(index, data);
}

// Zone 2 with two regions, hosts and hubs, our point net, then zone 1. Entry numbers are the
// positions in this list (from 1).
inline const std::vector<TestEntry>& sampleNodelist() {
  static const std::vector<TestEntry> entries = {
      {-2, 2, "Europe ZC", "Amsterdam"},      // 1  2:2/0
      {-1, 24, "Region 24", "Berlin"},        // 2  2:24/0
      {0, 2400, "Net 2400", "Hamburg"},       // 3  2:2400/0
      {10, 2400, "Hub North", "Kiel"},        // 4
      {-1, 28, "Region 28", "Utrecht"},       // 5  2:28/0
      {0, 280, "Net 280", "Utrecht"},         // 6
      {1, 280, "Hub Utrecht", "Utrecht"},     // 7
      {5, 280, "Bobs BBS", "Utrecht"},        // 8
      {1234, 280, "Our Boss", "De Bilt"},     // 9
      {0, 999, "Our Point Net", "De Bilt"},   // 10
      {5, 999, "Our Point Five", "Attic"},    // 11
      {-2, 1, "North America ZC", "St Louis"},// 12 1:1/0
      {0, 280, "Zone One 280", "Boston"},     // 13
      {5, 280, "Zone One Five", "Cambridge"}, // 14
  };
  return entries;
}

inline void resetAddressTest() {
  testing::resetProgram();
  resetAddressState();
  headlessStart();
  config.systemName = "Test System";
  config.mainAddress = NetAddress{2, 280, 1234, 0};
  ownAddresses.clear();
  addOwnAddress(config.mainAddress);
}

}  // namespace kavel::testing
