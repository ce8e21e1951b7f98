// The reset between tests clears everything a test put in place of the machine; the reset a
// run of the program starts with keeps it, so a test can fix the clock for a whole run.
#include "app/wiring.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/overrides.h"
#include "ui/cp437.h"
#include "ui/headless.h"

namespace kavel {
namespace {

PrintResult printNothing(int, std::string_view) { return PrintResult{}; }

void overrideEverything(std::string& console) {
  platformOverrides.clock = LocalTime{2001, 3, 5, 9, 7, 3, 1};
  platformOverrides.freeMemory = 1000;
  platformOverrides.process = [](const std::string&, const std::vector<std::string>&) {
    return ProcessOutcome{};
  };
  platformOverrides.printer = printNothing;
  platformOverrides.helpPath = "/nowhere/KAVEL.HLP";
  platformOverrides.recoveryDir = "/nowhere";
  platformOverrides.consoleCapture = &console;
}

TEST(Reset, BetweenTestsEveryOverrideGoesAndARunKeepsThem) {
  std::string console;
  overrideEverything(console);
  resetProgramState();
  EXPECT_EQ(localNow().year, 2001);
  EXPECT_EQ(freeMemoryBytes(), 1000u);
  EXPECT_TRUE(platformOverrides.process);
  EXPECT_EQ(platformOverrides.printer, printNothing);
  EXPECT_EQ(platformOverrides.helpPath, "/nowhere/KAVEL.HLP");
  EXPECT_EQ(platformOverrides.recoveryDir, "/nowhere");
  EXPECT_EQ(platformOverrides.consoleCapture, &console);

  ASSERT_TRUE(setScreenCodePage(kScreenCp866));
  resetAllState();
  EXPECT_FALSE(platformOverrides.clock.has_value());
  EXPECT_GT(freeMemoryBytes(), 1000u);
  EXPECT_FALSE(platformOverrides.process);
  EXPECT_EQ(platformOverrides.printer, nullptr);
  EXPECT_EQ(platformOverrides.helpPath, "");
  EXPECT_EQ(platformOverrides.recoveryDir, "");
  EXPECT_EQ(platformOverrides.consoleCapture, nullptr);
  EXPECT_EQ(screenCodePage(), kScreenCp437);
}

}  // namespace
}  // namespace kavel
