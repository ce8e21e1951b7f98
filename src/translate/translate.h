// The character translation in force: a showing table (message character to screen
// character) and a typing table (screen character to message character), and the list of
// translations that are loaded. Without a translation file the tables are the identity and
// the one translation is named "none".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavel {

constexpr size_t kTranslationNameMax = 10;
constexpr size_t kTranslationDescriptionMax = 20;
constexpr size_t kMaxTranslations = 31;       // entries the list has room for
constexpr uint8_t kTranslationNotFound = 255;
constexpr std::string_view kNoTranslationName = "none";

struct Translation {
  std::string name;         // at most 10, as stored (not padded)
  std::string description;  // at most 20, as stored
  std::array<uint8_t, 256> typing{};   // screen character -> message character, 0 = cannot type
  std::array<uint8_t, 256> showing{};  // message character -> screen character, 0 = blank
};

struct TranslateState {
  // The translations read from the translation file, in file order (the file is read once at
  // start-up, so a switch never fails half-way). Empty when none were loaded: then only the
  // identity "none" exists.
  std::vector<Translation> translations;
  // Names padded with blanks to exactly 10 and descriptions to exactly 20, one per loaded
  // translation, numbered from 0 (at most kMaxTranslations).
  std::vector<std::string> translationNames;
  std::vector<std::string> translationDescriptions;
  uint8_t lastTranslation = 0;   // number of translations - 1; 0 = translation functions off
  Translation currentTranslation;
  uint8_t activeIndex = 0;       // the translation in use
  uint8_t areaIndex = 0;         // the translation of the current area
  // The current area's CHARSET file names UTF-8 (no translation of the file): its text that
  // names no set is read as UTF-8.
  bool areaUtf8 = false;
};
extern TranslateState translateState;

// Whether the translation functions (menu, stamp, CHARSET keywords) are available.
bool translationsAvailable();

// Through the showing / typing table; a 0 entry gives a blank.
uint8_t toScreen(uint8_t c);
uint8_t toMessage(uint8_t c);
std::string toScreen(std::string_view text);
std::string toMessage(std::string_view text);

// Index of the first entry 0..lastTranslation whose name equals name, blanks at both ends of
// both ignored, case significant; kTranslationNotFound when there is none.
uint8_t findTranslation(std::string_view name);
// The padded list name of an index ("" when it is beyond the list).
std::string translationListName(uint8_t index);

// Replaces the list (names/descriptions as stored; padded and cut here, at most 31 kept;
// lastTranslation follows). An empty list falls back to "none". The loaded tables are
// dropped: only names are known afterwards.
void setTranslationList(const std::vector<std::string>& names,
                        const std::vector<std::string>& descriptions);
// Takes loaded translations (at most 31 kept) as the list and the tables to switch between.
// None gives the identity "none" alone. The translation in force is left as it is.
void installTranslations(std::vector<Translation> loaded);
// Puts loaded translation `index` in force. Gives 0, or the code of a read beyond the end of
// the file (kDosDiskReadError) when there is no such translation; the tables in force then
// stay. Index 0 without loaded translations is the identity "none". activeIndex is the
// caller's business.
int switchTranslation(uint8_t index);
// Text read as translation `readAs` (its showing table) and written in the translation in
// force (its typing table): a block re-translated. 0 entries give blanks. Unknown readAs
// gives the text unchanged.
std::string retranslateText(std::string_view text, uint8_t readAs);
// Puts a translation in force (name and description cut to their maxima).
void setCurrentTranslation(const Translation& t);
// The identity translation named "none".
Translation identityTranslation();

// Identity tables named "none", list of one, all indices 0.
void resetTranslateState();

}  // namespace kavel
