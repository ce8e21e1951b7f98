// Rows 3 and 4 of a netmail message name the systems behind its addresses.
#include <gtest/gtest.h>

#include "address/address_test_util.h"
#include "reader/reader_screen.h"
#include "reader/reader_testing.h"

namespace kavel {
namespace {

class HeaderNodeTextTest : public testing::ReaderFixture {
 protected:
  void TearDown() override {
    resetAddressState();
    ReaderFixture::TearDown();
  }
};

TEST_F(HeaderNodeTextTest, NetmailRowsShowTheNodelistText) {
  testing::useNodelist(testing::sampleNodelist());
  config.mainAddress = {2, 280, 1234, 0};
  const AreaPos netmail = addTestArea("netmail", kAreaNetmail);
  const AreaPos echo = addTestArea("echo", kAreaEcho, -1, "ECHO");
  MsgHeader h = header("Hi");
  h.origAddr = {2, 280, 5, 0};
  h.destAddr = {2, 280, 1234, 0};
  DrawFrame();
  DrawHeader(h, netmail, 1);
  EXPECT_EQ(textAt(48, 3, 31), "280/5  Bobs BBS, Utrecht       ");
  EXPECT_EQ(textAt(48, 4, 31), "280/1234  Test System          ");  // our own name
  h.origAddr = {1, 280, 5, 0};
  h.destAddr = {2, 280, 77, 0};
  DrawHeader(h, netmail, 1);
  EXPECT_EQ(textAt(48, 3, 33), "1:280/5  Zone One Five, Cambrid  ");  // cut at 31
  EXPECT_EQ(textAt(48, 4, 31), "280/77  (Unknown System)       ");
  DrawHeader(h, echo, 1);
  EXPECT_EQ(textAt(48, 3, 31), std::string(31, ' '));
  // Without a nodelist only the address.
  resetNodelistState();
  DrawHeader(h, netmail, 1);
  EXPECT_EQ(textAt(48, 3, 31), "1:280/5" + std::string(24, ' '));
}

}  // namespace
}  // namespace kavel
