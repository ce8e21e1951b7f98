/*
 * Turns a file error code into a two-line askDialog box and drops the answer, so Ok and Esc end
 * alike.
 */
#include "ui/dos_error.h"

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "ui/buttons.h"
#include "ui/dialog_box.h"

namespace kavel {

namespace {
constexpr std::string_view kDosErrorTitle = "DOS ERROR";
}  // namespace

void showDosError(int code) {
  if (code == 0) return;
  askDialog({kDosErrorTitle, fileErrorText(code)}, {kOkButton});
}

}  // namespace kavel
