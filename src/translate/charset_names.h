// The character sets KAVEL knows by name: the name a message gives the set in its CHRS or
// CHARSET line, what the C library's iconv calls it, and a description of at most 20 for the
// translation menu. This one table serves kavel-tlt, the build-time generator of the decoding
// tables (tools/unicode_tables) and the name look-up of the decoder (charsets.h).
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace kavel {

struct CharsetName {
  std::string_view name;         // as messages name it, upper case, at most 8
  std::string_view iconvName;    // what iconv_open knows it as
  std::string_view description;  // at most 20
};

// The first kDefaultCharsetCount are the sets a default KAVEL.TLT holds, in its order.
inline constexpr CharsetName kCharsetNames[] = {
    {"CP437", "CP437", "IBM PC (CP437)"},
    {"LATIN-1", "ISO-8859-1", "ISO 8859-1 (Latin-1)"},
    {"CP850", "CP850", "DOS Latin-1 (CP850)"},
    {"CP866", "CP866", "DOS Cyrillic (CP866)"},
    {"KOI8-R", "KOI8-R", "Cyrillic (KOI8-R)"},
    {"CP1251", "CP1251", "Windows Cyrillic"},
    {"LATIN-2", "ISO-8859-2", "ISO 8859-2 (Latin-2)"},
    {"LATIN-5", "ISO-8859-9", "ISO 8859-9 (Latin-5)"},
    {"LATIN-9", "ISO-8859-15", "ISO 8859-15 Latin-9"},
    {"CP852", "CP852", "DOS Latin-2 (CP852)"},
    {"CP865", "CP865", "DOS Nordic (CP865)"},
    {"CP1250", "CP1250", "Windows Latin-2"},
    {"CP1252", "CP1252", "Windows Latin-1"},
    {"KOI8-U", "KOI8-U", "Ukrainian (KOI8-U)"},
    {"MAC", "MACINTOSH", "Macintosh Roman"},
};
inline constexpr size_t kCharsetCount = std::size(kCharsetNames);
inline constexpr size_t kDefaultCharsetCount = 6;

// Other names messages give a known set: PC text from before CHRS levels is CP437.
struct CharsetAlias {
  std::string_view alias;
  std::string_view name;  // a name of kCharsetNames
};
inline constexpr CharsetAlias kCharsetAliases[] = {{"IBMPC", "CP437"}, {"PC-8", "CP437"}};

// The one multibyte set messages name.
inline constexpr std::string_view kUtf8Name = "UTF-8";

}  // namespace kavel
