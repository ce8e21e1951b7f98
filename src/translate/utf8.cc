#include "translate/utf8.h"

namespace kavel {

void Utf8Decoder::flushPending(std::u32string& out) {
  out.append(count_, kReplacementChar);
  count_ = 0;
}

void Utf8Decoder::feed(std::string_view bytes, std::u32string& out) {
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (count_ != 0) {
      if (b < low_ || b > high_) {
        // The sequence is cut short: its bytes are bad, this one is read afresh.
        flushPending(out);
        continue;
      }
      value_ = (value_ << 6) | (b & 0x3F);
      ++i;
      low_ = 0x80;
      high_ = 0xBF;
      if (++count_ == needed_) {
        out.push_back(value_);
        count_ = 0;
      }
      continue;
    }
    if (b < 0x80) {
      // A run of ASCII, the common case.
      size_t j = i + 1;
      while (j < n && static_cast<uint8_t>(bytes[j]) < 0x80) ++j;
      for (; i < j; ++i) out.push_back(static_cast<uint8_t>(bytes[i]));
      continue;
    }
    if (n - i >= 4) {
      // Room for the longest sequence: read it whole, the same way.
      out.push_back(decodeUtf8At(bytes, i));
      continue;
    }
    const utf8_detail::Lead lead = utf8_detail::leadOf(b);
    ++i;
    if (lead.length == 0) {
      out.push_back(kReplacementChar);
      continue;
    }
    needed_ = lead.length;
    count_ = 1;
    low_ = lead.low;
    high_ = lead.high;
    value_ = b & (0x7F >> lead.length);
  }
}

void Utf8Decoder::finish(std::u32string& out) { flushPending(out); }

void decodeUtf8(std::string_view bytes, std::u32string& out) {
  Utf8Decoder d;
  d.feed(bytes, out);
  d.finish(out);
}

std::u32string decodeUtf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  decodeUtf8(bytes, out);
  return out;
}

namespace {

// Whether the bytes are well-formed; multibyte tells whether any sequence is longer than one.
bool scanUtf8(std::string_view bytes, bool& multibyte) {
  multibyte = false;
  size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t before = i;
    if (decodeUtf8At(bytes, i) == kReplacementChar && i == before + 1) return false;
    multibyte = true;
  }
  return true;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  bool multibyte = false;
  return scanUtf8(bytes, multibyte);
}

bool looksLikeUtf8(std::string_view bytes) {
  bool multibyte = false;
  return scanUtf8(bytes, multibyte) && multibyte;
}

void appendUtf8(char32_t cp, std::string& out) {
  if (!isScalarValue(cp)) cp = kReplacementChar;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string encodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) appendUtf8(cp, out);
  return out;
}

}  // namespace kavel
