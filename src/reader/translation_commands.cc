#include "reader/translation_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/msgtext.h"
#include "msgbase/area_settings.h"
#include "platform/text.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "core/area_table.h"
#include "translate/charset_names.h"
#include "translate/translate.h"
#include "translate/utf8.h"
#include "ui/buttons.h"
#include "ui/cp437.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/dos_error.h"
#include "ui/pick_menu.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace kavel {

namespace {

constexpr std::string_view kSwitchingText = "Switching to translation ";
constexpr int kNoticeLeft = 11, kNoticeTop = 10, kNoticeRight = 70, kNoticeBottom = 12;
constexpr int kNoticeRow = 11;
constexpr int kNoticeMs = 500;

constexpr std::string_view kMenuTitle = "Translations";
constexpr int kMenuLeft = 46, kMenuTop = 6, kMenuRight = 80;
constexpr int kMenuTitleColumn = 52, kMenuItemColumn = 48;
constexpr int kMenuRowsKept = 8;  // rows of the screen the menu leaves free
constexpr int kMenuPage = 5;

constexpr std::string_view kStampText1 = "Wanna stamp the ";
constexpr std::string_view kStampText2 = "translation into this area?";
constexpr std::string_view kStampOk = "    OK    ";

constexpr std::string_view kUsesText = "This message uses  :";
constexpr std::string_view kUsingText = "And you are using :";

enum class BatchAnswer : uint8_t { kNone, kFollow, kKeep };
struct TranslationCommandState {
  bool inBatch = false;
  BatchAnswer answer = BatchAnswer::kNone;
};
TranslationCommandState state;

std::string listName(uint8_t index) { return padRight(translationListName(index), kTranslationNameMax); }

bool hasTranslation(uint8_t index) {
  const TranslateState& st = translateState;
  return index <= st.lastTranslation && (index < st.translations.size() ||
                                         (st.translations.empty() && index == 0));
}

// Switches and, when that worked, makes it the translation in use.
void useTranslation(uint8_t index, bool notice) {
  if (switchTranslation(index, notice) == 0) translateState.activeIndex = index;
}

}  // namespace

int switchTranslation(uint8_t index, bool notice) {
  if (!hasTranslation(index)) return switchTranslation(index);  // the error, nothing shown
  if (!notice || state.inBatch) return switchTranslation(index);
  OpenWindow(kNoticeLeft, kNoticeTop, kNoticeRight, kNoticeBottom, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack),
             kFrameSingle);
  WriteCentred(kNoticeRow, colorSlot(kSlotWindowText), colorSlot(kSlotWindowBack),
               std::string(kSwitchingText) + trimBlanks(translationListName(index)));
  int result = switchTranslation(index);
  Pause(kNoticeMs);
  CloseWindow();
  return result;
}

bool translationMenu(uint8_t& index) {
  if (!translationsAvailable()) return false;
  const TranslateState& st = translateState;
  const int count = st.lastTranslation + 1;
  std::vector<PickItem> items;
  for (int i = 0; i < count; ++i) {
    PickItem item;
    item.text = padRight(st.translationNames[static_cast<size_t>(i)], kTranslationNameMax) + " " +
                padRight(st.translationDescriptions[static_cast<size_t>(i)], kTranslationDescriptionMax);
    items.push_back(item);
  }
  const int shown = std::max(1, std::min(count, ScreenRows() - kMenuRowsKept));
  PickMenuLayout layout;
  layout.left = kMenuLeft;
  layout.top = kMenuTop;
  layout.right = kMenuRight;
  layout.bottom = kMenuTop + shown + 1;
  layout.title = std::string(kMenuTitle);
  layout.titleColumn = kMenuTitleColumn;
  layout.itemColumn = kMenuItemColumn;
  layout.homeEnd = true;
  // Five entries a page, stopping at the ends.
  layout.otherKey = [count](KeyCode key, int& current) {
    if (key == kPgUp) current = std::max(1, current - kMenuPage);
    else if (key == kPgDn) current = std::min(count, current + kMenuPage);
    return -1;
  };
  int current = std::min<int>(index, count - 1) + 1;
  int chosen = PickMenu(layout, items, current);
  if (chosen == 0) return false;
  index = static_cast<uint8_t>(chosen - 1);
  return true;
}

void useAreaTranslation(AreaPos area) {
  if (!LoadAreaCharset(area)) return;
  TranslateState& t = translateState;
  if (t.activeIndex != t.areaIndex && switchTranslation(t.areaIndex, true) != 0) return;
  t.activeIndex = t.areaIndex;
}

void changeTranslation(ReaderState& s) {
  if (!translationsAvailable()) return;
  TranslateState& st = translateState;
  uint8_t chosen = st.activeIndex;
  translationMenu(chosen);
  // Esc too: the translation in use becomes the area's, as after a choice.
  if (switchTranslation(chosen, false) == 0) {
    st.activeIndex = chosen;
    st.areaIndex = chosen;
    st.areaUtf8 = false;
  }
  s.redrawScreen = true;
}

void stampTranslation(ReaderState& s) {
  if (!translationsAvailable() || areaAt(s.currentArea) == nullptr) return;
  // What the Translate field says is what is stamped: UTF-8 while the message shown is UTF-8
  // (no translation of the file: entering the area then reads its text that names no set as
  // UTF-8), else the translation in force.
  const TextDecoding shown = s.currentMsg != 0 ? messageDecoding(s.shown.text) : TextDecoding{};
  const bool utf8 = shown.decoded && shown.set.isUtf8();
  std::string name = utf8 ? std::string(kUtf8Name) : trimBlanks(translateState.currentTranslation.name);
  if (askDialog({std::string(kStampText1) + name, kStampText2},
                {kStampOk, kAbortButtonRight}) != 1) {
    return;
  }
  // The user asked for it: a stamp that could not be written says so.
  if (int code = writeAreaCharset(s.currentArea, name); code != 0) {
    showDosError(code);
    return;
  }
  translateState.areaIndex = translateState.activeIndex;
  translateState.areaUtf8 = utf8;
}

void checkMessageTranslation(uint8_t wanted) {
  if (!translationsAvailable()) return;
  TranslateState& st = translateState;
  if (wanted == kNoCharset || wanted == st.activeIndex || !hasTranslation(wanted)) return;
  if (config.readCharsetForce) {
    useTranslation(wanted, true);
    return;
  }
  if (state.inBatch && state.answer != BatchAnswer::kNone) {
    if (state.answer == BatchAnswer::kFollow) useTranslation(wanted, false);
    return;
  }
  const std::string theirs = listName(wanted), ours = listName(st.activeIndex);
  uint8_t answer = askDialog({std::string(kUsesText) + theirs, std::string(kUsingText) + ours},
                             {theirs, ours});
  if (state.inBatch) state.answer = answer == 1 ? BatchAnswer::kFollow : BatchAnswer::kKeep;
  if (answer == 1) useTranslation(wanted, false);
}

void beginTranslationBatch() {
  state.inBatch = true;
  state.answer = BatchAnswer::kNone;
}

void endTranslationBatch() { state = TranslationCommandState{}; }

namespace {

// A UTF-8 line of the editor re-translated character by character: each character the
// screen's code page has goes as that byte through the tables (retranslateText) and comes
// back as the byte's character; the others stay as they are.
std::string retranslateCharacters(std::string_view line, uint8_t readAs) {
  std::string out;
  for (size_t p = 0; p < line.size();) {
    const char32_t cp = decodeUtf8At(line, p);
    const int b = cp < 128 ? static_cast<int>(cp) : unicodeToScreen(cp);
    if (b < 0) {
      appendUtf8(cp, out);
      continue;
    }
    const std::string one(1, static_cast<char>(b));
    const uint8_t nb = static_cast<uint8_t>(retranslateText(one, readAs)[0]);
    appendUtf8(nb < 128 ? nb : screenToUnicode(nb), out);
  }
  return out;
}

}  // namespace

void retranslateLines(MsgLines& t, int first, int last) {
  if (!translationsAvailable()) return;
  first = std::max(first, 1);
  last = std::min(last, kMaxLines);
  if (first > last) return;
  const TranslateState& st = translateState;
  uint8_t readAs = st.areaIndex;
  if (!translationMenu(readAs) || readAs == st.activeIndex) return;
  for (int i = first; i <= last; ++i) {
    std::string& line = t.lines[static_cast<size_t>(i)];
    line = retranslateCharacters(line, readAs);
  }
}

void resetTranslationCommands() { state = TranslationCommandState{}; }

}  // namespace kavel
