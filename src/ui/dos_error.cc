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

void ShowDosError(int code) {
  if (code == 0) return;
  AskDialog({kDosErrorTitle, fileErrorText(code)}, {kOkButton});
}

}  // namespace kavel
