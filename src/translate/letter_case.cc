#include "translate/letter_case.h"

#include <locale.h>
#include <wctype.h>

#include "translate/utf8.h"

namespace kavel {

namespace {

locale_t utf8Locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (l == static_cast<locale_t>(0)) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}

}  // namespace

char32_t toUpperChar(char32_t cp) {
  if (cp < 128) return cp >= 'a' && cp <= 'z' ? cp - 32 : cp;
  const locale_t loc = utf8Locale();
  if (loc == static_cast<locale_t>(0) || !isScalarValue(cp)) return cp;
  const wint_t u = towupper_l(static_cast<wint_t>(cp), loc);
  return isScalarValue(static_cast<char32_t>(u)) ? static_cast<char32_t>(u) : cp;
}

char32_t toLowerChar(char32_t cp) {
  if (cp < 128) return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
  const locale_t loc = utf8Locale();
  if (loc == static_cast<locale_t>(0) || !isScalarValue(cp)) return cp;
  const wint_t l = towlower_l(static_cast<wint_t>(cp), loc);
  return isScalarValue(static_cast<char32_t>(l)) ? static_cast<char32_t>(l) : cp;
}

std::u32string toUpperText(std::u32string_view text) {
  std::u32string out(text);
  for (char32_t& c : out) c = toUpperChar(c);
  return out;
}

std::u32string toLowerText(std::u32string_view text) {
  std::u32string out(text);
  for (char32_t& c : out) c = toLowerChar(c);
  return out;
}

std::u32string capitalizeWordsText(std::u32string_view text) {
  std::u32string out = toLowerText(text);
  bool wordStart = true;
  for (char32_t& c : out) {
    if (c == ' ') {
      wordStart = true;
    } else {
      if (wordStart) c = toUpperChar(c);
      wordStart = false;
    }
  }
  return out;
}

}  // namespace kavel
