#include "platform/text.h"

#include <algorithm>

namespace kavel {

void assignCut(std::string& dst, std::string_view src, size_t max) {
  dst.assign(src.substr(0, std::min(src.size(), max)));
}

std::string cutTo(std::string_view src, size_t max) {
  return std::string(src.substr(0, std::min(src.size(), max)));
}

namespace {

// Optional sign and digits, within [lo, hi]; false for anything else.
bool parseSigned(std::string_view text, int64_t lo, int64_t hi, int64_t& out) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  text = text.substr(b, e - b);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > hi + 1) return false;  // stops long digit runs from overflowing
  }
  if (negative) v = -v;
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

int16_t parseInt16(std::string_view text) {
  int64_t v = 0;
  return parseSigned(text, INT16_MIN, INT16_MAX, v) ? static_cast<int16_t>(v) : 0;
}

int32_t textToNumber(std::string_view text) {
  int64_t v = 0;
  return parseSigned(text, INT32_MIN, INT32_MAX, v) ? static_cast<int32_t>(v) : 0;
}

bool parseUnsigned(std::string_view text, uint32_t max, uint32_t& value) {
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > max) return false;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

std::string numberToText(int64_t value) { return std::to_string(value); }

char upperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string upperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = upperChar(c);
  return r;
}

std::string lowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = lowerChar(c);
  return r;
}

std::string capitalizeWords(std::string_view s) {
  std::string r = lowerCase(s);
  bool wordStart = true;
  for (char& c : r) {
    if (c == ' ') {
      wordStart = true;
    } else {
      if (wordStart) c = upperChar(c);
      wordStart = false;
    }
  }
  return r;
}

std::string trimLeftChar(std::string_view s, char c) {
  size_t b = 0;
  while (b < s.size() && s[b] == c) ++b;
  return std::string(s.substr(b));
}

std::string trimRightChar(std::string_view s, char c) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == c) --e;
  return std::string(s.substr(0, e));
}

std::string trimChar(std::string_view s, char c) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == c) ++b;
  while (e > b && s[e - 1] == c) --e;
  return std::string(s.substr(b, e - b));
}

std::string trimBlanks(std::string_view s) { return trimChar(s, ' '); }

std::string padRight(std::string_view s, size_t width, char fill) {
  std::string r = cutTo(s, width);
  r.append(width - r.size(), fill);
  return r;
}

std::string padLeft(std::string_view s, size_t width, char fill) {
  std::string r = cutTo(s, width);
  r.insert(0, width - r.size(), fill);
  return r;
}

std::string padCentre(std::string_view s, size_t width, char fill) {
  std::string r = cutTo(s, width);
  size_t extra = width - r.size();
  r.insert(0, extra / 2, fill);
  r.append(extra - extra / 2, fill);
  return r;
}

std::string repeatChar(char c, size_t count) { return std::string(count, c); }

size_t wordPosition(std::string_view s, size_t n) {
  if (n == 0) return 0;
  size_t i = 0, k = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    if (++k == n) return i + 1;
    while (i < s.size() && s[i] != ' ') ++i;
  }
  return 0;
}

std::string_view wordAt(std::string_view s, size_t n) {
  size_t p = wordPosition(s, n);
  if (p == 0) return {};
  size_t b = p - 1, e = b;
  while (e < s.size() && s[e] != ' ') ++e;
  return s.substr(b, e - b);
}

size_t wordCount(std::string_view s) {
  size_t k = 0;
  bool inWord = false;
  for (char c : s) {
    if (c == ' ') {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      ++k;
    }
  }
  return k;
}

size_t lastPosOf(std::string_view s, char c) {
  size_t p = s.rfind(c);
  return p == std::string_view::npos ? 0 : p + 1;
}

size_t firstPosOf(std::string_view s, char c) {
  size_t p = s.find(c);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::string hex8(uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string r(8, '0');
  for (int i = 7; i >= 0; --i) {
    r[static_cast<size_t>(i)] = kDigits[value & 0xF];
    value >>= 4;
  }
  return r;
}

}  // namespace kavel
