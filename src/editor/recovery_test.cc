// The recovery file: written only while the editor runs or holds the text it gave back, appended to, in the area's directory
// when the program's cannot take it, and named at the next start.
#include "editor/recovery.h"

#include <gtest/gtest.h>

#include "core/area_table.h"
#include "core/header.h"
#include "platform/platform.h"
#include "editor/editor_testing.h"
#include "platform/overrides.h"

namespace kavel {
namespace {

class Recovery : public testing::EditorFixture {
 protected:
  testing::TempDir programDir{"kavel-program"};
  testing::TempDir areaDir{"kavel-area"};
  void SetUp() override {
    EditorFixture::SetUp();
    platformOverrides.recoveryDir = programDir.path;
    setRecoveryTarget(AreaPos{}, readerState.shown);  // the message setText fills
  }
};

TEST_F(Recovery, NothingIsWrittenWhileTheEditorIsNotRunning) {
  setText({"text"});
  EXPECT_EQ(saveRecoveryText(areaDir.path), "");
  EXPECT_TRUE(testing::dirNames(programDir.path).empty());
}

// The text the editor gave back, while the questions after it run: saved until it is stored.
TEST_F(Recovery, AHeldTextIsWrittenUntilItIsReleased) {
  setText({"answer typed"});
  {
    HeldText held;
    EXPECT_EQ(saveRecoveryText(areaDir.path), programDir / "KAVEL.REC");
    held.release();
    EXPECT_EQ(saveRecoveryText(areaDir.path), "");
    HeldText again;
  }
  EXPECT_EQ(saveRecoveryText(areaDir.path), "");
  EXPECT_NE(testing::readBytes(programDir / "KAVEL.REC").find("answer typed\n"), std::string::npos);
}

TEST_F(Recovery, TheTextIsAppendedSoNoEarlierOneIsLost) {
  editorState.active = true;
  setText({"first answer", "\x01" "KLUDGE", "", "end"});
  std::string path = saveRecoveryText(areaDir.path);
  EXPECT_EQ(path, programDir / "KAVEL.REC");
  setText({"second answer"});
  EXPECT_EQ(saveRecoveryText(areaDir.path), path);
  std::string bytes = testing::readBytes(path);
  size_t first = bytes.find("first answer\n\x01KLUDGE\n\nend\n");
  size_t second = bytes.find("second answer\n");
  EXPECT_NE(first, std::string::npos) << bytes;
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_EQ(bytes.rfind("=== KAVEL: text being edited, saved ", 0), 0u);
}

TEST_F(Recovery, AnEntryNamesItsMessageAndGivesEachParagraphOnOneLine) {
  const LocalTime when{2027, 1, 2, 3, 4, 5, 0};
  platformOverrides.clock = when;
  editorState.active = true;
  testing::appendArea(areaDir.path, kAreaNetmail, "Netmail");
  MsgHeader& h = readerState.shown.header;
  h.toName = "Alice Point";
  h.subject = "Re: the plan";
  setRecoveryTarget(testing::appendArea(areaDir.path, kAreaEcho, "Fido chat"), readerState.shown);
  // A paragraph wrapped between words, a URL wrapped inside itself, a hard line.
  setText({"The quick brown fox ~", "jumps over.", "see https://example.org/aaaa~", "aaaa/index", "--- tear"});
  const std::string path = saveRecoveryText(areaDir.path);
  platformOverrides.clock.reset();
  EXPECT_EQ(testing::readBytes(path),
            "=== KAVEL: text being edited, saved 02 Jan 27  03:04:05 ===\n"
            "Area:    Fido chat\n"
            "To:      Alice Point\n"
            "Subject: Re: the plan\n"
            "\n"
            "The quick brown fox jumps over.\n"
            "see https://example.org/aaaaaaaa/index\n"
            "--- tear\n"
            "\n");
}

TEST_F(Recovery, TheAreasDirectoryTakesItWhenTheProgramsCannot) {
  editorState.active = true;
  platformOverrides.recoveryDir = programDir / "missing";
  setText({"text"});
  EXPECT_EQ(saveRecoveryText(areaDir.path), areaDir / "KAVEL.REC");
  EXPECT_EQ(saveRecoveryText(""), "");  // no directory at all: nothing, and no crash
}

TEST_F(Recovery, TheNextStartNamesEveryRecoveryFile) {
  testing::writeBytes(programDir / "KAVEL.REC", "x");
  testing::writeBytes(areaDir / "kavel.rec", "y");
  testing::appendArea(areaDir.path, kAreaNetmail, "Netmail");
  testing::appendArea(areaDir.path, kAreaLocal, "Same directory");
  std::vector<std::string> notices = recoveredTextNotices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0], "Recovered text in " + (programDir / "KAVEL.REC"));
  EXPECT_EQ(notices[1], "Recovered text in " + (areaDir / "kavel.rec"));
}

}  // namespace
}  // namespace kavel
