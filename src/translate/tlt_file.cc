#include "translate/tlt_file.h"

#include <algorithm>

#include "platform/platform.h"

namespace kavel {

namespace {

// Far more than 31 records: skipped records still leave room for the ones after them, and a
// huge file under that name costs no more than this.
constexpr size_t kMaxFileBytes = 256 * kTltRecordSize;

uint8_t byteAt(std::string_view record, size_t offset) {
  return static_cast<uint8_t>(record[offset]);
}

bool validName(std::string_view name) {
  if (name.empty() || name.size() > kTranslationNameMax) return false;
  bool blankOnly = true;
  for (char ch : name) {
    uint8_t c = static_cast<uint8_t>(ch);
    // The name is written into CHARSET lines of new messages: a control code there would end
    // or forge a kludge line.
    if (c < 32 || c > 126) return false;
    if (c != ' ') blankOnly = false;
  }
  return !blankOnly;
}

void takeTable(std::string_view record, size_t offset, std::array<uint8_t, 256>& table) {
  for (int c = 0; c < 256; ++c) {
    uint8_t v = byteAt(record, offset + static_cast<size_t>(c));
    if (isControlCode(static_cast<uint8_t>(c))) v = static_cast<uint8_t>(c);
    else if (isControlCode(v)) v = 0;
    table[static_cast<size_t>(c)] = v;
  }
}

bool parseRecord(std::string_view record, Translation& out) {
  size_t nameLength = byteAt(record, kTltNameOffset);
  size_t descriptionLength = byteAt(record, kTltDescriptionOffset);
  if (nameLength > kTranslationNameMax || descriptionLength > kTranslationDescriptionMax) {
    return false;
  }
  std::string_view name = record.substr(kTltNameOffset + 1, nameLength);
  if (!validName(name)) return false;
  out.name = std::string(name);
  out.description = std::string(record.substr(kTltDescriptionOffset + 1, descriptionLength));
  takeTable(record, kTltTypingOffset, out.typing);
  takeTable(record, kTltShowingOffset, out.showing);
  return true;
}

void putCounted(std::string& record, size_t offset, std::string_view text, size_t max) {
  std::string_view cut = text.substr(0, std::min(text.size(), max));
  record[offset] = static_cast<char>(cut.size());
  std::copy(cut.begin(), cut.end(), record.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

}  // namespace

std::vector<Translation> parseTranslationFile(std::string_view bytes) {
  std::vector<Translation> out;
  size_t records = bytes.size() / kTltRecordSize;
  for (size_t i = 0; i < records && out.size() < kMaxTranslations; ++i) {
    Translation t;
    if (parseRecord(bytes.substr(i * kTltRecordSize, kTltRecordSize), t)) out.push_back(t);
  }
  return out;
}

std::string encodeTranslationRecord(const Translation& t) {
  std::string record(kTltRecordSize, '\0');
  putCounted(record, kTltNameOffset, t.name, kTranslationNameMax);
  putCounted(record, kTltDescriptionOffset, t.description, kTranslationDescriptionMax);
  for (size_t c = 0; c < 256; ++c) {
    record[kTltTypingOffset + c] = static_cast<char>(t.typing[c]);
    record[kTltShowingOffset + c] = static_cast<char>(t.showing[c]);
  }
  return record;
}

bool loadTranslations(const std::string& path) {
  std::string bytes;
  // Only a regular file: a pipe under that name would wait for a writer.
  bool read = !path.empty() && fileExists(path) && readWholeFile(path, bytes, kMaxFileBytes);
  std::vector<Translation> loaded;
  if (read) loaded = parseTranslationFile(bytes);
  bool found = !loaded.empty();
  installTranslations(std::move(loaded));
  return found;
}

}  // namespace kavel
