#include "reader/reader_commands.h"

#include <gtest/gtest.h>

#include "reader/reader_state.h"
#include "reader/reader_testing.h"
#include "translate/translate.h"
#include "ui/dialog_box.h"
#include "ui/headless.h"
#include "ui/keys.h"

namespace kavel::testing {
namespace {

class ReaderCommandsTest : public ReaderFixture {};

TEST_F(ReaderCommandsTest, StampWritesTheTranslationNameAfterOk) {
  AreaPos a = addTestArea("stamp", kAreaEcho);
  readerState.currentArea = a;
  setTranslationList({"IBMPC", "LATIN-1"}, {"PC", "Western"});
  Translation t = identityTranslation();
  t.name = " LATIN-1 ";
  setCurrentTranslation(t);
  scriptKeys({'a'});  // Abort
  StampTranslationCommand();
  EXPECT_EQ(dirNames(areaDir(a)).count("CHARSET"), 0u);
  EXPECT_EQ(dialogState.dialogText[1], "Wanna stamp the LATIN-1");
  EXPECT_EQ(dialogState.dialogText[2], "translation into this area?");
  scriptKeys({kEnter});
  StampTranslationCommand();
  EXPECT_EQ(readBytes(areaDir(a) / "CHARSET"), "LATIN-1\r\n");
}

}  // namespace
}  // namespace kavel::testing
