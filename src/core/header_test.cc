#include "core/header.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "core/config.h"
#include "platform/overrides.h"
#include "platform/platform.h"

namespace kavel {
namespace {

class HeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetCoreState();
    config.mainAddress = {2, 280, 1, 0};
  }
  void TearDown() override { platformOverrides.clock.reset(); }
};

// Reads a fixture of hex byte pairs; "#" comments to the end of the line.
std::string readHexFixture(const std::string& name) {
  std::ifstream in(KAVEL_SOURCE_DIR "/tests/fixtures/core/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::string out, line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string w;
    while (words >> w) out.push_back(static_cast<char>(std::stoi(w, nullptr, 16)));
  }
  return out;
}

TEST_F(HeaderTest, ParseAddressTable) {
  struct Case {
    const char* text;
    bool defaultNet;
    NetAddress want;
  } cases[] = {
      {"2:280/1234.5@fidonet", false, {2, 280, 1234, 5}},
      {"  2:280/1234.5@fidonet.org  ", true, {2, 280, 1234, 5}},
      {"1234", true, {0, 280, 1234, 0}},
      {"1234", false, {0, 0, 1234, 0}},
      {"abc/x", true, {0, 0, 0, 0}},
      {"", true, {0, 0, 0, 0}},
      {"280/1", false, {0, 280, 1, 0}},
      {"1:105/6", true, {1, 105, 6, 0}},
      {".5", true, {0, 0, 0, 5}},              // node 0: no net default
      {"0", true, {0, 0, 0, 0}},
      {"3:/7", true, {3, 280, 7, 0}},          // empty net reads as 0, then defaulted
      {"2:280/99999", false, {2, 280, 0, 0}},  // out of 16-bit range reads as 0
      {"2:280/-3", true, {2, 280, -3, 0}},     // negative node: no default
      {"2:280/1.2.3", false, {2, 280, 1, 0}},  // "2.3" is no number
      {"@2:280/1", false, {0, 0, 0, 0}},
      {"1:2:3/4", false, {1, 0, 4, 0}},        // "2:3" is no net number
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseAddress(c.text, c.defaultNet), c.want) << c.text;
  }
}

TEST_F(HeaderTest, AddressTextForms) {
  struct Case {
    NetAddress a;
    const char* full;
    const char* shortForm;
    const char* noPoint;
  } cases[] = {
      {{2, 280, 1234, 0}, "2:280/1234", "280/1234", "2:280/1234"},
      {{2, 280, 1234, 5}, "2:280/1234.5", "280/1234.5", "2:280/1234"},
      {{1, 105, 6, 0}, "1:105/6", "1:105/6", "1:105/6"},
      {{0, 105, 6, 7}, "105/6.7", "105/6.7", "105/6"},
      {{0, 0, 0, 0}, "", "", ""},
      {{2, 0, 0, 0}, "", "", ""},           // only the main zone
      {{3, 0, 0, 0}, "3:0/0", "3:0/0", "3:0/0"},
      {{0, 0, 0, 4}, "0/0.4", "0/0.4", "0/0"},
      {{-1, -2, -3, -4}, "-1:-2/-3.-4", "-1:-2/-3.-4", "-1:-2/-3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatAddress(c.a), c.full);
    EXPECT_EQ(formatAddressShort(c.a), c.shortForm);
    EXPECT_EQ(formatAddressNoPoint(c.a), c.noPoint);
  }
}

TEST_F(HeaderTest, OwnAddressMatching) {
  addOwnAddress({2, 280, 1, 0});
  addOwnAddress({2, 280, 1, 7});
  EXPECT_TRUE(isOwnAddress({2, 280, 1, 0}));
  EXPECT_TRUE(isOwnAddress({0, 280, 1, 0}));  // zone 0 matches every zone
  EXPECT_TRUE(isOwnAddress({0, 280, 1, 7}));
  EXPECT_FALSE(isOwnAddress({1, 280, 1, 0}));
  EXPECT_FALSE(isOwnAddress({2, 280, 1, 8}));
  EXPECT_FALSE(isOwnAddress({2, 280, 2, 0}));
  addOwnAddress({0, 20000, 5, 0});  // a point-net address has no zone
  EXPECT_TRUE(isOwnAddress({2, 20000, 5, 0}));
  EXPECT_FALSE(isOwnAddress({2, 20000, 5, 1}));

  // A point (NODE 2:280/1.7, POINTNET 20000): its point-net address 20000/7 is its own.
  config.pointNetAddress = {0, 20000, 7, 0};
  EXPECT_TRUE(isOwnAddress({0, 20000, 7, 0}));
  EXPECT_TRUE(isOwnAddress({2, 20000, 7, 0}));
  EXPECT_FALSE(isOwnAddress({2, 20000, 8, 0}));
  config.pointNetAddress = {};

  MsgHeader h;
  h.destAddr = {0, 280, 1, 7};
  h.origAddr = {1, 105, 6, 0};
  EXPECT_TRUE(isToUs(h));
  EXPECT_FALSE(isFromUs(h));
  ownAddresses.clear();
  EXPECT_FALSE(isToUs(h));
}

TEST_F(HeaderTest, AttributeTexts) {
  EXPECT_EQ(attributesLong(0), "");
  EXPECT_EQ(attributesLong(0x0001 | 0x0100), "Pvt Local ");
  EXPECT_EQ(attributesLong(0xFFFF),
            "Pvt Crash Recvd Sent F.Attach InTrans Orphan KillSent Local Hold ?? F.Req ?? ?? "
            "AuditReq UpdateReq ");
  EXPECT_EQ(attributesShort(0), "");
  // All sixteen: the first seven short names, the seventh losing its blank.
  EXPECT_EQ(attributesShort(0xFFFF), "P C R S A K H");
  EXPECT_EQ(attributesShort(0x0020 | 0x0040 | 0x0100 | 0x0400), "");  // bits without short form
  EXPECT_EQ(attributesShort(0x0800 | 0x4000 | 0x8000), "FR AR UR ");
  EXPECT_EQ(attributesFromLetters("PK"), 0x0081);
  EXPECT_EQ(attributesFromLetters("pchk"), 0x0283);
  EXPECT_EQ(attributesFromLetters("FORCE"), 0x0002);
  EXPECT_EQ(attributesFromLetters("xyz \x82"), 0);
}

TEST_F(HeaderTest, DateTexts) {
  using namespace std::string_literals;
  struct Case {
    int y, mo, d, h, mi, s;
    std::string want;
  } cases[] = {
      {2001, 3, 5, 9, 7, 3, "05 Mar 01 09:07:03\0\0"s},
      {1999, 12, 31, 23, 59, 59, "31 Dec 99 23:59:59\0\0"s},
      {2000, 1, 1, 0, 0, 0, "01 Jan 00 00:00:00\0\0"s},
      {2024, 7, 14, 24, 0, 0, "14 Jul 24 24:00:00\0\0"s},  // hour 24 still valid
      {2024, 0, 14, 1, 2, 3, "14  24 01:02:03\0\0"s},      // month 0: no name
      {2024, 13, 1, 0, 0, 0, "Invalid Date"},
      {2024, 1, 32, 0, 0, 0, "Invalid Date"},
      {2024, 1, 1, 25, 0, 0, "Invalid Date"},
      {2024, 1, 1, 0, 60, 0, "Invalid Date"},
      {2024, 1, 1, 0, 0, 60, "Invalid Date"},
      {2024, -1, 1, 0, 0, 0, "Invalid Date"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dateText(c.y, c.mo, c.d, c.h, c.mi, c.s), c.want) << c.y << "-" << c.mo;
  }
  EXPECT_EQ(dateText(2001, 3, 5, 9, 7, 3).size(), kDateTextMax);
  MsgHeader h;
  h.dateText = dateText(2001, 3, 5, 9, 7, 3);
  EXPECT_EQ(storedHeaderBytes(storeHeader(h)).substr(kOffDateTime, 20),
            "05 Mar 01 09:07:03\0\0"s);
}

TEST_F(HeaderTest, DateTextFromStamp) {
  using namespace std::string_literals;
  EXPECT_EQ(dateTextFromStamp(0), "");
  EXPECT_EQ(dateTextFromStamp((0x2A65u << 16) | 0x48E1u), "05 Mar 01 09:07:02\0\0"s);
  // 31:63 as hour:minute and 62 seconds are not valid times.
  EXPECT_EQ(dateTextFromStamp((0x2A65u << 16) | 0xFFFFu), "Invalid Date");
  EXPECT_EQ(dateTextFromStamp((0x2A65u << 16) | 0x001Eu), "Invalid Date");  // 60 seconds
  EXPECT_EQ(dateTextFromStamp(0x2A650000u), "05 Mar 01 00:00:00\0\0"s);
}

TEST_F(HeaderTest, ValidDosStamps) {
  auto stamp = [](int year, int month, int day, int hour, int minute, int twoSeconds) {
    return static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day) << 16 |
           static_cast<uint32_t>(hour << 11 | minute << 5 | twoSeconds);
  };
  struct Case {
    uint32_t stamp;
    bool valid;
  } cases[] = {
      {stamp(2001, 3, 5, 9, 7, 1), true},
      {stamp(1980, 1, 1, 0, 0, 0), true},
      {stamp(2024, 2, 29, 23, 59, 29), true},
      {stamp(2023, 2, 29, 12, 0, 0), false},  // no leap year
      {stamp(2001, 4, 31, 12, 0, 0), false},
      {stamp(2001, 0, 5, 12, 0, 0), false},
      {stamp(2001, 13, 5, 12, 0, 0), false},
      {stamp(2001, 3, 0, 12, 0, 0), false},
      {stamp(2001, 3, 5, 24, 0, 0), false},
      {stamp(2001, 3, 5, 9, 60, 0), false},
      {stamp(2001, 3, 5, 9, 7, 30), false},  // 60 seconds
      {0, false},
      {0x00020005u, false},  // crashmail's zone 2 and point 5 in the written stamp
  };
  for (const Case& c : cases) EXPECT_EQ(isValidDosStamp(c.stamp), c.valid) << std::hex << c.stamp;
}

TEST_F(HeaderTest, DateTextNowUsesTheClock) {
  using namespace std::string_literals;
  LocalTime t{2001, 3, 5, 9, 7, 3, 1};
  platformOverrides.clock = t;
  EXPECT_EQ(dateTextNow(), "05 Mar 01 09:07:03\0\0"s);
}

TEST_F(HeaderTest, SecondsCountLikeUnixTimeWithoutZone) {
  struct Case {
    LocalTime t;
    uint32_t want;
  } cases[] = {
      {{1980, 1, 1, 0, 0, 0, 0}, 315532800u},
      {{1980, 3, 1, 0, 0, 0, 0}, 320716800u},    // after 29 Feb 1980
      {{2000, 2, 29, 12, 0, 0, 0}, 951825600u},
      {{2001, 3, 5, 9, 7, 3, 0}, 983783223u},
      {{2024, 1, 1, 0, 0, 0, 0}, 1704067200u},
      {{2038, 1, 19, 3, 14, 8, 0}, 2147483648u},  // past the signed 32-bit range
      {{2099, 12, 31, 23, 59, 59, 0}, 4102444799u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(secondsAt(c.t), c.want) << c.t.year << "-" << c.t.month;
    platformOverrides.clock = c.t;
    EXPECT_EQ(secondsNow(), c.want);
  }
}

TEST_F(HeaderTest, ReplyLinks) {
  EXPECT_EQ(replyLinksText(12, 34), "12\x1D" "34");
  EXPECT_EQ(replyLinksText(12, 0), "\x1B" "12");
  EXPECT_EQ(replyLinksText(0, 34), "34\x1A");
  EXPECT_EQ(replyLinksText(0, 0), "");
  EXPECT_EQ(replyLinksText(65535, 65535), "65535\x1D" "65535");
}

TEST_F(HeaderTest, LoadCanonicalFixture) {
  std::string bytes = readHexFixture("header_canonical.hex");
  ASSERT_EQ(bytes.size(), kStoredHeaderSize);
  MsgHeader h = loadHeader(storedHeaderFromBytes(bytes));
  EXPECT_EQ(h.fromName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  EXPECT_EQ(h.toName, "Sysop");
  EXPECT_EQ(h.subject, "Re: Test \x82t\xe9");
  EXPECT_EQ(h.dateText, std::string("05 Mar 01 09:07:03"));
  EXPECT_EQ(h.destAddr, (NetAddress{0, 5020, 1234, 0}));
  EXPECT_EQ(h.origAddr, (NetAddress{0, 280, 261, 0}));
  EXPECT_EQ(h.routeTo, h.destAddr);
  EXPECT_EQ(h.routeFrom, h.origAddr);
  EXPECT_EQ(h.attributes, 0x8181);
  EXPECT_EQ(h.replyTo, 258);
  EXPECT_EQ(h.nextReply, 65534);
  EXPECT_EQ(h.writtenStamp, 0x2A6548E1u);
  EXPECT_EQ(h.arrivedStamp, 0x2A661234u);
}

TEST_F(HeaderTest, RoundTripIsByteExact) {
  std::string canonical = readHexFixture("header_canonical.hex");
  std::string dirty = readHexFixture("header_dirty.hex");
  ASSERT_EQ(canonical.size(), kStoredHeaderSize);
  ASSERT_EQ(dirty.size(), kStoredHeaderSize);
  EXPECT_EQ(storedHeaderBytes(storeHeader(loadHeader(storedHeaderFromBytes(canonical)))),
            canonical);
  // Garbage after a NUL, timesRead and cost do not survive: written back clean.
  EXPECT_EQ(storedHeaderBytes(storeHeader(loadHeader(storedHeaderFromBytes(dirty)))), canonical);
}

TEST_F(HeaderTest, StoreWritesRouteToAndCutsTexts) {
  MsgHeader h;
  h.fromName = std::string(40, 'F');  // longer than the field: only 36 reach it
  h.toName = "To";
  h.subject = std::string(72, 'S');
  h.dateText = "x";
  h.destAddr = {1, 105, 6, 3};
  h.routeTo = {0, 280, 2, 9};
  h.routeFrom = {0, 999, 999, 0};
  h.origAddr = {2, 280, 1, 5};
  StoredMsgHeader s = storeHeader(h);
  EXPECT_EQ(storedText(s, kOffFromUserName, 36), std::string(36, 'F'));
  EXPECT_EQ(s.bytes[kOffToUserName + 36 - 1], 0);
  EXPECT_EQ(storedText(s, kOffToUserName, 36), "To");
  EXPECT_EQ(storedText(s, kOffSubject, 72), std::string(72, 'S'));
  EXPECT_EQ(s.bytes[kOffDateTime + 1], 0);
  EXPECT_EQ(storedWord(s, kOffDestNet), 280);
  EXPECT_EQ(storedWord(s, kOffDestNode), 2);
  EXPECT_EQ(storedWord(s, kOffOrigNet), 280);
  EXPECT_EQ(storedWord(s, kOffOrigNode), 1);
  for (size_t off : {kOffTimesRead, kOffCost, kOffWrittenDate, kOffArrivedTime})
    EXPECT_EQ(storedWord(s, off), 0) << off;
}

TEST_F(HeaderTest, ShortBufferLoadsAsZeros) {
  MsgHeader h = loadHeader(storedHeaderFromBytes("Bob"));
  EXPECT_EQ(h.fromName, "Bob");
  EXPECT_EQ(h.toName, "");
  EXPECT_EQ(h.attributes, 0);
}

TEST_F(HeaderTest, PrepareRoute) {
  MsgHeader h;
  h.destAddr = {1, 105, 6, 3};
  h.routeTo = {2, 0, 0, 4};
  prepareRoute(h);
  EXPECT_EQ(h.routeTo, (NetAddress{0, 105, 6, 0}));
  h.routeTo = {2, 280, 2, 4};  // a chosen routing destination stays
  prepareRoute(h);
  EXPECT_EQ(h.routeTo, (NetAddress{0, 280, 2, 0}));
  EXPECT_EQ(h.destAddr, (NetAddress{1, 105, 6, 3}));
}

}  // namespace
}  // namespace kavel
