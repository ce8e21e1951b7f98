// Test helpers for the start-up folder: a clean state with console lines captured, and
// configuration lines fed through the keyword table.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "startup/config_reader.h"
#include "support/test_support.h"

namespace kavel::testing {

// Everything the configuration readers touch, back to start-up values; console lines captured.
inline void resetStartupForTest(std::string* console) { resetProgram(console); }

// Feeds configuration lines through the line reader and the keyword table.
inline void applyLines(std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) {
    ConfigLine cl;
    if (splitConfigLine(l, cl)) applyKeyword(cl.keyword, cl.value);
  }
}

}  // namespace kavel::testing
