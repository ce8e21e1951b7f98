#include "translate/translate.h"

#include <algorithm>

namespace kavel {

TranslateState translateState;

namespace {

std::string padTo(std::string_view s, size_t width) {
  std::string r(s.substr(0, std::min(s.size(), width)));
  r.append(width - r.size(), ' ');
  return r;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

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
  std::string_view wanted = trimmed(name);
  const auto& names = translateState.translationNames;
  size_t last = std::min<size_t>(translateState.lastTranslation, names.size() ? names.size() - 1 : 0);
  for (size_t i = 0; i < names.size() && i <= last; ++i) {
    if (trimmed(names[i]) == wanted) return static_cast<uint8_t>(i);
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
  st.translationNames.clear();
  st.translationDescriptions.clear();
  size_t n = std::min(names.size(), kMaxTranslations);
  for (size_t i = 0; i < n; ++i) {
    st.translationNames.push_back(padTo(names[i], kTranslationNameMax));
    st.translationDescriptions.push_back(
        padTo(i < descriptions.size() ? descriptions[i] : std::string_view(),
              kTranslationDescriptionMax));
  }
  if (st.translationNames.empty()) {
    st.translationNames.push_back(padTo(kNoTranslationName, kTranslationNameMax));
    st.translationDescriptions.push_back(padTo("", kTranslationDescriptionMax));
  }
  st.lastTranslation = static_cast<uint8_t>(st.translationNames.size() - 1);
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
