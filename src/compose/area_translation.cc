#include "compose/area_translation.h"

#include <string>
#include <string_view>

#include "core/msgtext.h"
#include "platform/text.h"
#include "reader/reader_screen.h"
#include "reader/translation_commands.h"
#include "translate/translate.h"
#include "ui/dialog_box.h"

namespace kavel {

namespace {

constexpr std::string_view kCurrentIs = "Current translation is : ";
constexpr std::string_view kAreaIs = "And the area is specified for : ";

}  // namespace

bool chooseComposeTranslation(ReaderState& s, MsgLines& text, bool convertText) {
  TranslateState& t = translateState;
  if (t.activeIndex == t.areaIndex) return false;
  const std::string active = translationListName(t.activeIndex);
  const std::string area = translationListName(t.areaIndex);
  // A dialog line holds 40 characters: a long name goes on a line of its own rather than
  // losing its end.
  const std::string areaName = trimBlanks(area);
  std::string second = std::string(kAreaIs) + areaName;
  std::string third;
  if (second.size() > kDialogTextMax) {
    second = trimBlanks(kAreaIs);
    third = areaName;
  }
  const uint8_t answer =
      third.empty()
          ? askDialog({std::string(kCurrentIs) + trimBlanks(active), second},
                      {cutTo(active, kDialogButtonMax), cutTo(area, kDialogButtonMax)})
          : askDialog({std::string(kCurrentIs) + trimBlanks(active), second, third},
                      {cutTo(active, kDialogButtonMax), cutTo(area, kDialogButtonMax)});
  if (answer != 2) return false;
  for (int i = 1; convertText && i <= kMaxLines; ++i) {
    std::string& line = text.lines[i];
    if (!line.empty()) line = toScreen(line);
  }
  switchTranslation(t.areaIndex, false);
  for (int i = 1; convertText && i <= kMaxLines; ++i) {
    std::string& line = text.lines[i];
    if (!line.empty()) line = toMessage(line);
  }
  t.activeIndex = t.areaIndex;
  DrawCounters(s);
  return true;
}

}  // namespace kavel
