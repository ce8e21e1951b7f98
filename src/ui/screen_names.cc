#include "ui/screen_names.h"

#include <cstdint>

#include "translate/utf8.h"
#include "ui/cp437.h"

namespace kavel {

namespace {

// Decodes one UTF-8 character at s[i]; gives its length and code point, or 0 when the bytes
// there are not a valid, shortest-form character.
size_t decodeUtf8(std::string_view s, size_t i, char32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = b(i);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t len;
  char32_t min;
  if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string nameToScreen(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    char32_t cp;
    size_t len = decodeUtf8(name, i, cp);
    if (len == 0) {
      out += name[i];  // not UTF-8: the byte's own glyph
      ++i;
      continue;
    }
    int b = unicodeToCp437(cp);
    out += b >= 0 ? static_cast<char>(b) : '?';
    i += len;
  }
  return out;
}

std::string screenToName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto b = static_cast<uint8_t>(ch);
    if (b < 0x80) {
      out += ch;
    } else {
      appendUtf8(out, cp437ToUnicode(b));
    }
  }
  return out;
}

bool nameSurvivesScreen(std::string_view name) {
  for (char ch : name) {
    if (static_cast<uint8_t>(ch) < 0x20 || ch == 0x7F) return false;
  }
  return screenToName(nameToScreen(name)) == name;
}

bool nameIsEditableText(std::string_view name) {
  if (!isValidUtf8(name)) return false;
  for (const char32_t cp : decodeUtf8(name))
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
  return true;
}

}  // namespace kavel
