// The editor's commands as one table of {label, key, handler} rows: the one-key commands, the
// extended keys, the ^Q and ^K commands. The rows with a label are the F1 menu, in its order,
// so the menu plays exactly the keys the table runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "editor/editor_state.h"

namespace kavel {

enum class KeyFamily : uint8_t {
  kSeparator,      // a menu separator: no key
  kPlain,          // one byte
  kExtended,       // 0 and a scan code
  kCtrlQ,          // ^Q and a letter (either case or its control code), or a byte
  kCtrlQExtended,  // ^Q, 0 and a scan code
  kCtrlK,          // ^K and a letter (either case or its control code)
};

// A handler gets the key (the byte, scan code or letter) and says what it changed.
using EditorCommandFn = Redraw (*)(uint8_t key);

struct EditorCommand {
  const char* label;  // its row in the F1 menu (25 characters), or nullptr
  KeyFamily family;
  uint8_t first, last;  // the key, or a range of keys (typing, macros)
  EditorCommandFn run;
};

std::span<const EditorCommand> editorCommands();
// The row that runs this key of this family, nullptr when none does.
const EditorCommand* findEditorCommand(KeyFamily family, uint8_t key);
// The key bytes that run a row (its first key), as the menu plays them.
std::string keyBytesOf(const EditorCommand& c);

// One command: the first byte read, the rest of its key bytes taken from nextKeyByte, the
// prefix of a two-key command shown while its second key is awaited.
Redraw runEditorKey(uint8_t firstByte);

}  // namespace kavel
