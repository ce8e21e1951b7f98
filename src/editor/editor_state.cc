#include "editor/editor_state.h"

#include "editor/cipher.h"
#include "editor/deleted_lines.h"
#include "editor/edit_menu.h"
#include "editor/editor_view.h"
#include "editor/recovery.h"

namespace kavel {

EditorState editorState;
EditorHooks editorHooks;

bool hasBlock(const EditorState& s) { return s.blockBegin <= s.blockEnd; }

bool cursorOutsideBlock(const EditorState& s) {
  return hasBlock(s) && (s.line <= s.blockBegin || s.line > s.blockEnd);
}

void appendPendingKeys(EditorState& s, std::string_view keys) {
  size_t room = kPendingKeysMax - std::min(s.pendingKeys.size(), kPendingKeysMax);
  s.pendingKeys.append(keys.substr(0, std::min(room, keys.size())));
}

void clearEditorHooks() { editorHooks = EditorHooks{}; }

void resetEditorState() {
  editorState = EditorState{};
  editorView = EditorView{};
  editMenuState = EditMenuState{};
  clearDeletedLines();
  resetCipherState();
  resetRecoveryState();
}

}  // namespace kavel
