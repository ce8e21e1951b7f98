#include "compose/status_flags.h"

#include <gtest/gtest.h>

#include "compose/attribute_menu.h"
#include "support/test_support.h"
#include "ui/colors.h"
#include "ui/headless.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace kavel {
namespace {

TEST(StatusFlags, TogglesClearTheFlagsTheyExclude) {
  struct Case {
    uint16_t before, bit, after;
  } cases[] = {
      {0, kAttrPrivate, kAttrPrivate},
      {kAttrPrivate, kAttrPrivate, 0},
      {kAttrHold, kAttrCrash, kAttrCrash},
      {kAttrCrash | kAttrPrivate, kAttrHold, kAttrHold | kAttrPrivate},
      {kAttrCrash, kAttrCrash, 0},
      {kAttrHold | kAttrCrash, kAttrHold, 0},  // toggled off, and the other cleared still
      {kAttrFileRequest | kAttrAuditRequest, kAttrFileAttached, kAttrFileAttached},
      {kAttrFileAttached, kAttrUpdateRequest, kAttrUpdateRequest},
      {kAttrUpdateRequest | kAttrKillSent, kAttrAuditRequest, kAttrAuditRequest | kAttrKillSent},
      {kAttrFileAttached | kAttrCrash, kAttrFileRequest, kAttrFileRequest | kAttrCrash},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toggleStatusFlag(c.before, c.bit), c.after) << c.before << " ^ " << c.bit;
  }
}

class StatusFlagsWindow : public ::testing::Test {
 protected:
  void SetUp() override { testing::resetEverything(); }
  bool run(const char* keys, uint16_t& bits, AreaKind kind = kAreaNetmail) {
    scriptText(keys);
    bool ok = EditStatusFlags(bits, kind);
    EXPECT_EQ(scriptRemaining(), 0u) << keys;
    EXPECT_EQ(openWindowCount(), 0) << keys;
    return ok;
  }
};

TEST_F(StatusFlagsWindow, KeysToggleEnterConfirmsEscKeepsTheOldBits) {
  uint16_t bits = kAttrPrivate;
  EXPECT_TRUE(run("<F2><F7><Enter>", bits));  // Crash, then Hold clears it; Enter on Ok
  EXPECT_EQ(bits, kAttrPrivate | kAttrHold);

  bits = kAttrPrivate;
  EXPECT_FALSE(run("<F1><F6><Esc>", bits));
  EXPECT_EQ(bits, kAttrPrivate) << "Esc gives the bits back as they were";

  // The selection starts on Ok; Up goes to Update Req., Down from Ok wraps to Private, and
  // Enter on a flag row is that row's key.
  bits = 0;
  EXPECT_TRUE(run("<Up><Enter><Down><Down><Enter><Up><Enter>", bits));
  EXPECT_EQ(bits, kAttrUpdateRequest | kAttrPrivate);
}

TEST_F(StatusFlagsWindow, ShowsEveryRowItsMarkAndWhatTheAreaUses) {
  uint16_t bits = kAttrCrash;
  scriptText("");
  EXPECT_THROW(EditStatusFlags(bits, kAreaEcho), ScriptExhausted);
  EXPECT_EQ(textAt(64, 6, 12), "Status Flags");
  for (size_t i = 0; i < kAttributeMenuSize; ++i) {
    const int row = 7 + static_cast<int>(i);
    EXPECT_EQ(textAt(63, row, 15), std::string(kAttributeMenu[i].label)) << row;
  }
  EXPECT_EQ(charAt(61, 8), 0x1A) << "Crash is set";
  EXPECT_EQ(charAt(61, 7), ' ');
  // Ok is selected; Received applies to echomail, Private does not (the other intensity).
  EXPECT_EQ(attrAt(63, 17), makeAttr(colorSlot(kSlotSelectedText), colorSlot(kSlotSelectedBack)));
  EXPECT_EQ(attrAt(63, 9), makeAttr(colorSlot(kSlotWindowText), colorSlot(kSlotWindowBack)));
  EXPECT_EQ(attrAt(63, 7), makeAttr(colorSlot(kSlotWindowText) ^ 8, colorSlot(kSlotWindowBack)));
}

}  // namespace
}  // namespace kavel
