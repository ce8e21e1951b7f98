#include "ui/dos_error.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/test_support.h"
#include "ui/dialog_box.h"
#include "ui/headless.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace kavel {
namespace {

TEST(showDosError, NamesTheErrorAndWaitsForOk) {
  testing::resetEverything();
  scriptKeys({kEnter});
  showDosError(kDosDiskWriteError);
  EXPECT_EQ(dialogState.dialogText[1], "DOS ERROR");
  EXPECT_EQ(dialogState.dialogText[2], "Disk write error");
  EXPECT_EQ(dialogState.dialogButton[1], "    Ok    ");
  EXPECT_EQ(dialogState.dialogButton[2], "");
  EXPECT_EQ(openWindowCount(), 0);
  EXPECT_EQ(scriptRemaining(), 0u);
  // Nothing to report shows nothing and takes no key.
  scriptKeys({kEnter});
  showDosError(0);
  EXPECT_EQ(scriptRemaining(), 1u);
}

}  // namespace
}  // namespace kavel
