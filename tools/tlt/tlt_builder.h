// kavel-tlt: builds the translation file KAVEL.TLT from the C library's iconv. Record 0 is
// the identity for the screen's own code page, named after it ("CP437" or "CP866"), followed
// by the identity records "IBMPC" and "PC-8" (the names old messages give PC text), then one
// record per character set. In every table the control codes 0..31 and 127 map to themselves,
// so kludge lines and line ends survive; a character with no counterpart maps to 0 (shown as
// a blank, refused when typed).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "translate/translate.h"

namespace kavel {

constexpr size_t kCharsetNameMax = 8;  // FTS-5003 identifiers

struct CharsetDef {
  std::string name;         // as messages name it (CHRS / CHARSET), upper case, at most 8
  std::string iconvName;    // what iconv_open knows it as
  std::string description;  // at most 20, shown in the translation menu
};

// The screen code pages the tables can be built for.
bool validScreenCodePage(int cp);

// A set this tool knows by its FTS-5003 name (LATIN-1, CP866, KOI8-R, LATIN-2, ...), or null.
const CharsetDef* knownCharset(std::string_view name);
// Every known set, the default ones first.
const std::vector<CharsetDef>& knownCharsets();
// The sets a default KAVEL.TLT holds besides the identity records: CP437, LATIN-1, CP850,
// CP866, KOI8-R and CP1251, without the screen's own.
std::vector<CharsetDef> defaultCharsets(int screenCp);

// One translation between a set and the screen code page. False with a message when iconv
// does not know the set, when it is a multibyte or stateful encoding (UTF-8, UTF-16, ...) or
// when it does not keep ASCII letters, digits, blank and colon (kludge lines would not
// survive).
bool buildTranslation(const CharsetDef& def, int screenCp, Translation& out,
                      std::string* error);

// The records of a whole file: the identity records, then the default sets (when
// withDefaults) and the sets given. False with a message for a bad name or description, a
// name given twice, a set that cannot be built, or more than 31 records.
bool buildTranslationFile(int screenCp, bool withDefaults, const std::vector<CharsetDef>& sets,
                          std::vector<Translation>& out, std::string* error);

// The command: arguments without the program name; what it prints goes to out and err.
// Exit code 0, 1 when the file could not be built or written, 2 for a usage error.
int runKavelTlt(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace kavel
