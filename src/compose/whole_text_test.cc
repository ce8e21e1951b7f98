#include "reader/reader_state.h"
#include "compose/whole_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/msgtext.h"
#include "msgbase/msgbase_test_util.h"
#include "platform/platform.h"

namespace kavel::testing {
namespace {

using namespace std::string_literals;

class WholeTextTest : public MsgbaseTest {
 protected:
  void SetUp() override {
    MsgbaseTest::SetUp();
    from = addTestArea("from", kAreaEcho, "FROM.ECHO");
    to = addTestArea("to", kAreaLocal, "Copies");
  }
  // Reads message 5 with this body, prepares it and saves it into the copies area; gives the
  // saved body.
  std::string copied(const std::string& body) {
    put(from, "5.msg", messageBytes("A", "B", "C", body));
    ScanArea(from, true);
    EXPECT_EQ(readMessage(from, 5, readerState.shown), ReadResult::ok);
    std::string tail;
    EXPECT_EQ(prepareWholeText(readerState.shown, from, 5, tail), 0);
    uint16_t n = 0;
    EXPECT_EQ(saveNewMessage(MsgHeader{}, readerState.shown.text, {}, to, kLogCopy, {}, false, &n, tail), 0);
    return readBytes(messageFileName(to, n)).substr(kStoredHeaderSize);
  }
  static std::string numbered(int from, int to) {
    std::string b;
    for (int i = from; i <= to; ++i) b += "Line " + std::to_string(i) + "\r\n";
    return b;
  }
  AreaPos from, to;
};

TEST_F(WholeTextTest, LongMessageIsCopiedWholeWithoutItsControlAndTrailerLines) {
  const std::string trailer = "\r\n--- Tosser 1.0\r\n * Origin: Far away (1:105/6)\r\n"
                              "SEEN-BY: 105/6 280/1\r\n\x01PATH: 105/6\r\n";
  std::string saved = copied("\x01MSGID: 1:105/6 1234abcd\r\n" + numbered(1, 400) + trailer + '\0');
  EXPECT_EQ(saved, numbered(1, 400) + '\0');
}

TEST_F(WholeTextTest, StoredLineAcrossTheLimitAndEmptyLinesBeforeItStay) {
  std::string words;
  while (words.size() < 200) words += "word ";
  std::string body = numbered(1, 294) + "\r\n\r\n" + words + "\r\n" + numbered(298, 310) + '\0';
  EXPECT_EQ(copied(body), numbered(1, 294) + "\r\n\r\n" + words + "\r\n" + numbered(298, 310) + '\0');
  // A body of Unix line ends, long, with its soft breaks.
  std::string lfBody;
  for (int i = 1; i <= 350; ++i) lfBody += "Row " + std::to_string(i) + (i == 320 ? " \x8D\n" : "\n");
  lfBody += "Lone \x8D kept\n";  // a 0x8D without LF is a character
  std::string saved = copied(lfBody);
  EXPECT_NE(saved.find("Row 297\r\n"), std::string::npos);
  EXPECT_NE(saved.find("Row 320 Row 321\r\n"), std::string::npos);  // a soft line end joins
  EXPECT_NE(saved.find("Row 350\r\nLone \x8D kept\r\n\0"s), std::string::npos);
}

TEST_F(WholeTextTest, ShortMessageNeedsNoTail) {
  EXPECT_EQ(copied("\x01MSGID: 1:1/1 1\r\nShort\r\n--- x\r\n * Origin: o (1:1/1)\r\n\0"s),
            "Short\r\n\0"s);
}

TEST_F(WholeTextTest, NoCutCopyWhenTheRestCannotBeTrusted) {
  put(from, "5.msg", messageBytes("A", "B", "C", numbered(1, 400) + '\0'));
  put(from, "6.msg", messageBytes("A", "B", "C", "Other\r\0"s));
  ScanArea(from, true);
  ASSERT_EQ(readMessage(from, 5, readerState.shown), ReadResult::ok);
  std::string tail = "x";
  EXPECT_EQ(prepareWholeText(readerState.shown, from, 6, tail), kDosDiskReadError);  // the buffer holds 5
  EXPECT_EQ(tail, "");
  // Rewritten by a tosser since it was read: no copy rather than a wrong one.
  put(from, "5.msg", messageBytes("A", "B", "C", numbered(1, 401) + '\0'));
  EXPECT_EQ(prepareWholeText(readerState.shown, from, 5, tail), kDosDiskReadError);
  EXPECT_EQ(readerState.shown.text.lines[297], "Line 297");  // the buffer as it was
  ::unlink(messageFileName(from, 5).c_str());
  EXPECT_EQ(prepareWholeText(readerState.shown, from, 5, tail), kDosFileNotFound);
}

}  // namespace
}  // namespace kavel::testing
