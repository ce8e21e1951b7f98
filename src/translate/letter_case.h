// Upper and lower case of a code point, as the C library's towupper/towlower give them under
// C.UTF-8 (Latin with its accents, Greek, Cyrillic, Armenian and the other scripts with case);
// without that locale only a..z and A..Z change.
#pragma once

#include <string>
#include <string_view>

namespace kavel {

char32_t toUpperChar(char32_t cp);
char32_t toLowerChar(char32_t cp);
// A letter that has another case: its lower (isUpperChar) or upper (isLowerChar) form differs.
inline bool isUpperChar(char32_t cp) { return toLowerChar(cp) != cp; }
inline bool isLowerChar(char32_t cp) { return toUpperChar(cp) != cp; }

std::u32string toUpperText(std::u32string_view text);
std::u32string toLowerText(std::u32string_view text);
// All letters lower case, then the first character of each blank-separated word upper case.
std::u32string capitalizeWordsText(std::u32string_view text);

}  // namespace kavel
