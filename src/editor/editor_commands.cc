#include "editor/editor_commands.h"

#include <array>

#include "core/header.h"
#include "core/msgtext.h"
#include "editor/blocks.h"
#include "editor/cipher.h"
#include "editor/deleted_lines.h"
#include "editor/edit_menu.h"
#include "editor/editing.h"
#include "editor/editor_keys.h"
#include "editor/editor_view.h"
#include "editor/find.h"
#include "editor/import.h"
#include "editor/macro_list.h"
#include "output/export_commands.h"
#include "reader/translation_commands.h"
#include "platform/text.h"
#include "translate/translate.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/help_viewer.h"
#include "ui/screen.h"
#include "ui/shell.h"

namespace kavel {

namespace {

constexpr uint8_t kCtrlQByte = 17, kCtrlKByte = 11, kCtrlPByte = 16;
constexpr std::string_view kNoticeOk = "    Ok    ";

EditorState& st() { return editorState; }
MsgLines& text() { return editorState.message->text; }

// ---- Handlers: each a thin call of a buffer operation or a service on the editor's state ----

Redraw typeKey(uint8_t key) {
  // The typing table turns the screen character into a message character; 0 refuses it.
  uint8_t c = translateState.currentTranslation.typing[key];
  if (c == 0) return Redraw::kNothing;
  return typeCharacter(text(), st(), c);
}
// ^P: the next key goes into the text as it is, untranslated (the way to enter a control
// character). An extended key gives nothing: its 0 byte would end the message when saved.
Redraw controlChar(uint8_t) {
  uint8_t c = nextKeyByte();
  if (c == 0) {
    nextKeyByte();
    return Redraw::kNothing;
  }
  return typeCharacter(text(), st(), c);
}
Redraw left(uint8_t) { return moveLeft(text(), st()); }
Redraw right(uint8_t) { return moveRight(text(), st()); }
Redraw up(uint8_t) { return moveRows(st(), -1); }
Redraw down(uint8_t) { return moveRows(st(), 1); }
Redraw pageUp(uint8_t) { return moveRows(st(), -kPageRows); }
Redraw pageDown(uint8_t) { return moveRows(st(), kPageRows); }
Redraw wordLeftKey(uint8_t) { return wordLeft(text(), st()); }
Redraw wordRightKey(uint8_t) { return wordRight(text(), st()); }
Redraw home(uint8_t) { return lineStart(st()); }
Redraw end(uint8_t) { return lineEnd(text(), st()); }
Redraw windowTopKey(uint8_t) { return windowTop(st()); }
Redraw windowBottomKey(uint8_t) { return windowBottom(st()); }
Redraw rowFifteenKey(uint8_t) { return rowFifteen(st()); }
Redraw textTopKey(uint8_t) { return textTop(st()); }
Redraw textEndKey(uint8_t) { return textEnd(text(), st()); }
Redraw textEndFifteenKey(uint8_t) { return textEndRowFifteen(text(), st()); }
Redraw scrollDownKey(uint8_t) { return scrollDown(st()); }
Redraw scrollUpKey(uint8_t) { return scrollUp(st()); }
Redraw tabKey(uint8_t) { return tab(text(), st()); }
Redraw enterKey(uint8_t) { return splitLine(text(), st()); }
Redraw deleteCharKey(uint8_t) { return deleteCharacter(text(), st()); }
Redraw backspaceKey(uint8_t) { return deleteLeft(text(), st()); }
Redraw deleteWordRightKey(uint8_t) { return deleteWordRight(text(), st()); }
Redraw deleteWordLeftKey(uint8_t) { return deleteWordLeft(text(), st()); }
Redraw deleteToStartKey(uint8_t) { return deleteToLineStart(text(), st()); }
Redraw deleteToEndKey(uint8_t) { return deleteToLineEnd(text(), st()); }
Redraw deleteRowKey(uint8_t) { return deleteCurrentLine(text(), st()); }
Redraw deleteAboveKey(uint8_t) { return deleteLineAbove(text(), st()); }
Redraw insertRowKey(uint8_t) { return insertEmptyLine(text(), st()); }
Redraw restoreKey(uint8_t) { return restoreDeletedLine(text(), st()); }
Redraw insertModeKey(uint8_t) {
  st().insertMode = !st().insertMode;
  return Redraw::kNothing;
}
Redraw indentModeKey(uint8_t) {
  st().indentMode = !st().indentMode;
  return Redraw::kNothing;
}
Redraw toggleCaseKey(uint8_t) { return toggleCase(text(), st()); }
Redraw quoteKindKey(uint8_t) { return toggleQuoteKind(text(), editorState.message->header.toName); }
Redraw quitKey(uint8_t) {
  st().quitAsked = true;
  return Redraw::kNothing;
}
Redraw menuKey(uint8_t) {
  EditCommandMenu();
  return Redraw::kNothing;
}
Redraw findKey(uint8_t) { return findText(text(), st(), false); }
Redraw findAgainKey(uint8_t) {
  st().findAgain = true;
  return findText(text(), st(), true);
}
Redraw importKey(uint8_t) { return importFile(text(), st()); }
Redraw macroKey(uint8_t scan) {
  playMacro(st(), scan);
  return Redraw::kNothing;
}
Redraw macroListKey(uint8_t) {
  appendPendingKeys(st(), macroList());
  return Redraw::kNothing;
}
Redraw helpKey(uint8_t) {
  ShowHelp();
  return Redraw::kWindow;
}
Redraw shellKey(uint8_t) {
  EditorDosShell();
  return Redraw::kWindow;
}
// The block read as written in another translation and written again in the one in use.
Redraw retranslateKey(uint8_t) {
  retranslateLines(text(), st().blockBegin, st().blockEnd);
  return Redraw::kWindow;
}
Redraw blockBeginKey(uint8_t) {
  st().blockBegin = st().line;
  return Redraw::kWindow;
}
Redraw blockEndKey(uint8_t) {
  st().blockEnd = st().line - 1;  // the block ends on the line above the cursor
  return Redraw::kWindow;
}
Redraw copyKey(uint8_t) { return copyBlock(text(), st()); }
Redraw moveKey(uint8_t) { return moveBlock(text(), st()); }
Redraw deleteBlockKey(uint8_t) { return deleteBlock(text(), st()); }
Redraw shiftLeftKey(uint8_t) { return shiftBlockLeft(text(), st()); }
Redraw shiftRightKey(uint8_t) { return shiftBlockRight(text(), st()); }
Redraw formatKey(uint8_t) { return formatBlock(text(), st()); }
// Print and export say what they do at the left of row 6, where the editor's status line
// is: they run over a window of that row, which gives it back as it was.
template <typename Command>
Redraw keepingStatusRow(Command command) {
  if (!hasBlock(st())) return Redraw::kNothing;
  OpenWindow(1, kEditStatusRow, kScreenColumns, kEditStatusRow, colorSlot(kSlotBarLabel),
             colorSlot(kSlotBarBack), kFrameBlank);
  command(text(), st().blockBegin, st().blockEnd);
  CloseWindow();
  return Redraw::kWindow;
}
Redraw printKey(uint8_t) { return keepingStatusRow(printBlockCommand); }
Redraw exportKey(uint8_t) { return keepingStatusRow(exportBlockCommand); }
Redraw encryptKey(uint8_t) { return encryptBlock(text(), st()); }
Redraw decryptKey(uint8_t) {
  decryptText(text());
  st().blockEnd = st().blockBegin - 1;
  return Redraw::kWindow;
}

using F = KeyFamily;

// The F1 menu's 36 rows first, in its order; then every other key of the same commands and
// the keys that have no menu row.
constexpr EditorCommand kEditorCommands[] = {
    {" Help System      CtrlF1 ", F::kExtended, 94, 94, helpKey},
    {" Quit Edit           ESC ", F::kPlain, 27, 27, quitKey},
    {" This Menu            F1 ", F::kExtended, 59, 59, menuKey},
    {" Dos Shell      ShiftF10 ", F::kExtended, 93, 93, shellKey},
    {" ---- Insert/Delete ---- ", F::kSeparator, 0, 0, nullptr},
    {" Insert A Row      F3/^N ", F::kPlain, 14, 14, insertRowKey},
    {" Delete Row        F4/^Y ", F::kPlain, 25, 25, deleteRowKey},
    {" Delete Row Above     F5 ", F::kExtended, 63, 63, deleteAboveKey},
    {" Del Line Start  ^Q[Del] ", F::kCtrlQExtended, 83, 83, deleteToStartKey},
    {" Restore Del Lines   ^QL ", F::kCtrlQ, 'L', 'L', restoreKey},
    {" Enter Ctrl Char      ^P ", F::kPlain, kCtrlPByte, kCtrlPByte, controlChar},
    {" --- Block Commands ---- ", F::kSeparator, 0, 0, nullptr},
    {" Block Begin   AltF3/^KB ", F::kCtrlK, 'B', 'B', blockBeginKey},
    {" Block End     AltF4/^KK ", F::kCtrlK, 'K', 'K', blockEndKey},
    {" Block Copy    AltF5/^KC ", F::kCtrlK, 'C', 'C', copyKey},
    {" Block Move    AltF6/^KV ", F::kCtrlK, 'V', 'V', moveKey},
    {" Block Delete  AltF7/^KY ", F::kCtrlK, 'Y', 'Y', deleteBlockKey},
    {" Block Transl. SftF9/^KT ", F::kCtrlK, 'T', 'T', retranslateKey},
    {" Format Block      AltF8 ", F::kExtended, 111, 111, formatKey},
    {" Move Block Left     ^KU ", F::kCtrlK, 'U', 'U', shiftLeftKey},
    {" Move Block Right    ^KI ", F::kCtrlK, 'I', 'I', shiftRightKey},
    {" ---- Import/Export -----", F::kSeparator, 0, 0, nullptr},
    {" Print Block         ^KP ", F::kCtrlK, 'P', 'P', printKey},
    {" Export Block        ^KW ", F::kCtrlK, 'W', 'W', exportKey},
    {" Import File          F2 ", F::kExtended, 60, 60, importKey},
    {" ------ Cryption ------- ", F::kSeparator, 0, 0, nullptr},
    {" Encrypt Block AltF9/^KE ", F::kCtrlK, 'E', 'E', encryptKey},
    {" Decrypt Message     ^KD ", F::kCtrlK, 'D', 'D', decryptKey},
    {" -------- Find --------- ", F::kSeparator, 0, 0, nullptr},
    {" Find String      F7/^QF ", F::kCtrlQ, 'F', 'F', findKey},
    {" Find Again           ^L ", F::kPlain, 12, 12, findAgainKey},
    {" ---- Miscellanous ----- ", F::kSeparator, 0, 0, nullptr},
    {" List Macro        AltF2 ", F::kExtended, 105, 105, macroListKey},
    {" Toggle Case Word     F6 ", F::kExtended, 64, 64, toggleCaseKey},
    {" Toggle Quote Kind    F8 ", F::kExtended, 66, 66, quoteKindKey},
    {" Toggle Indent Mode  ^QI ", F::kCtrlQ, 'I', 'I', indentModeKey},

    // One-key commands.
    {nullptr, F::kPlain, 1, 1, wordLeftKey},          // ^A
    {nullptr, F::kPlain, 3, 3, pageDown},             // ^C
    {nullptr, F::kPlain, 4, 4, right},                // ^D
    {nullptr, F::kPlain, 5, 5, up},                   // ^E
    {nullptr, F::kPlain, 6, 6, wordRightKey},         // ^F
    {nullptr, F::kPlain, 7, 7, deleteCharKey},        // ^G
    {nullptr, F::kPlain, 8, 8, backspaceKey},         // Backspace
    {nullptr, F::kPlain, 9, 9, tabKey},               // Tab
    {nullptr, F::kPlain, 13, 13, enterKey},           // Enter
    {nullptr, F::kPlain, 18, 18, pageUp},             // ^R
    {nullptr, F::kPlain, 19, 19, left},               // ^S
    {nullptr, F::kPlain, 20, 20, deleteWordRightKey}, // ^T
    {nullptr, F::kPlain, 22, 22, insertModeKey},      // ^V
    {nullptr, F::kPlain, 23, 23, scrollDownKey},      // ^W
    {nullptr, F::kPlain, 24, 24, down},               // ^X
    {nullptr, F::kPlain, 26, 26, scrollUpKey},        // ^Z
    {nullptr, F::kPlain, 127, 127, deleteWordLeftKey},  // Ctrl-Backspace
    {nullptr, F::kPlain, 32, 126, typeKey},
    {nullptr, F::kPlain, 128, 255, typeKey},

    // Extended keys.
    {nullptr, F::kExtended, 61, 61, insertRowKey},    // F3
    {nullptr, F::kExtended, 62, 62, deleteRowKey},    // F4
    {nullptr, F::kExtended, 65, 65, findKey},         // F7
    {nullptr, F::kExtended, 68, 68, quitKey},         // F10
    {nullptr, F::kExtended, 71, 71, home},
    {nullptr, F::kExtended, 72, 72, up},
    {nullptr, F::kExtended, 73, 73, pageUp},
    {nullptr, F::kExtended, 75, 75, left},
    {nullptr, F::kExtended, 77, 77, right},
    {nullptr, F::kExtended, 79, 79, end},
    {nullptr, F::kExtended, 80, 80, down},
    {nullptr, F::kExtended, 81, 81, pageDown},
    {nullptr, F::kExtended, 82, 82, insertModeKey},   // Ins
    {nullptr, F::kExtended, 83, 83, deleteCharKey},   // Del
    {nullptr, F::kExtended, 115, 115, wordLeftKey},   // Ctrl-Left
    {nullptr, F::kExtended, 116, 116, wordRightKey},  // Ctrl-Right
    {nullptr, F::kExtended, 119, 119, windowTopKey},  // Ctrl-Home
    {nullptr, F::kExtended, 117, 117, windowBottomKey},  // Ctrl-End
    {nullptr, F::kExtended, 132, 132, textTopKey},    // Ctrl-PgUp
    {nullptr, F::kExtended, 118, 118, textEndKey},    // Ctrl-PgDn
    {nullptr, F::kExtended, 92, 92, retranslateKey},  // Shift-F9
    {nullptr, F::kExtended, 106, 106, blockBeginKey}, // Alt-F3
    {nullptr, F::kExtended, 107, 107, blockEndKey},   // Alt-F4
    {nullptr, F::kExtended, 108, 108, copyKey},       // Alt-F5
    {nullptr, F::kExtended, 109, 109, moveKey},       // Alt-F6
    {nullptr, F::kExtended, 110, 110, deleteBlockKey},  // Alt-F7
    {nullptr, F::kExtended, 112, 112, encryptKey},    // Alt-F9
    // Alt-letters, Alt-digits, Alt-minus, Alt-equals: the macros.
    {nullptr, F::kExtended, 16, 25, macroKey},
    {nullptr, F::kExtended, 30, 38, macroKey},
    {nullptr, F::kExtended, 44, 50, macroKey},
    {nullptr, F::kExtended, 120, 131, macroKey},

    // ^Q commands.
    {nullptr, F::kCtrlQ, 127, 127, deleteToStartKey}, // ^Q Ctrl-Backspace
    {nullptr, F::kCtrlQ, 'R', 'R', textTopKey},
    {nullptr, F::kCtrlQ, 'C', 'C', textEndFifteenKey},
    {nullptr, F::kCtrlQ, 'E', 'E', windowTopKey},
    {nullptr, F::kCtrlQ, 'X', 'X', rowFifteenKey},
    {nullptr, F::kCtrlQ, 'Y', 'Y', deleteToEndKey},

    // ^K commands.
    {nullptr, F::kCtrlK, 'R', 'R', importKey},
};

constexpr int kFamilies = 6;
using Lookup = std::array<std::array<const EditorCommand*, 256>, kFamilies>;

const Lookup& lookup() {
  static const Lookup table = [] {
    Lookup t{};
    // The first row for a key wins, so the menu's rows are the ones that run.
    for (const EditorCommand& c : kEditorCommands) {
      if (c.family == F::kSeparator) continue;
      for (int k = c.first; k <= c.last; ++k) {
        auto& slot = t[static_cast<size_t>(c.family)][static_cast<size_t>(k)];
        if (slot == nullptr) slot = &c;
      }
    }
    return t;
  }();
  return table;
}

// The second key of ^Q and ^K: a letter in either case or as its control code.
uint8_t letterOf(uint8_t b) {
  if (b >= 1 && b <= 26) return static_cast<uint8_t>('A' + b - 1);
  if (b >= 'a' && b <= 'z') return static_cast<uint8_t>(b - 'a' + 'A');
  return b;
}

// Reads the text bytes typed ahead (what a paste still holds) and gives how many lines they
// made; the first byte that is no text stays to be read as the next key.
int leaveOutWaitingText() {
  int lines = 0;
  bool inLine = false, afterCr = false;
  while (inputWaiting()) {
    const uint8_t b = nextKeyByte();
    const bool text = b >= 32 || b == '\r' || b == '\n' || b == '\t';
    if (!text || b == 127) {
      // Not typed text (an extended key, a control key): it is the user's next command.
      st().pendingKeys.insert(st().pendingKeys.begin(), static_cast<char>(b));
      break;
    }
    if (b == '\n' && afterCr) {
      afterCr = false;
      continue;
    }
    afterCr = b == '\r';
    if (b == '\r' || b == '\n') {
      ++lines;
      inLine = false;
    } else {
      inLine = true;
    }
  }
  return lines + (inLine ? 1 : 0);
}

void refuseCommand(std::string_view why) {
  // Text typed ahead of the notice (a paste) would only be glued into the last line, or be
  // taken as answers to the notice: it is left out, and counted.
  const int leftOut = why == kTextFullNotice ? leaveOutWaitingText() : 0;
  flushEditorView(st(), text());
  if (leftOut > 0) {
    AskDialog({why, numberToText(leftOut) + (leftOut == 1 ? " line" : " lines") + " of the paste left out"},
              {kNoticeOk});
  } else {
    AskDialog({why}, {kNoticeOk});
  }
}

// The text, the editor's state and the deleted lines as they were before a command, so a
// command that would lose text is undone as a whole. The copies go into buffers kept for the
// run: after the first command no copy allocates.
struct BeforeCommand {
  MsgLines text;
  EditorState state;
  DeletedLines deleted;
};

BeforeCommand& beforeCommand() {
  static BeforeCommand* b = [] {
    auto* p = new BeforeCommand;
    for (std::string& l : p->text.lines) l.reserve(kLineMax + 1);
    return p;
  }();
  return *b;
}

void keepBeforeCommand() {
  BeforeCommand& b = beforeCommand();
  for (size_t k = 0; k < b.text.lines.size(); ++k) b.text.lines[k] = text().lines[k];
  b.text.lineFlags = text().lineFlags;
  b.state = st();
  b.deleted = deletedLines;
}

void undoCommand() {
  BeforeCommand& b = beforeCommand();
  for (size_t k = 0; k < b.text.lines.size(); ++k) text().lines[k] = b.text.lines[k];
  text().lineFlags = b.text.lineFlags;
  std::string keys = std::move(st().pendingKeys);  // what the command read stays read
  st() = b.state;
  st().pendingKeys = std::move(keys);
  deletedLines = b.deleted;
}

Redraw run(KeyFamily family, uint8_t key) {
  const EditorCommand* c = findEditorCommand(family, key);
  if (c == nullptr) return Redraw::kNothing;
  keepBeforeCommand();
  st().refusal = {};
  Redraw r = c->run(key);
  if (st().refusal.empty()) return r;
  const std::string_view why = st().refusal;
  undoCommand();
  st().refusal = {};
  refuseCommand(why);
  return Redraw::kWindow;
}

}  // namespace

std::span<const EditorCommand> editorCommands() { return kEditorCommands; }

const EditorCommand* findEditorCommand(KeyFamily family, uint8_t key) {
  if (family == F::kSeparator) return nullptr;
  return lookup()[static_cast<size_t>(family)][key];
}

std::string keyBytesOf(const EditorCommand& c) {
  auto control = [](uint8_t k) { return static_cast<char>(k >= 'A' && k <= 'Z' ? k - 'A' + 1 : k); };
  switch (c.family) {
    case F::kSeparator: return std::string(2, '\0');
    case F::kPlain: return std::string(1, static_cast<char>(c.first));
    case F::kExtended: return std::string{'\0', static_cast<char>(c.first)};
    case F::kCtrlQ: return std::string{static_cast<char>(kCtrlQByte), control(c.first)};
    case F::kCtrlQExtended: return std::string{static_cast<char>(kCtrlQByte), '\0', static_cast<char>(c.first)};
    case F::kCtrlK: return std::string{static_cast<char>(kCtrlKByte), control(c.first)};
  }
  return "";
}

Redraw runEditorKey(uint8_t b) {
  if (b == 0) return run(F::kExtended, nextKeyByte());
  if (b != kCtrlQByte && b != kCtrlKByte) return run(F::kPlain, b);
  const bool q = b == kCtrlQByte;
  bool shown = false;
  if (!inputWaiting()) {
    // The screen is brought up to date first, so the prefix appears over what was typed.
    flushEditorView(editorState, text());
    showCommandPrefix(q ? "^Q" : "^K");
    shown = true;
  }
  uint8_t second = nextKeyByte();
  Redraw r = Redraw::kNothing;
  if (second == 0) {
    // An extended key: ^Q Del is the one that means something; after ^K its scan code is
    // taken too, so it does not arrive later as a character.
    uint8_t scan = nextKeyByte();
    if (q) r = run(F::kCtrlQExtended, scan);
  } else {
    r = run(q ? F::kCtrlQ : F::kCtrlK, letterOf(second));
  }
  if (shown) showCommandPrefix("  ");
  return r;
}

}  // namespace kavel
