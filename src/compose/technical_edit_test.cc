#include "compose/technical_edit.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "compose/maintenance_commands.h"
#include "core/header.h"
#include "reader/reader_testing.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::testing {
namespace {

class TechnicalEditTest : public ReaderFixture {
 protected:
  AreaPos area_;
  std::string original_;

  void SetUp() override {
    ReaderFixture::SetUp();
    area_ = addTestArea("Net", kAreaNetmail);
  }
  // Message 7 with every word of the header set to something of its own.
  void writeSeven() {
    MsgHeader h = header("Seven");
    h.routeTo = NetAddress{0, 280, 6, 0};
    h.origAddr = NetAddress{0, 281, 5, 0};
    h.attributes = kAttrPrivate | kAttrLocal;
    h.replyTo = 3;
    h.nextReply = 9;
    h.writtenStamp = 0x2A654321;
    h.arrivedStamp = 0x2A651234;
    original_ = messageFileBytes(h, std::vector<std::string>{"Body line", "second"});
    writeRaw(area_, "7.msg", original_);
    enter(area_, 7);
  }
  std::string fileNow() { return readBytes(areaDir(area_) / "7.msg"); }
  // The original file with these words of the header replaced.
  std::string withWords(const std::map<size_t, uint16_t>& words) {
    std::string bytes = original_;
    for (const auto& [offset, value] : words) {
      bytes[offset] = static_cast<char>(value & 0xFF);
      bytes[offset + 1] = static_cast<char>(value >> 8);
    }
    return bytes;
  }
  uint16_t wordOf(size_t offset) {
    return static_cast<uint16_t>(static_cast<uint8_t>(original_[offset]) |
                                 static_cast<uint8_t>(original_[offset + 1]) << 8);
  }
};

TEST_F(TechnicalEditTest, BitsAndNumbersWrittenInPlace) {
  const uint16_t attr = kAttrPrivate | kAttrLocal;
  struct Case {
    const char* keys;
    bool written;
    std::map<size_t, uint16_t> words;  // the header words that differ afterwards
  } cases[] = {
      {"A<Esc>S", true, {{kOffAttribute, attr & ~kAttrPrivate}}},
      {"b<Esc>S", true, {{kOffAttribute, attr | kAttrCrash}}},
      {"K<Esc>S", true, {{kOffAttribute, attr | 0x0400}}},
      {"P<Esc>S", true, {{kOffAttribute, attr | 0x8000}}},
      {"ABCDEFGHIJKLMNOP<Esc>S", true, {{kOffAttribute, static_cast<uint16_t>(~attr)}}},
      {"AA<Esc>S", true, {}},  // the bit is back, but the question still comes
      {"1<CtrlBackspace>65535<Enter><Esc>S", true, {{kOffDestNet, 65535}}},
      {"1<CtrlBackspace>-1<Enter><Esc>S", true, {{kOffDestNet, 0xFFFF}}},
      {"2<CtrlBackspace>-32768<Enter><Esc>S", true, {{kOffDestNode, 0x8000}}},
      // A number the field does not take is asked again (Esc there changes nothing).
      {"2<CtrlBackspace>-32769<Enter><CtrlBackspace>5<Enter><Esc>S", true, {{kOffDestNode, 5}}},
      {"1<CtrlBackspace>65536<Enter><Esc><Esc>", false, {}},
      {"6<CtrlBackspace>-1<Enter><Esc><Esc>", false, {}},
      {"7<CtrlBackspace><Enter><Esc><Esc>", false, {}},
      {"2<CtrlBackspace>-0<Enter><Esc>S", true, {{kOffDestNode, 0}}},
      {"3<CtrlBackspace>1234<Enter><Esc>S", true, {{kOffOrigNet, 1234}}},
      {"4<CtrlBackspace> 77 <Enter><Esc>S", true, {{kOffOrigNode, 77}}},
      {"5<CtrlBackspace>40000<Enter><Esc>S", true, {{kOffCost, 40000}}},
      {"5<CtrlBackspace>-1<Enter><CtrlBackspace>3<Enter><Esc>S", true, {{kOffCost, 3}}},
      {"6<CtrlBackspace>70000<Enter><CtrlBackspace>8<Enter><Esc>S", true, {{kOffReplyTo, 8}}},
      {"7<CtrlBackspace>abc<Enter><CtrlBackspace>9<Enter><Esc>S", true, {{kOffNextReply, 9}}},
      {"7<Enter><Esc>S", true, {}},  // Enter counts as a change even with the same value
      {"7<CtrlBackspace>12<Enter>A<Esc>S", true,
       {{kOffNextReply, 12}, {kOffAttribute, attr & ~kAttrPrivate}}},
      {"7<CtrlBackspace>12<Esc><Esc>", false, {}},  // Esc in the field: no change, no question
      {"Zq9<Space><Esc>", false, {}},               // other keys do nothing
      {"A<Esc>D", false, {}},
      {"A<Esc><Esc>", false, {}},
      {"A<MouseRightButton>S", true, {{kOffAttribute, attr & ~kAttrPrivate}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    writeSeven();
    scriptText(c.keys);
    EXPECT_EQ(TechnicalEdit(area_, 7), c.written);
    EXPECT_EQ(scriptRemaining(), 0u);
    EXPECT_EQ(fileNow(), withWords(c.words));
    EXPECT_EQ(areaAt(area_)->written, c.written);
    EXPECT_EQ(openWindowCount(), 0);
    TearDown();
  }
}

TEST_F(TechnicalEditTest, ScreenShowsFlagsAndSignedAndUnsignedNumbers) {
  MsgHeader h = header("Seven");
  h.routeTo = NetAddress{0, -1, 6, 0};  // destNet 65535
  h.attributes = kAttrCrash | 0x8000;
  writeRaw(area_, "7.msg", messageFileBytes(h, std::vector<std::string>{"x"}));
  enter(area_, 7);
  std::string stored = readBytes(areaDir(area_) / "7.msg");
  stored[kOffCost] = static_cast<char>(0xFF);  // cost 65535 is shown without a sign
  stored[kOffCost + 1] = static_cast<char>(0xFF);
  writeRaw(area_, "7.msg", stored);
  runUntilKeysRunOut([&] { TechnicalEdit(area_, 7); });
  EXPECT_NE(RowText(5).find(" Technical Edit (FTS-Head) "), std::string::npos);
  EXPECT_EQ(textAt(5, 6, 9), "- Flags -");
  EXPECT_EQ(textAt(30, 6, 9), "- Flags -");
  EXPECT_EQ(textAt(55, 6, 8), "- Data -");
  EXPECT_EQ(textAt(53, 14, 14), "ESC - QuitEdit");
  EXPECT_EQ(textAt(3, 7, 11), "A - Private");
  EXPECT_EQ(textAt(20, 7, 3), "OFF");
  EXPECT_EQ(textAt(3, 8, 9), "B - Crash");
  EXPECT_EQ(textAt(20, 8, 3), "ON ");
  EXPECT_EQ(textAt(28, 14, 14), "P - FileUpdReq");
  EXPECT_EQ(textAt(45, 14, 3), "ON ");
  EXPECT_EQ(textAt(28, 9, 12), "K - (unused)");
  EXPECT_EQ(textAt(53, 7, 11), "1 - DestNet");
  EXPECT_EQ(textAt(67, 7, 6), "-1    ");
  EXPECT_EQ(textAt(67, 8, 6), "6     ");
  EXPECT_EQ(textAt(67, 11, 6), "65535 ");
  EXPECT_EQ(textAt(53, 13, 11), "7 - ReplyAt");

  // The field offers the unsigned value for editing.
  SetUp();
  area_ = addTestArea("Net", kAreaNetmail);
  writeRaw(area_, "7.msg", messageFileBytes(h, std::vector<std::string>{"x"}));
  enter(area_, 7);
  scriptText("1");
  runUntilKeysRunOut([&] { TechnicalEdit(area_, 7); });
  EXPECT_EQ(textAt(67, 7, 5), "65535");
}

TEST_F(TechnicalEditTest, NothingToEditShowsNothingAndWritesNothing) {
  writeRaw(area_, "5.msg", std::string(100, 'x'));  // shorter than a header
  writeRaw(area_, "6.msg", std::string(189, 'y'));
  writeMessages(area_, {8});
  enter(area_, 5);
  removeMessage(area_, 8);
  scriptText("A<Esc>S");  // none of these keys may be taken
  for (uint16_t n : {5, 6, 8, 0}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(TechnicalEdit(area_, n));
    EXPECT_EQ(openWindowCount(), 0);
  }
  EXPECT_EQ(scriptRemaining(), 3u);
  EXPECT_EQ(readBytes(areaDir(area_) / "5.msg"), std::string(100, 'x'));
  EXPECT_EQ(readBytes(areaDir(area_) / "6.msg"), std::string(189, 'y'));
  EXPECT_FALSE(std::filesystem::exists(areaDir(area_) / "8.msg"));
  EXPECT_FALSE(areaAt(area_)->written);
}

TEST_F(TechnicalEditTest, CommandReloadsOnlyAfterAWrite) {
  writeSeven();
  readerState.lastShown = 7;
  scriptText("A<Esc>D");
  technicalEditCommand(readerState);
  EXPECT_FALSE(readerState.reloadMsg);
  EXPECT_EQ(readerState.lastShown, 7);
  scriptText("A<Esc>S");
  technicalEditCommand(readerState);
  EXPECT_TRUE(readerState.reloadMsg);
  EXPECT_EQ(readerState.lastShown, 0);  // read afresh
}

TEST_F(TechnicalEditTest, AReadOnlyFileOrALinkOfAnotherUserIsRefusedWithFileAccessDenied) {
  writeSeven();
  const std::filesystem::path seven = areaDir(area_) / "7.msg";
  std::filesystem::permissions(seven, std::filesystem::perms::owner_read);
  scriptText("A<Esc>S");
  EXPECT_THROW(TechnicalEdit(area_, 7), ScriptExhausted);
  EXPECT_TRUE(screenDump().find("File access denied") != std::string::npos);
  EXPECT_EQ(fileNow(), original_);
  if (::geteuid() != 0) return;  // giving a link away needs root

  // A link another user put there is not even opened: the box comes at once.
  resetUiState();
  std::filesystem::rename(seven, areaDir(area_) / "held.dat");
  ASSERT_EQ(::symlink("held.dat", seven.c_str()), 0);
  ASSERT_EQ(::lchown(seven.c_str(), 65534, 65534), 0);
  scriptText("<Enter>");
  EXPECT_FALSE(TechnicalEdit(area_, 7));
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(readBytes(areaDir(area_) / "held.dat"), original_);
  EXPECT_EQ(openWindowCount(), 0);
}

}  // namespace
}  // namespace kavel::testing
