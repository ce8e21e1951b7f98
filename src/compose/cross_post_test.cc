#include "reader/reader_state.h"
#include "compose/cross_post.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compose/compose_state.h"
#include "core/msgtext.h"
#include "msgbase/msgbase_test_util.h"

namespace kavel::testing {
namespace {

class CrossPostTest : public MsgbaseTest {
 protected:
  void SetUp() override {
    MsgbaseTest::SetUp();
    net = addTestArea("net", kAreaNetmail, "Netmail");
    test = addTestArea("test", kAreaEcho, "FIDO.TEST");
    linuxEcho = addTestArea("linux", kAreaEcho, "LINUX");
    cooking = addTestArea("cooking", kAreaEcho, "Cooking");
    readerState.shown.notes.clear();
  }
  void setText(const std::vector<std::pair<std::string, bool>>& lines) {
    clearMsgLines(readerState.shown.text);
    int i = 1;
    for (const auto& [text, soft] : lines) {
      readerState.shown.text.lines[i] = text;
      readerState.shown.text.lineFlags[i++] = soft ? kSoftBreak : kHardBreak;
    }
  }
  std::vector<std::string> text() {
    std::vector<std::string> v;
    for (int i = 1; i <= lastLine(readerState.shown.text); ++i) v.push_back(readerState.shown.text.lines[i]);
    return v;
  }
  // The areas in the order the saves take them (last added first).
  std::vector<AreaPos> takeAll() {
    std::vector<AreaPos> v;
    for (AreaPos a; takeCrossPost(composeState.crossPosts, a);) v.push_back(a);
    return v;
  }
  AreaPos net, test, linuxEcho, cooking;
};

TEST_F(CrossPostTest, KnownTagsGetACopyEachTheLineLeavesTheText) {
  setText({{"Hello all", false}, {"CP: LINUX, NOSUCH.ECHO, cooking", false}, {"Bye", false}});
  CrossPostResult r = ProcessCrossPostLines(test, readerState.shown);
  EXPECT_FALSE(r.refused);
  EXPECT_EQ(r.unknownTags, (std::vector<std::string>{"NOSUCH.ECHO"}));
  EXPECT_EQ(text(), (std::vector<std::string>{"Hello all", "Bye"}));
  EXPECT_EQ(readerState.shown.notes, (std::vector<std::string>{"* A Crosspost from area FIDO.TEST",
                                                 "* Crosspost in area LINUX",
                                                 "* Crosspost in area Cooking"}));
  EXPECT_EQ(takeAll(), (std::vector<AreaPos>{cooking, linuxEcho}));
}

TEST_F(CrossPostTest, TheAreaWrittenInAndRepeatsMakeNoSecondCopy) {
  setText({{"cp: fido.test, LINUX", false}, {"Text", false}, {"Cp: linux,,  , Linux", false}});
  CrossPostResult r = ProcessCrossPostLines(test, readerState.shown);
  EXPECT_TRUE(r.unknownTags.empty());  // empty entries name nothing (not even a tagless area)
  EXPECT_EQ(text(), (std::vector<std::string>{"Text"}));
  EXPECT_EQ(readerState.shown.notes, (std::vector<std::string>{"* A Crosspost from area FIDO.TEST",
                                                 "* Crosspost in area LINUX"}));
  EXPECT_EQ(takeAll(), (std::vector<AreaPos>{linuxEcho}));
}

TEST_F(CrossPostTest, WrappedLineIsOneListAndGoesWhole) {
  setText({{"CP: LINUX, ", true}, {"COOKING", false}, {"Text", false}});
  ProcessCrossPostLines(test, readerState.shown);
  EXPECT_EQ(text(), (std::vector<std::string>{"Text"}));
  EXPECT_EQ(takeAll(), (std::vector<AreaPos>{cooking, linuxEcho}));
}

TEST_F(CrossPostTest, RefusedOutsideEchoAreasTextKept) {
  for (AreaPos a : {net, addTestArea("local", kAreaLocal, "Local")}) {
    readerState.shown.notes.clear();
    setText({{"Text", false}, {"CP: LINUX", false}});
    CrossPostResult r = ProcessCrossPostLines(a, readerState.shown);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(text(), (std::vector<std::string>{"Text", "CP: LINUX"}));
    EXPECT_TRUE(readerState.shown.notes.empty());
    EXPECT_TRUE(takeAll().empty());
  }
}

TEST_F(CrossPostTest, AtMostTwentyAreas) {
  std::string line = "CP: ";
  for (int i = 1; i <= 25; ++i) {
    std::string tag = "ECHO" + std::to_string(i);
    addTestArea("e" + std::to_string(i), kAreaEcho, tag);
    line += tag + ",";
  }
  setText({{line, false}});
  ProcessCrossPostLines(test, readerState.shown);
  EXPECT_EQ(takeAll().size(), kCrossPostMax);
  EXPECT_EQ(readerState.shown.notes.size(), kNoteLinesMax);  // the note lines hold 20: the rest is dropped
}

}  // namespace
}  // namespace kavel::testing
