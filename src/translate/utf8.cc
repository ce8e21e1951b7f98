#include "translate/utf8.h"

#include <cstring>

namespace kavel {

namespace {

// The length of the sequence a lead byte starts and the range its second byte must lie in
// (the narrower ranges rule out over-long forms, surrogates and values beyond U+10FFFF).
// Length 0: the byte starts no sequence.
struct Lead {
  uint8_t length;
  uint8_t low;
  uint8_t high;
};

constexpr Lead leadOf(uint8_t b) {
  if (b < 0x80) return {1, 0, 0};
  if (b < 0xC2) return {0, 0, 0};  // continuation byte, or over-long lead C0/C1
  if (b < 0xE0) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b < 0xF0) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b < 0xF4) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

char32_t utf8_detail::decodeUtf8Long(std::string_view bytes, size_t& at) {
  const uint8_t b = static_cast<uint8_t>(bytes[at]);
  const Lead lead = leadOf(b);
  const size_t left = bytes.size() - at;
  char32_t value = b & (0x7F >> lead.length);
  for (size_t k = 1; k < lead.length; ++k) {
    const uint8_t c = k < left ? static_cast<uint8_t>(bytes[at + k]) : 0;
    const uint8_t low = k == 1 ? lead.low : 0x80, high = k == 1 ? lead.high : 0xBF;
    if (c < low || c > high) {
      ++at;
      return kReplacementChar;
    }
    value = (value << 6) | (c & 0x3F);
  }
  if (lead.length == 0) {
    ++at;
    return kReplacementChar;
  }
  at += lead.length;
  return value;
}

void Utf8Decoder::flushPending(std::u32string& out) {
  out.append(count_, kReplacementChar);
  count_ = 0;
}

void Utf8Decoder::feed(std::string_view bytes, std::u32string& out) {
  // At most one code point per byte, and one per byte still pending: written in place.
  const size_t start = out.size();
  out.resize(start + bytes.size() + count_);
  char32_t* const first = out.data() + start;
  char32_t* p = first;
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (count_ != 0) {
      if (b < low_ || b > high_) {
        // The sequence is cut short: its bytes are bad, this one is read afresh.
        for (; count_ > 0; --count_) *p++ = kReplacementChar;
        continue;
      }
      value_ = (value_ << 6) | (b & 0x3F);
      ++i;
      low_ = 0x80;
      high_ = 0xBF;
      if (++count_ == needed_) {
        *p++ = value_;
        count_ = 0;
      }
      continue;
    }
    if (b < 0x80) {
      *p++ = b;
      ++i;
      continue;
    }
    if (n - i >= 4) {
      // Room for the longest sequence: read it whole, the same way.
      *p++ = decodeUtf8At(bytes, i);
      continue;
    }
    const Lead lead = leadOf(b);
    ++i;
    if (lead.length == 0) {
      *p++ = kReplacementChar;
      continue;
    }
    needed_ = lead.length;
    count_ = 1;
    low_ = lead.low;
    high_ = lead.high;
    value_ = b & (0x7F >> lead.length);
  }
  out.resize(start + static_cast<size_t>(p - first));
}

void Utf8Decoder::finish(std::u32string& out) { flushPending(out); }

Utf8Decoder::Step Utf8Decoder::step(uint8_t b, char32_t& cp) {
  if (count_ != 0) {
    if (b < low_ || b > high_) {
      count_ = 0;
      return kBad;
    }
    value_ = (value_ << 6) | (b & 0x3F);
    low_ = 0x80;
    high_ = 0xBF;
    if (++count_ < needed_) return kMore;
    count_ = 0;
    cp = value_;
    return kChar;
  }
  if (b < 0x80) {
    cp = b;
    return kChar;
  }
  const Lead lead = leadOf(b);
  if (lead.length == 0) return kBad;
  needed_ = lead.length;
  count_ = 1;
  low_ = lead.low;
  high_ = lead.high;
  value_ = b & (0x7F >> lead.length);
  return kMore;
}

void decodeUtf8(std::string_view bytes, std::u32string& out) {
  out.reserve(out.size() + bytes.size());
  Utf8Decoder d;
  d.feed(bytes, out);
  d.finish(out);
}

std::u32string decodeUtf8(std::string_view bytes) {
  std::u32string out;
  decodeUtf8(bytes, out);
  return out;
}

namespace {

// Whether the bytes are well-formed; multibyte tells whether any sequence is longer than one.
bool scanUtf8(std::string_view bytes, bool& multibyte) {
  multibyte = false;
  size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII eight bytes at a time: most of a message is ASCII.
    uint64_t word;
    if (bytes.size() - i >= sizeof word) {
      std::memcpy(&word, bytes.data() + i, sizeof word);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += sizeof word;
        continue;
      }
    }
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

Utf8Scan scanUtf8(std::string_view bytes) {
  Utf8Scan r;
  r.valid = scanUtf8(bytes, r.multibyte);
  return r;
}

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

std::string cutChars(std::string_view text, size_t maxChars) {
  if (text.size() <= maxChars) return std::string(text);
  if (!isValidUtf8(text)) return std::string(text.substr(0, maxChars));
  size_t at = 0;
  for (size_t n = 0; n < maxChars && at < text.size(); ++n) decodeUtf8At(text, at);
  return std::string(text.substr(0, at));
}

}  // namespace kavel
