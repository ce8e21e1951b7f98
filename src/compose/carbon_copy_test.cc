#include "reader/reader_state.h"
#include "compose/carbon_copy.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/msgtext.h"
#include "msgbase/msgbase_test_util.h"

namespace kavel::testing {
namespace {

int lookups = 0;
// The user list of these tests: Alice at 280/7, Nobody at an address no netmail reaches.
bool testLookup(std::string_view name, CarbonCopy& out) {
  ++lookups;
  if (name == "Alice") {
    out = CarbonCopy{"Alice Liddell", NetAddress{2, 280, 7, 0}};
    return true;
  }
  if (name == "Nobody") {
    out = CarbonCopy{"Nobody", NetAddress{}};
    return true;
  }
  return false;
}

class CarbonCopyTest : public MsgbaseTest {
 protected:
  void SetUp() override {
    MsgbaseTest::SetUp();
    net = addTestArea("net", kAreaNetmail, "Netmail");
    lookups = 0;
    readerState.shown.notes.clear();
    header.toName = "First Addressee";
  }
  void setText(const std::vector<std::string>& lines) {
    clearMsgLines(readerState.shown.text);
    for (size_t i = 0; i < lines.size(); ++i) readerState.shown.text.lines[i + 1] = lines[i];
  }
  std::vector<std::string> takeAll() {
    std::vector<std::string> v;
    for (CarbonCopy cc; takeCarbonCopy(composeState.carbonCopies, cc);)
      v.push_back(cc.name + " @ " + formatAddress(cc.address));
    return v;
  }
  AreaPos net;
  MsgHeader header;
};

TEST_F(CarbonCopyTest, EntriesInTheOrderListedTheLinesStay) {
  const std::vector<std::string> lines = {"Hello", "CC: Bob Smith 1:105/6, 2:280/9", "Text",
                                          "cc: Alice"};
  setText(lines);
  readerState.shown.header = header;
  CarbonCopyResult r = ProcessCarbonCopyLines(net, readerState.shown, testLookup);
  EXPECT_FALSE(r.refused);
  EXPECT_TRUE(r.skipped.empty());
  EXPECT_EQ(takeAll(), (std::vector<std::string>{"Bob Smith @ 1:105/6", "Sysop @ 2:280/9",
                                                 "Alice Liddell @ 2:280/7"}));
  EXPECT_EQ(readerState.shown.notes, (std::vector<std::string>{"* Carbon Copy originally to : First Addressee"}));
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(readerState.shown.text.lines[i + 1], lines[i]);
  EXPECT_EQ(lookups, 1);  // an entry with an address needs no lookup
}

TEST_F(CarbonCopyTest, NoCopyWithoutAUsableAddress) {
  setText({"CC: Bob 0/0, x/y, Joe 99999:99999/99999.99999, Nobody, Stranger, 1:-5/3"});
  readerState.shown.header = header;
  CarbonCopyResult r = ProcessCarbonCopyLines(net, readerState.shown, testLookup);
  EXPECT_EQ(r.skipped, (std::vector<std::string>{"Bob 0/0", "x/y", "Joe 99999:99999/99999.99999",
                                                 "Nobody", "Stranger", "1:-5/3"}));
  EXPECT_TRUE(takeAll().empty());
  EXPECT_TRUE(readerState.shown.notes.empty());
  // Without a lookup a name alone is not used in netmail; in a local area it is ours.
  setText({"CC: Alice"});
  readerState.shown.header = header;
  EXPECT_EQ(ProcessCarbonCopyLines(net, readerState.shown, nullptr).skipped.size(), 1u);
  AreaPos local = addTestArea("local", kAreaLocal, "Local");
  readerState.shown.header = header;
  ProcessCarbonCopyLines(local, readerState.shown, nullptr);
  EXPECT_EQ(takeAll(), (std::vector<std::string>{"Alice @ 2:280/1"}));
}

TEST_F(CarbonCopyTest, RefusedInEchoAreas) {
  AreaPos echo = addTestArea("echo", kAreaEcho, "FIDO.TEST");
  setText({"CC: Bob 1:105/6"});
  readerState.shown.header = header;
  CarbonCopyResult r = ProcessCarbonCopyLines(echo, readerState.shown, testLookup);
  EXPECT_TRUE(r.refused);
  EXPECT_TRUE(takeAll().empty());
  EXPECT_TRUE(readerState.shown.notes.empty());
  EXPECT_EQ(readerState.shown.text.lines[1], "CC: Bob 1:105/6");
}

TEST_F(CarbonCopyTest, TwoHundredEntriesFillTheListAndAskNothingMore) {
  std::vector<std::string> lines;
  for (int l = 0; l < 20; ++l) {
    std::string line = "CC: ";
    for (int e = 0; e < 10; ++e) line += (e ? "," : "") + std::to_string(l * 10 + e + 1) + "/1";
    lines.push_back(line);
  }
  lines.push_back("CC: Alice");
  setText(lines);
  readerState.shown.header = header;
  CarbonCopyResult r = ProcessCarbonCopyLines(net, readerState.shown, testLookup);
  EXPECT_EQ(composeState.carbonCopies.entries.size(), kCarbonCopyMax);
  EXPECT_EQ(r.beyondList, 101u);
  EXPECT_EQ(lookups, 0);
  EXPECT_EQ(takeAll().front(), "Sysop @ 1/1");
}

TEST_F(CarbonCopyTest, NamesAreCutToTheFieldAndEntriesToFifty) {
  CarbonCopy cc;
  ASSERT_TRUE(ResolveCarbonCopy(std::string(40, 'n').append(" 280/3"), kAreaNetmail, nullptr, cc));
  EXPECT_EQ(cc.name, std::string(36, 'n'));
  EXPECT_EQ(cc.address, (NetAddress{0, 280, 3, 0}));
  // The entry is cut to 50 before its words are read: the address beyond is not its own.
  setText({"CC: " + std::string(48, 'm') + " 1:105/6"});
  readerState.shown.header = header;
  CarbonCopyResult r = ProcessCarbonCopyLines(net, readerState.shown, nullptr);
  EXPECT_EQ(r.skipped.size(), 1u);
}

}  // namespace
}  // namespace kavel::testing
