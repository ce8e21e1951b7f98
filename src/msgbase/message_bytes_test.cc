// The raw bytes of message files: read in blocks, the body as stored, and a new message saved
// from bytes made by its caller.
#include <sys/stat.h>

#include "core/area_table.h"
#include "core/header.h"
#include "msgbase/activity_log.h"
#include "msgbase/msgbase_test_util.h"
#include "msgbase/msgfile.h"

namespace kavel::testing {
namespace {

using namespace std::literals;

class MessageBytesTest : public MsgbaseTest {
 protected:
  std::string collect(AreaPos area, uint16_t n, size_t blockSize, int* rc = nullptr,
                      size_t stopAfter = SIZE_MAX) {
    std::string got;
    std::vector<char> buffer(blockSize);
    size_t blocks = 0;
    int r = readMessageBlocks(area, n, buffer.data(), buffer.size(), [&](std::string_view b) {
      EXPECT_LE(b.size(), blockSize);
      got.append(b);
      return ++blocks < stopAfter;
    });
    if (rc != nullptr) *rc = r;
    return got;
  }
};

TEST_F(MessageBytesTest, BlocksGiveTheFileAsItIs) {
  AreaPos net = addTestArea("net", kAreaNetmail);
  std::string body = "\x01MSGID: 2:280/5 1\r" + std::string(2500, 'x') + "\0in\0side\x8D\n\0"s;
  std::string file = messageBytes("From", "To", "Subject", body);
  put(net, "7.MSG", file);
  put(net, "8.msg", "");
  ScanArea(net, true);
  for (size_t size : {1u, 190u, 1000u, 4096u, 65536u}) {
    EXPECT_EQ(collect(net, 7, size), file) << size;
  }
  int rc = -1;
  EXPECT_EQ(collect(net, 7, 1000, &rc, 2), file.substr(0, 2000));  // stopped after two blocks
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(collect(net, 8, 1000, &rc), "");  // an empty file: no block, no error
  EXPECT_EQ(rc, 0);
  collect(net, 9, 1000, &rc);
  EXPECT_EQ(rc, kDosFileNotFound);
}

TEST_F(MessageBytesTest, BodyIsEverythingAfterTheHeader) {
  AreaPos net = addTestArea("net", kAreaNetmail);
  std::string body;
  for (int i = 1; i <= 400; ++i) body += "Line " + std::to_string(i) + "\r\n";
  body += "\0trailing bytes after the NUL"s;
  put(net, "1.msg", messageBytes("From", "To", "Long", body));
  put(net, "2.msg", std::string(100, 'h'));
  ::mkdir((dirOf(net) + "3.msg").c_str(), 0755);
  ScanArea(net, true);
  std::string got = "untouched";
  EXPECT_EQ(readMessageBody(net, 1, got), 0);
  EXPECT_EQ(got, body);
  EXPECT_EQ(readMessageBody(net, 2, got), kDosDiskReadError);  // shorter than a header
  EXPECT_EQ(got, "");
  EXPECT_EQ(readMessageBody(net, 3, got), kDosAccessDenied);   // a directory, not a message
  EXPECT_EQ(readMessageBody(net, 4, got), kDosFileNotFound);
}

TEST_F(MessageBytesTest, SavedFromBytesUnchangedUnderTheNextFreeNumber) {
  AreaPos net = addTestArea("net", kAreaNetmail);
  AreaPos store = addTestArea("store", kAreaLocal, "KAVEL_STORE");
  putMessages(store, {1, 2});
  ScanArea(store, false);
  put(store, "3.msg", messageBytes("Tosser", "Someone", "Meanwhile", "x\r\0"s));  // not counted yet
  config.logFile = root_ + "/kavel.log";
  ASSERT_TRUE(OpenLog());

  MsgHeader h;
  h.fromName = "Alice";
  h.toName = "Bob";
  h.subject = "Kept";
  h.origAddr = NetAddress{2, 280, 5, 0};
  h.destAddr = NetAddress{1, 105, 6, 0};  // routeTo stays 0/0: no routing is prepared
  h.attributes = kAttrPrivate | kAttrInTransit;
  h.writtenStamp = 0x12345678;
  const std::string body = "\x01MSGID: 2:280/5 1\r\nText\x8D\n\0"s;
  uint16_t saved = 0;
  ASSERT_EQ(saveNewMessageBytes(h, body, store, kLogStoring, false, "Storing message # ", &saved), 0);
  EXPECT_EQ(saved, 4);
  EXPECT_EQ(readBytes(dirOf(store) + "4.msg"),
            std::string(storedHeaderBytes(storeHeader(h))) + body);
  EXPECT_EQ(readBytes(dirOf(store) + "3.msg").substr(0, 6), "Tosser");  // never overwritten
  const AreaRecord* a = areaAt(store);
  EXPECT_TRUE(a->written);
  EXPECT_EQ(a->highest, 4);
  EXPECT_EQ(a->total, 4);
  EXPECT_FALSE(areaAt(net)->written);
  closeLog();
  EXPECT_NE(readBytes(root_ + "/kavel.log").find("KAVEL Storing"), std::string::npos);
}

}  // namespace
}  // namespace kavel::testing
