// One iconv conversion descriptor of the C library, for the tools that build character
// tables from it (kavel-tlt, and the generator of the build's tables): each call converts one
// whole piece, the state reset before and flushed after. Code points travel as UTF-32LE.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace kavel {

inline constexpr std::string_view kIconvUnicode = "UTF-32LE";

class IconvConverter {
 public:
  IconvConverter(std::string_view to, std::string_view from)
      : cd_(iconv_open(std::string(to).c_str(), std::string(from).c_str())) {}
  ~IconvConverter() {
    if (ok()) iconv_close(cd_);
  }
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;
  // False when iconv does not know one of the two sets.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The converted bytes of a short piece; nothing when some of it has no exact counterpart
  // (unless inexactOk, for a descriptor that transliterates) or the result is too long.
  std::optional<std::string> convert(std::string_view in, bool inexactOk = false) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string input(in);
    char out[64];
    char* inPtr = input.data();
    size_t inLeft = input.size();
    char* outPtr = out;
    size_t outLeft = sizeof out;
    size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
    // A positive result counts conversions that were not exact.
    if (r == static_cast<size_t>(-1) || inLeft != 0 || (r != 0 && !inexactOk)) return std::nullopt;
    if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      return std::nullopt;
    }
    return std::string(out, static_cast<size_t>(outPtr - out));
  }

 private:
  iconv_t cd_;
};

// A code point as UTF-32LE bytes, and back (the first four bytes).
inline std::string toUtf32le(char32_t cp) {
  std::string s(4, '\0');
  for (size_t i = 0; i < 4; ++i) s[i] = static_cast<char>((cp >> (8 * i)) & 0xFF);
  return s;
}

inline char32_t fromUtf32le(std::string_view s) {
  char32_t cp = 0;
  for (size_t i = 4; i-- > 0;) cp = (cp << 8) | static_cast<uint8_t>(s[i]);
  return cp;
}

}  // namespace kavel
