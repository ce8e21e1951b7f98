#include "address/nodelist.h"

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "address/address_test_util.h"
#include "address/point_net.h"
#include "address/user_list.h"
#include "platform/overrides.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace kavel {
namespace {

using testing::sampleNodelist;
using testing::useNodelist;

class NodelistTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::resetAddressTest(); }
  void TearDown() override {
    resetAddressState();
    platformOverrides.consoleCapture = nullptr;
  }
};

TEST_F(NodelistTest, FindNodeWalksTheIndexInItsZones) {
  useNodelist(sampleNodelist());
  struct Case {
    NetAddress a;
    int entry;
  } cases[] = {
      {{2, 2, 0, 0}, 1},        // a zone coordinator as Z:Z/0
      {{0, 24, 0, 0}, 2},       // a region coordinator as R/0
      {{2, 2400, 0, 0}, 3},     // a net host
      {{2, 280, 5, 0}, 8},
      {{0, 280, 5, 0}, 8},      // any zone: the first match
      {{1, 280, 5, 0}, 14},     // the zone decides
      {{1, 280, 0, 0}, 13},
      {{3, 280, 5, 0}, -1},     // no such zone
      {{2, 280, 6, 0}, -1},
      {{1, 1, 0, 0}, 12},
      {{2, 1, 0, 0}, -1},       // zone 1's coordinator is not in zone 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(formatAddress(c.a));
    EXPECT_EQ(findNode(c.a.zone, c.a.net, c.a.node), c.entry);
    EXPECT_EQ(isUnlisted(c.a), c.entry <= 0);
  }
}

TEST_F(NodelistTest, HostOrRegionWhicheverComesFirst) {
  // Region 28 and net 28 in one zone: 28/0 names the one listed first.
  useNodelist({{-2, 2, "Zone", "Z"}, {0, 28, "Net 28", "A"}, {-1, 28, "Region 28", "B"}});
  EXPECT_EQ(findNode(2, 28, 0), 2);
  useNodelist({{-2, 2, "Zone", "Z"}, {-1, 28, "Region 28", "B"}, {0, 28, "Net 28", "A"}});
  EXPECT_EQ(nodeText({2, 28, 0, 0}, false), "Region 28, B");
}

TEST_F(NodelistTest, NodeTextOfOwnUnknownAndZoneLessAddresses) {
  useNodelist(sampleNodelist());
  config.pointNetAddress = NetAddress{0, 999, 0, 0};  // we are a node with points on net 999
  struct Case {
    const char* what;
    NetAddress a;
    bool ownName;
    const char* text;
  } cases[] = {
      {"own address", {2, 280, 1234, 0}, true, "Test System"},
      {"own address, zone 0", {0, 280, 1234, 0}, true, "Test System"},
      {"own address without the own rule", {2, 280, 1234, 0}, false, "Our Boss, De Bilt"},
      {"own address in another zone", {1, 280, 1234, 0}, true, "(Unknown System)"},
      {"own point net", {0, 999, 0, 0}, true, "Test System"},
      {"own point, under the point net", {2, 280, 1234, 5}, true, "Our Point Five, Attic"},
      {"own point, zone 0", {0, 280, 1234, 5}, false, "Our Point Five, Attic"},
      {"own point not listed", {2, 280, 1234, 6}, true, "(Unknown System)"},
      {"a point of another node: its node", {2, 280, 5, 3}, true, "Bobs BBS, Utrecht"},
      {"unknown", {2, 280, 77, 0}, true, "(Unknown System)"},
      {"zone 0 is any zone", {0, 2400, 10, 0}, true, "Hub North, Kiel"},
      {"the zone decides", {1, 280, 5, 0}, true, "Zone One Five, Cambridge"},
      {"zone 0 of the main zone's node", {0, 280, 5, 0}, true, "Bobs BBS, Utrecht"},
      {"all zero", {0, 0, 0, 0}, true, "(Unknown System)"},
  };
  for (const Case& c : cases) EXPECT_EQ(nodeText(c.a, c.ownName), c.text) << c.what;

  // Without an index there is no text at all.
  resetNodelistState();
  EXPECT_EQ(nodeText({2, 280, 5, 0}, true), "");
  EXPECT_EQ(nodeText({2, 280, 1234, 0}, true), "");
}

TEST_F(NodelistTest, OwnPointAsAPointSystem) {
  useNodelist(sampleNodelist());
  // We are point 5 of 2:280/1234, filed under point net 999.
  config.mainAddress = NetAddress{2, 280, 1234, 5};
  config.pointNetAddress = NetAddress{0, 999, 5, 0};
  EXPECT_EQ(nodeText({2, 280, 1234, 5}, true), "Test System");
  EXPECT_EQ(nodeText({0, 999, 5, 0}, true), "Test System");
  EXPECT_EQ(nodeText({2, 280, 1234, 5}, false), "Our Point Five, Attic");
  EXPECT_EQ(nodeText({2, 280, 1234, 0}, false), "Our Boss, De Bilt");
}

TEST_F(NodelistTest, AfterAnAkaSwitchThePointNetNoLongerApplies) {
  useNodelist(sampleNodelist());
  config.mainAddress = NetAddress{2, 280, 1234, 5};
  config.pointNetAddress = NetAddress{0, 999, 5, 0};
  EXPECT_TRUE(pointNetInForce());
  EXPECT_EQ(pointNetAddressInForce(), (NetAddress{0, 999, 5, 0}));

  setMainAddressInForce({2, 280, 5, 0});
  EXPECT_FALSE(pointNetInForce());
  EXPECT_EQ(pointNetAddressInForce(), (NetAddress{2, 280, 5, 0}));
  // A point of the node now in force is named from that node, not from net 999.
  EXPECT_EQ(nodeText({2, 280, 5, 5}, false), "Bobs BBS, Utrecht");
  EXPECT_EQ(nodeText({0, 999, 5, 0}, true), "Our Point Five, Attic");

  // Back on the configured boss the point net applies again.
  setMainAddressInForce({2, 280, 1234, 5});
  EXPECT_TRUE(pointNetInForce());
  EXPECT_EQ(nodeText({0, 999, 5, 0}, true), "Test System");
  EXPECT_EQ(akaState.configuredMain, (NetAddress{2, 280, 1234, 5}));
}

TEST_F(NodelistTest, FillZoneGivesTheZoneTheNodelistListsTheAddressIn) {
  struct Case {
    NetAddress a;
    int16_t zone;
  } cases[] = {
      {{0, 280, 5, 0}, 2},   // the first listing
      {{0, 1, 0, 0}, 1},     // zone 1's coordinator
      {{0, 24, 0, 0}, 2},    // a region entry counts as node 0
      {{0, 280, 77, 0}, 0},  // unlisted: no zone
      {{0, 280, -3, 0}, 0},  // a negative node is never looked up
      {{1, 280, 1, 0}, 1},   // a zone given stays
  };
  useNodelist(sampleNodelist());
  for (const Case& c : cases) {
    NetAddress a = c.a;
    fillZone(a);
    EXPECT_EQ(a.zone, c.zone) << formatAddress(c.a);
  }
  // Without an index the main zone, and 2:280/1 stays.
  resetNodelistState();
  NetAddress a{0, 280, 77, 0}, b{2, 280, 1, 0};
  fillZone(a);
  fillZone(b);
  EXPECT_EQ(a.zone, 2);
  EXPECT_EQ(b, (NetAddress{2, 280, 1, 0}));
}

TEST_F(NodelistTest, ZoneLessLookUpsTryOurZoneFirst) {
  // The sample lists zone 2 first, then zone 1; both have a 280/5. We are in zone 1.
  useNodelist(sampleNodelist());
  config.mainAddress = NetAddress{1, 280, 1, 0};
  struct Case {
    NetAddress a;
    int entry;
    int16_t zone;
    const char* text;
  } cases[] = {
      {{0, 280, 5, 0}, 14, 1, "Zone One Five, Cambridge"},  // ours, though listed second
      {{0, 2400, 10, 0}, 4, 2, "Hub North, Kiel"},          // only in another zone
      {{2, 280, 5, 0}, 8, 2, "Bobs BBS, Utrecht"},          // a zone given decides
      {{0, 280, 77, 0}, -1, 0, "(Unknown System)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(formatAddress(c.a));
    EXPECT_EQ(findNode(c.a.zone, c.a.net, c.a.node), c.entry);
    EXPECT_EQ(nodeText(c.a, false), c.text);
    NetAddress a = c.a;
    fillZone(a);
    EXPECT_EQ(a.zone, c.a.zone != 0 ? c.a.zone : c.zone);
  }
}

TEST_F(NodelistTest, NoNodelistConfigured) {
  config.nodelistPath.clear();
  EXPECT_EQ(openNodelist(), 0);
  EXPECT_EQ(loadNodelistIndex(), 0);
  EXPECT_FALSE(nodelistState.present);
  EXPECT_EQ(findNode(2, 280, 1), 0);
  EXPECT_TRUE(isUnlisted({2, 280, 1, 0}));
  EXPECT_EQ(nodeText({2, 280, 1, 0}, true), "");
}

class NodelistFilesTest : public NodelistTest {
 protected:
  void SetUp() override {
    NodelistTest::SetUp();
    tmp_ = std::make_unique<testing::TempDir>("kavel-nl");
    dir_ = tmp_->path;
    config.nodelistPath = dir_;
    platformOverrides.consoleCapture = &console_;
  }
  void TearDown() override {
    NodelistTest::TearDown();
    tmp_.reset();
  }
  void write(const std::string& name, const std::string& bytes) {
    ASSERT_EQ(writeFileAtomic(dir_ + name, bytes), 0);
  }
  std::unique_ptr<testing::TempDir> tmp_;
  std::string dir_, console_;
};

TEST_F(NodelistFilesTest, StartUpStepsGiveTheirCodes) {
  std::string index, data;
  testing::buildNodelist(sampleNodelist(), index, data);
  EXPECT_EQ(openNodelist(), 2);  // neither file
  write("NODELIST.IDX", index);
  EXPECT_EQ(openNodelist(), 2);  // no data file
  EXPECT_FALSE(nodelistState.present);
  EXPECT_EQ(loadNodelistIndex(), 0);
  EXPECT_TRUE(nodelistState.index.empty());
  write("nodelist.dat", data);   // found whatever the case of its name
  ASSERT_EQ(openNodelist(), 0);
  EXPECT_TRUE(nodelistState.present);

  platformOverrides.freeMemory = static_cast<int64_t>(index.size()) + kNodelistReserve;
  EXPECT_EQ(loadNodelistIndex(), 4);
  platformOverrides.freeMemory = -1;
  console_.clear();
  ASSERT_EQ(loadNodelistIndex(), 0);
  EXPECT_EQ(console_, "Reading \"" + dir_ + "Nodelist.idx\"\n");
  EXPECT_EQ(nodelistState.index.size(), sampleNodelist().size() + 1);
  EXPECT_EQ(nodeText({2, 280, 5, 0}, false), "Bobs BBS, Utrecht");
  closeNodelist();
  EXPECT_EQ(nodeText({2, 280, 5, 0}, false), "(Unknown System)");
}

TEST_F(NodelistFilesTest, NoCapOnTheNumberOfEntries) {
  // More entries than a 64 KB block held: every one is loaded and found.
  std::vector<testing::TestEntry> many{{-2, 2, "Zone", "Z"}};
  for (int net = 1; net <= 20; ++net) {
    many.push_back({0, static_cast<int16_t>(net), "Host", "H"});
    for (int node = 1; node <= 1000; ++node)
      many.push_back({static_cast<int16_t>(node), static_cast<int16_t>(net), "N", "L"});
  }
  std::string index, data;
  testing::buildNodelist(many, index, data);
  write("NODELIST.IDX", index);
  write("NODELIST.DAT", data);
  ASSERT_EQ(openNodelist(), 0);
  ASSERT_EQ(loadNodelistIndex(), 0);
  ASSERT_EQ(nodelistState.index.size(), many.size() + 1);
  EXPECT_GT(nodelistState.index.size() * 4, 65536u);
  EXPECT_EQ(findNode(2, 20, 1000), static_cast<int>(many.size()));
  EXPECT_EQ(nodeText({2, 20, 1000, 0}, false), "N, L");
}

// Damaged files: each gives the documented fallback, never a read past what is there.
TEST_F(NodelistTest, DamagedIndexAndDataFiles) {
  std::string index, data;
  testing::buildNodelist(sampleNodelist(), index, data);
  struct Case {
    const char* what;
    std::string index;
    std::string data;
    NetAddress a;
    const char* text;
  } cases[] = {
      {"data file shorter than the index", index, data.substr(0, 128 * 8), {2, 280, 5, 0},
       "(Unknown System)"},
      {"data record cut in the middle", index, data.substr(0, 128 * 8 + 100), {2, 280, 5, 0},
       "(Unknown System)"},
      {"no data file at all", index, "", {2, 280, 5, 0}, "(Unknown System)"},
      {"index cut inside a record", index.substr(0, 4 * 8 + 3), data, {2, 280, 5, 0},
       "(Unknown System)"},
      {"index ends just after the entry", index.substr(0, 4 * 9), data, {2, 280, 5, 0},
       "Bobs BBS, Utrecht"},
      {"index of one byte", "x", data, {2, 280, 5, 0}, ""},
      {"index with only the placeholder", index.substr(0, 4), data, {2, 280, 5, 0},
       "(Unknown System)"},
  };
  for (const Case& c : cases) {
    useNodelistBytes(c.index, c.data);
    EXPECT_EQ(nodeText(c.a, false), c.text) << c.what;
  }

  // Texts without NULs end at their field's end.
  std::string full(128, 'A');
  full[0] = 5;  // net 5
  full[1] = 0;
  full[2] = 1;  // node 1
  full[3] = 0;
  std::string idx;
  appendIndexEntry(idx, {});
  appendIndexEntry(idx, {1, 5});
  useNodelistBytes(idx, std::string(128, '\0') + full);
  EXPECT_EQ(nodeText({0, 5, 1, 0}, false), std::string(34, 'A') + ", " + std::string(30, 'A'));

  // Entries with numbers no nodelist holds (negative nets, node -2 without a zone before it).
  std::string odd;
  appendIndexEntry(odd, {});
  appendIndexEntry(odd, {7, -5});
  appendIndexEntry(odd, {-2, -32768});
  appendIndexEntry(odd, {-16, 9});
  useNodelistBytes(odd, std::string(128 * 4, '\0'));
  EXPECT_EQ(findNode(0, -5, 7), -1);  // a negative net is never matched
  EXPECT_EQ(findNode(0, 9, -16), 3);
  EXPECT_EQ(zoneAtEntry(3), -32768);

  // Entry 0 is the placeholder even when a damaged index holds a zone entry there: the zone
  // the browser shows for an entry is the one findNode finds it in.
  std::string zoneFirst;
  appendIndexEntry(zoneFirst, {-2, 7});
  appendIndexEntry(zoneFirst, {5, 280});
  useNodelistBytes(zoneFirst, std::string(128 * 2, '\0'));
  EXPECT_EQ(zoneAtEntry(1), config.mainAddress.zone);
  EXPECT_EQ(findNode(zoneAtEntry(1), 280, 5), 1);
  EXPECT_EQ(findNode(7, 280, 5), -1);
}

TEST(NodelistFormat, RecordsRoundTrip) {
  NodelistDataRecord r;
  r.net = -1;
  r.node = 32767;
  r.name = std::string(50, 'n');
  r.location = "Utrecht";
  r.phone = "31-30-555";
  r.hubNode = 12;
  r.baudBy300 = 112;
  r.flags = kDataFlagHub | kDataFlagCm;
  std::string bytes;
  appendDataRecord(bytes, r);
  ASSERT_EQ(bytes.size(), kDataRecordSize);
  NodelistDataRecord back;
  ASSERT_TRUE(parseDataRecord(bytes, back));
  EXPECT_EQ(back.net, -1);
  EXPECT_EQ(back.node, 32767);
  EXPECT_EQ(back.name, std::string(33, 'n'));  // the field keeps its NUL
  EXPECT_EQ(back.location, "Utrecht");
  EXPECT_EQ(back.phone, "31-30-555");
  EXPECT_EQ(back.hubNode, 12);
  EXPECT_EQ(back.baudBy300, 112);
  EXPECT_EQ(back.flags, kDataFlagHub | kDataFlagCm);
  EXPECT_FALSE(parseDataRecord(bytes.substr(0, 127), back));

  std::string idx;
  appendIndexEntry(idx, {-2, 2});
  EXPECT_EQ(idx, std::string("\xFE\xFF\x02\x00", 4));
  EXPECT_EQ(parseNodelistIndex(idx + "\x01"), (std::vector<NodelistIndexEntry>{{-2, 2}}));
}

}  // namespace
}  // namespace kavel

namespace kavel {
namespace {

// The look-ups search a sorted view of the index: on random indexes full of repeated nets,
// zones and markers they give what a walk of the index in order gives.
TEST(NodelistBytes, SortedLookUpsAnswerAsAWalkInIndexOrder) {
  testing::resetAddressTest();
  config.mainAddress = NetAddress{2, 280, 1, 0};
  uint32_t seed = 99;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  const int16_t nodes[] = {-32768, -16, -15, -2, -2, -1, 0, 0, 1, 2, 3, 5};
  const int16_t nets[] = {-3, 0, 1, 2, 3, 280, 280, 281};
  for (int round = 0; round < 200; ++round) {
    std::vector<NodelistIndexEntry> index(1 + next() % 60);
    std::string bytes;
    for (NodelistIndexEntry& e : index) {
      e = {nodes[next() % std::size(nodes)], nets[next() % std::size(nets)]};
      appendIndexEntry(bytes, e);
    }
    useNodelistBytes(bytes, "");
    // The zone in effect at each entry, entry 0 never counted.
    std::vector<int16_t> zone(index.size(), config.mainAddress.zone);
    for (size_t e = 1; e < index.size(); ++e) {
      zone[e] = index[e].node == kIndexZoneEntry ? index[e].net : zone[e - 1];
      ASSERT_EQ(zoneAtEntry(static_cast<int>(e)), zone[e]) << round << " entry " << e;
    }
    for (int16_t z : {0, 1, 2, 3, 280}) {
      for (int16_t net : nets) {
        for (int16_t node : {-16, -1, 0, 1, 2, 5}) {
          // A walk in index order; an address without zone is looked for in our zone first.
          auto walkIn = [&](int16_t zz, bool anyNet) {
            for (size_t e = 1; e < index.size(); ++e) {
              if ((anyNet || index[e].net >= 0) && index[e].net == net &&
                  matchNode(index[e].node) == node && (zz == 0 || zz == zone[e]))
                return static_cast<int>(e);
            }
            return -1;
          };
          auto zoneFirst = [&](bool anyNet) {
            const int ours = walkIn(config.mainAddress.zone, anyNet);
            return ours >= 0 ? ours : walkIn(0, anyNet);
          };
          const int walk = z != 0 ? walkIn(z, false) : zoneFirst(false);
          ASSERT_EQ(findNode(z, net, node), walk) << round << " " << z << ":" << net << "/" << node;
          if (z != 0 || node < 0) continue;
          NetAddress a{0, net, node, 0};
          fillZone(a);
          const int first = zoneFirst(true);
          EXPECT_EQ(a.zone, first > 0 ? zone[static_cast<size_t>(first)] : 0) << round;
        }
      }
    }
  }
  resetAddressState();
}

// Arbitrary bytes as index, data file and user list: answers, never a crash or a read past
// the bytes given (the sanitizer build checks the latter). A fixed seed keeps it repeatable.
TEST(NodelistBytes, ArbitraryBytesGiveAnswers) {
  testing::resetAddressTest();
  uint32_t seed = 2024;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  auto bytes = [&](size_t max, const char* alphabet) {
    std::string s(next() % (max + 1), '\0');
    const size_t n = std::strlen(alphabet);
    for (char& c : s) c = n ? alphabet[next() % n] : static_cast<char>(next() >> 24);
    return s;
  };
  for (int round = 0; round < 500; ++round) {
    useNodelistBytes(bytes(64, ""), bytes(700, ""));
    const NetAddress a{static_cast<int16_t>(next()), static_cast<int16_t>(next() % 8),
                       static_cast<int16_t>(next() % 8), static_cast<int16_t>(next() % 3)};
    nodeText(a, round % 2 == 0);
    NetAddress z{0, a.net, a.node, 0};
    fillZone(z);
    zoneAtEntry(static_cast<int>(next() % 40));

    const std::string list = bytes(400, "Ab, \r\n1:2/3.");
    UserList ul;
    if (openUserListBytes(list, ul)) {
      UserEntry e;
      findUserKey(ul, userSearchKey(bytes(12, "ab ")), e);
      std::string rec;
      for (uint32_t i = 0; i < ul.count; ++i)
        if (ul.read(i, rec)) parseUserRecord(rec, ul);
    }
  }
  resetAddressState();
}

}  // namespace
}  // namespace kavel
