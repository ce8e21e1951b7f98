// Test support for export, print, store and search: the reader's fixture with the output
// state cleared, the current directory in the test's own directory, and small helpers.
#pragma once

#include <memory>
#include <string>

#include "output/export_options.h"
#include "platform/overrides.h"
#include "platform/printer.h"
#include "reader/reader_testing.h"
#include "ui/dialog_box.h"

namespace kavel::testing {

class OutputFixture : public ReaderFixture {
 protected:
  std::unique_ptr<ScopedCwd> cwd;
  std::string cwdPath;  // the test's directory, where proposed names point

  // Also run again inside a test for a fresh start: the old directory is left first.
  void SetUp() override {
    cwd.reset();
    ReaderFixture::SetUp();
    resetOutputState();
    platformOverrides.printer = nullptr;
    cwdPath = (root / "cwd").string();
    makeDir(cwdPath);
    cwd = std::make_unique<ScopedCwd>(cwdPath);
  }
  void TearDown() override {
    cwd.reset();
    platformOverrides.printer = nullptr;
    ReaderFixture::TearDown();
  }

  // The dialog's lines, joined by '|', as the last DialogBox showed them.
  static std::string dialogLines() {
    std::string s;
    for (size_t i = 1; i <= kDialogLines && !dialogState.dialogText[i].empty(); ++i) {
      if (!s.empty()) s += '|';
      s += dialogState.dialogText[i];
    }
    return s;
  }
};

}  // namespace kavel::testing
