// The translation file KAVEL.TLT: records of 544 bytes, no header. A record is its name
// (length byte and up to 10 characters), its description (length byte and up to 20), the
// typing table (screen character -> message character) and the showing table (message
// character -> screen character). The file is read once at start-up; switching later works on
// what was read, so the file may go away while the program runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "translate/translate.h"

namespace kavel {

constexpr std::string_view kTranslationFileName = "KAVEL.TLT";
constexpr size_t kTltRecordSize = 544;
constexpr size_t kTltNameOffset = 0;
constexpr size_t kTltDescriptionOffset = 11;
constexpr size_t kTltTypingOffset = 32;
constexpr size_t kTltShowingOffset = 288;

// Whether a byte is a control code (0..31 and 127): kludge lines, CR and soft line ends are
// made of them, so no table may turn a character into one or one into anything else.
constexpr bool isControlCode(uint8_t c) { return c < 32 || c == 127; }

// The translations in a file image, in file order. The size is taken in whole records (a
// partial record at the end is ignored). A record whose name length is not 1..10, whose
// description length is above 20 or whose name holds a control code or a character above 126
// (or only blanks) is not a translation and is skipped. At most 31 are kept, the first ones.
// Each table is made safe as it is taken: control codes map to themselves, and an entry that
// would give a control code gives 0 instead.
std::vector<Translation> parseTranslationFile(std::string_view bytes);

// One record of 544 bytes (name and description cut to 10 and 20; unused bytes 0).
std::string encodeTranslationRecord(const Translation& t);

// Reads the translation file at path into the list and the tables to switch between. A file
// that is missing, unreadable or holds no whole valid record counts as missing: the list is
// the identity "none" alone and the result is false. The translation in force is not changed;
// the caller then switches to the configured one.
bool loadTranslations(const std::string& path);

}  // namespace kavel
