#include "editor/editor_keys.h"

#include <string>

#include "editor/editor_state.h"
#include "translate/utf8.h"
#include "ui/keys.h"

namespace kavel {

uint8_t nextKeyByte() {
  std::string& pending = editorState.pendingKeys;
  if (!pending.empty()) {
    uint8_t b = static_cast<uint8_t>(pending.front());
    pending.erase(0, 1);
    return b;
  }
  return readRawKey();
}

char32_t nextKeyChar(uint8_t lead) {
  if (lead < 0x80) return lead;
  const int needed = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  std::string bytes(1, static_cast<char>(lead));
  std::string& pending = editorState.pendingKeys;
  for (int i = 0; i < needed; ++i) {
    uint8_t b = 0;
    if (!pending.empty()) b = static_cast<uint8_t>(pending.front());
    else if (rawCharContinues()) b = 0x80;  // the raw reader only holds continuations
    else break;
    if ((b & 0xC0) != 0x80) break;
    bytes.push_back(static_cast<char>(nextKeyByte()));
  }
  size_t at = 0;
  const char32_t cp = decodeUtf8At(bytes, at);
  return at == bytes.size() ? cp : kReplacementChar;
}

bool inputWaiting() { return !editorState.pendingKeys.empty() || rawKeyWaiting(); }

}  // namespace kavel
