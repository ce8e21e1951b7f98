#include "translate/translate.h"

#include <algorithm>

#include "platform/platform.h"
#include "platform/text.h"

namespace kavel {

TranslateState translateState;

namespace {

char mapped(const std::array<uint8_t, 256>& table, char c) {
  uint8_t m = table[static_cast<uint8_t>(c)];
  return m == 0 ? ' ' : static_cast<char>(m);
}

}  // namespace

bool translationsAvailable() { return translateState.lastTranslation > 0; }

uint8_t toScreen(uint8_t c) {
  uint8_t m = translateState.currentTranslation.showing[c];
  return m == 0 ? ' ' : m;
}

uint8_t toMessage(uint8_t c) {
  uint8_t m = translateState.currentTranslation.typing[c];
  return m == 0 ? ' ' : m;
}

std::string toScreen(std::string_view text) {
  std::string r(text);
  for (char& c : r) c = mapped(translateState.currentTranslation.showing, c);
  return r;
}

std::string toMessage(std::string_view text) {
  std::string r(text);
  for (char& c : r) c = mapped(translateState.currentTranslation.typing, c);
  return r;
}

uint8_t findTranslation(std::string_view name) {
  std::string wanted = trimBlanks(name);
  const auto& names = translateState.translationNames;
  size_t last = std::min<size_t>(translateState.lastTranslation, names.size() ? names.size() - 1 : 0);
  for (size_t i = 0; i < names.size() && i <= last; ++i) {
    if (trimBlanks(names[i]) == wanted) return static_cast<uint8_t>(i);
  }
  return kTranslationNotFound;
}

std::string translationListName(uint8_t index) {
  const auto& names = translateState.translationNames;
  return index < names.size() ? names[index] : std::string();
}

void setTranslationList(const std::vector<std::string>& names,
                        const std::vector<std::string>& descriptions) {
  auto& st = translateState;
  st.translations.clear();
  st.translationNames.clear();
  st.translationDescriptions.clear();
  size_t n = std::min(names.size(), kMaxTranslations);
  for (size_t i = 0; i < n; ++i) {
    st.translationNames.push_back(padRight(names[i], kTranslationNameMax));
    st.translationDescriptions.push_back(
        padRight(i < descriptions.size() ? descriptions[i] : std::string_view(),
              kTranslationDescriptionMax));
  }
  if (st.translationNames.empty()) {
    st.translationNames.push_back(padRight(kNoTranslationName, kTranslationNameMax));
    st.translationDescriptions.push_back(padRight("", kTranslationDescriptionMax));
  }
  st.lastTranslation = static_cast<uint8_t>(st.translationNames.size() - 1);
}

void installTranslations(std::vector<Translation> loaded) {
  if (loaded.size() > kMaxTranslations) loaded.resize(kMaxTranslations);
  std::vector<std::string> names, descriptions;
  for (const Translation& t : loaded) {
    names.push_back(t.name);
    descriptions.push_back(t.description);
  }
  setTranslationList(names, descriptions);
  translateState.translations = std::move(loaded);
}

int switchTranslation(uint8_t index) {
  const auto& loaded = translateState.translations;
  if (loaded.empty() && index == 0) {
    setCurrentTranslation(identityTranslation());
    return 0;
  }
  if (index >= loaded.size()) return kDosDiskReadError;
  setCurrentTranslation(loaded[index]);
  return 0;
}

std::string retranslateText(std::string_view text, uint8_t readAs) {
  const auto& loaded = translateState.translations;
  if (readAs >= loaded.size()) return std::string(text);
  const auto& showing = loaded[readAs].showing;
  const auto& typing = translateState.currentTranslation.typing;
  std::string r(text);
  for (char& c : r) {
    uint8_t screen = showing[static_cast<uint8_t>(c)];
    if (screen == 0) screen = ' ';
    uint8_t m = typing[screen];
    c = static_cast<char>(m == 0 ? ' ' : m);
  }
  return r;
}

void setCurrentTranslation(const Translation& t) {
  auto& cur = translateState.currentTranslation;
  cur = t;
  if (cur.name.size() > kTranslationNameMax) cur.name.resize(kTranslationNameMax);
  if (cur.description.size() > kTranslationDescriptionMax)
    cur.description.resize(kTranslationDescriptionMax);
}

Translation identityTranslation() {
  Translation t;
  t.name = std::string(kNoTranslationName);
  for (int c = 0; c < 256; ++c) {
    t.typing[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
    t.showing[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
  }
  return t;
}

void resetTranslateState() {
  translateState = TranslateState{};
  setTranslationList({}, {});
  translateState.currentTranslation = identityTranslation();
}

// The tables must be usable before anyone calls the reset (static initialisation order).
namespace {
struct InitTranslate {
  InitTranslate() { resetTranslateState(); }
} initTranslate;
}  // namespace

}  // namespace kavel
