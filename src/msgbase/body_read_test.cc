#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/header.h"
#include "core/msgtext.h"
#include "msgbase/msgfile.h"
#include "support/test_support.h"

namespace kavel {
namespace {

using namespace std::string_literals;

// The message the checks read into.
Message msg;

class BodyReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::resetProgram();
    clearMessage(msg);
  }
  std::vector<std::string> lines(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back(msg.text.lines[i]);
    return v;
  }
  MsgHeader& h = msg.header;
};

// Reading a file in blocks gives what parsing the same bytes at once gives, also where the
// only CR lies beyond the first block.
TEST_F(BodyReadTest, BlocksFromAFileReadLikeTheBytesAtOnce) {
  std::string mixed = "a\nb" + std::string(3000, 'x') + "\r";
  char path[] = "/tmp/kavel-core-lf-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  for (const std::string& body : {"one\ntwo\n"s, mixed, std::string(2500, 'y').append("\nlast")}) {
    ASSERT_EQ(ftruncate(fd, 0), 0);
    ASSERT_EQ(pwrite(fd, body.data(), body.size(), 0), static_cast<ssize_t>(body.size()));
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(loadBody(fd, msg), 0);
    std::vector<std::string> fromFd = lines(lastLine(msg.text));
    loadBodyFromBytes(body, msg);
    EXPECT_EQ(fromFd, lines(lastLine(msg.text))) << body.size();
  }
  close(fd);
  unlink(path);
}

TEST_F(BodyReadTest, ReadsFromADescriptorAtItsOffset) {
  char path[] = "/tmp/kavel-core-body-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string body;
  for (int i = 0; i < 200; ++i) body += "Line number " + std::to_string(i) + " of the body\r\n";
  body += "\x01INTL 1:105/6 2:280/1\r\n";
  std::string file = std::string(190, 'H') + body + '\0';
  ASSERT_EQ(write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
  ASSERT_EQ(lseek(fd, 190, SEEK_SET), 190);
  EXPECT_EQ(loadBody(fd, msg), 0);
  std::vector<std::string> fromFd = lines(lastLine(msg.text));
  MsgHeader fdHeader = h;
  h = MsgHeader{};
  loadBodyFromBytes(body, msg);
  EXPECT_EQ(fromFd, lines(lastLine(msg.text)));
  EXPECT_EQ(fdHeader, h);
  EXPECT_EQ(fdHeader.destAddr, (NetAddress{1, 105, 6, 0}));

  // A huge body without line ends: reading stops after line 297, the rest stays unread.
  ASSERT_EQ(ftruncate(fd, 0), 0);
  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  std::string big(1 << 20, 'q');
  for (int i = 0; i < 10; ++i) ASSERT_EQ(write(fd, big.data(), big.size()), (ssize_t)big.size());
  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  EXPECT_EQ(loadBody(fd, msg), 0);
  EXPECT_EQ(lastLine(msg.text), 298);
  EXPECT_LT(lseek(fd, 0, SEEK_CUR), 297 * 77 + 2 * static_cast<off_t>(kBodyBlockSize));

  // A descriptor that cannot be read gives a DOS code and an empty text.
  close(fd);
  unlink(path);
  EXPECT_NE(loadBody(fd, msg), 0);
  EXPECT_EQ(lastLine(msg.text), 0);
}

}  // namespace
}  // namespace kavel
