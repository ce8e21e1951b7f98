// The character-set decoders, the encoders and the column layout under arbitrary bytes.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "translate/charset_names.h"
#include "translate/charsets.h"
#include "translate/fold.h"
#include "translate/utf8.h"
#include "translate/width.h"

namespace kavel::fuzz {

namespace {

void checkDecoded(const std::u32string& text) {
  for (char32_t cp : text) require(isScalarValue(cp), "decoding gives only Unicode scalar values");
}

void checkLayout(const std::u32string& text, size_t columns) {
  std::vector<ScreenCell> cells;
  size_t at = 0;
  while (at < text.size()) {
    const size_t next = layoutLine(text, at, columns, cells);
    require(next > at && next <= text.size(), "each line lays out at least one character");
    require(cells.size() <= columns, "a line never passes its width");
    for (size_t i = 0; i < cells.size(); ++i) {
      const ScreenCell& c = cells[i];
      if (c.width == 0) {
        require(i > 0 && cells[i - 1].width == 2, "a right half follows its wide character");
        continue;
      }
      require(c.count >= 1 && c.count <= c.chars.size(), "a cell holds 1 to 1 + cap characters");
      require(visibleGlyph(c.chars[0]) == c.chars[0], "no control character reaches a cell");
      require(columnWidth(c.chars[0]) == c.width, "a cell is as wide as its character");
      require(c.source >= at && c.source < next, "a cell shows a character of its line");
    }
    at = next;
  }
  const size_t kept = cutToColumns(text, columns);
  require(kept <= text.size() && columnsOf(std::u32string_view(text).substr(0, kept)) <= columns,
          "a cut fits its columns");
}

}  // namespace

void runUnicodeText(const uint8_t* data, size_t size) {
  if (size < 3) return;
  const Charset single{static_cast<uint8_t>(data[0] % kCharsetCount)};
  const size_t columns = 1 + data[1] % 100;
  const size_t piece = 1 + data[2] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);

  // UTF-8: whole, in pieces and step by step alike.
  const std::u32string utf8 = decodeUtf8(bytes);
  checkDecoded(utf8);
  Utf8Decoder d;
  std::u32string pieces;
  for (size_t at = 0; at < bytes.size(); at += piece) d.feed(bytes.substr(at, piece), pieces);
  d.finish(pieces);
  require(pieces == utf8, "reading in pieces gives what reading whole gives");
  std::u32string stepped;
  for (size_t at = 0; at < bytes.size();) stepped.push_back(decodeUtf8At(bytes, at));
  require(stepped == utf8, "stepping gives what reading whole gives");
  if (isValidUtf8(bytes)) require(encodeUtf8(utf8) == bytes, "valid UTF-8 round-trips");
  require(looksLikeUtf8(bytes) == (isValidUtf8(bytes) && utf8.size() < bytes.size()),
          "UTF-8 is detected by a multibyte character in valid text");

  // A single-byte set: one code point per byte, and every byte it defines encodes back.
  const std::u32string decoded = decodeText(bytes, single);
  checkDecoded(decoded);
  require(decoded.size() == bytes.size(), "one code point per byte");
  const Encoded back = encodeText(decoded, single);
  require(back.bytes.size() == bytes.size(), "one byte per code point");
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (decoded[i] != kReplacementChar) require(back.bytes[i] == bytes[i], "encode(decode(b)) == b");
  }

  // The UTF-8 text in the single-byte set, by nearest characters.
  const NearestEncoded near = encodeNearest(utf8, single);
  require(near.unresolved <= near.replaced.size(), "unresolved replacements are replacements");
  for (size_t i = 1; i < near.replaced.size(); ++i)
    require(near.replaced[i - 1].index < near.replaced[i].index, "replacements in text order");
  for (const Replacement& r : near.replaced)
    require((!r.to.empty() || columnWidth(r.from) == 0) && r.index < utf8.size() &&
                utf8[r.index] == r.from,
            "a replacement names its character, and only a zero-width one goes");
  require(encodeText(decodeText(near.bytes, single), single).ok(),
          "what nearest characters write the set holds");

  checkLayout(utf8, columns);
  checkLayout(decoded, columns);

  // A needle taken from the text is found there, at its place or before.
  if (!decoded.empty()) {
    const size_t from = data[1] % decoded.size();
    const size_t length = std::min<size_t>(1 + data[2] % 8, decoded.size() - from);
    const std::u32string needle = foldCase(std::u32string_view(decoded).substr(from, length));
    const size_t found = findFolded(bytes, single, needle);
    require(found != kNotFound && found <= from, "a needle from the text is found");
  }
  for (char32_t cp : utf8) require(foldCase(foldCase(cp)) == foldCase(cp), "folding holds still");
}

}  // namespace kavel::fuzz
