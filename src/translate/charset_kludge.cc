#include "translate/charset_kludge.h"

#include "platform/text.h"
#include "translate/translate.h"

namespace kavel {

namespace {

constexpr std::string_view kNames[] = {"CHARSET", "CHRS"};

}  // namespace

bool isCharsetKludge(std::string_view line) {
  if (line.empty() || line[0] != '\x01') return false;
  std::string_view rest = line.substr(1);
  for (std::string_view name : kNames)
    if (rest.starts_with(name)) return true;
  return false;
}

std::string_view charsetKludgeName(std::string_view line) {
  if (!isCharsetKludge(line)) return {};
  // Word 1 is the kludge name with its colon; a writer that left out the blank after the
  // colon put the set's name into word 1 as well.
  std::string_view first = wordAt(line, 1);
  size_t colon = first.find(':');
  if (colon != std::string_view::npos && colon + 1 < first.size()) return first.substr(colon + 1);
  return wordAt(line, 2);
}

uint8_t charsetKludgeTranslation(std::string_view line) {
  std::string_view name = charsetKludgeName(line);
  if (name.empty()) return kTranslationNotFound;
  return findTranslation(name);
}

std::optional<Charset> charsetKludgeSet(std::string_view line) {
  std::string_view name = charsetKludgeName(line);
  if (name.empty()) return std::nullopt;
  return charsetByName(name);
}

}  // namespace kavel
