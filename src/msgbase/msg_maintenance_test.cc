#include "msgbase/msg_maintenance.h"

#include "msgbase/msgbase_test_util.h"

namespace kavel::testing {
namespace {

class MsgMaintenanceTest : public MsgbaseTest {};

TEST_F(MsgMaintenanceTest, HeaderWriteReplacesExactlyTheFirst190BytesOfAWholeFile) {
  AreaPos area = addTestArea("net", kAreaNetmail);
  const std::string body("Body of the message\r\0", 21);
  put(area, "5.msg", messageBytes("From", "To", "Subject", body));
  put(area, "6.msg", std::string(120, 'x'));  // became shorter than a header since it was read
  ScanArea(area, true);
  StoredMsgHeader h = storeHeader(MsgHeader{});
  setStoredWord(h, kOffAttribute, 0xBEEF);

  EXPECT_EQ(writeMessageHeader(area, 5, h), 0);
  EXPECT_EQ(readBytes(dirOf(area) + "5.msg"), std::string(storedHeaderBytes(h)) + body);

  EXPECT_EQ(writeMessageHeader(area, 6, h), kDosDiskReadError);
  EXPECT_EQ(readBytes(dirOf(area) + "6.msg"), std::string(120, 'x'));

  EXPECT_EQ(writeMessageHeader(area, 9, h), kDosFileNotFound);  // never creates one
  EXPECT_FALSE(std::filesystem::exists(dirOf(area) + "9.msg"));
}

TEST_F(MsgMaintenanceTest, DeleteFindsTheScannedNameAndOneWrittenSinceInTheOtherCase) {
  AreaPos area = addTestArea("net", kAreaNetmail);
  putMessages(area, {1, 2});
  put(area, "03.msg", "three");
  ScanArea(area, true);
  put(area, "4.MSG", "four");  // another program, after the scan

  EXPECT_EQ(deleteMessageFile(area, 3), 0);
  EXPECT_EQ(deleteMessageFile(area, 4), 0);
  EXPECT_EQ(deleteMessageFile(area, 1), 0);
  EXPECT_EQ(deleteMessageFile(area, 1), kDosFileNotFound);
  EXPECT_EQ(deleteMessageFile(area, 0), kDosPathNotFound);
  EXPECT_EQ(dirNames(dirOf(area)), (std::set<std::string>{"2.msg"}));
}

}  // namespace
}  // namespace kavel::testing
