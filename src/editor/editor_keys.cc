#include "editor/editor_keys.h"

#include "editor/editor_state.h"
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

bool inputWaiting() { return !editorState.pendingKeys.empty() || keyPressed(); }

}  // namespace kavel
