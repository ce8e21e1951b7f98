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
#include "reader/reader_screen.h"
#include "reader/translation_commands.h"
#include "platform/text.h"
#include "translate/translate.h"
#include "ui/buttons.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/help_viewer.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/shell.h"

namespace kavel {

namespace {

constexpr uint8_t kCtrlQByte = 17, kCtrlKByte = 11, kCtrlPByte = 16;

EditorState& st() { return editorState; }
MsgLines& text() { return editorState.message->text; }

// ---- Handlers: each a thin call of a buffer operation or a service on the editor's state ----

// A typed character: ASCII as its byte, any other as its UTF-8 bytes. It goes into the text
// as it is; the message's set is chosen when the text is saved.
Redraw typeKey(uint8_t key) { return typeCharacter(text(), st(), nextKeyChar(key)); }
// ^P: the next key goes into the text as it is (the way to enter a control character). An
// extended key gives nothing: its 0 byte would end the message when saved.
Redraw controlChar(uint8_t) {
  uint8_t c = nextKeyByte();
  if (c == 0) {
    nextKeyByte();
    return Redraw::kNothing;
  }
  return typeCharacter(text(), st(), nextKeyChar(c));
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
// The addressee's name as the characters the lines hold (the header is in the message's set).
Redraw quoteKindKey(uint8_t) {
  const MsgHeader& h = editorState.message->header;
  return toggleQuoteKind(text(), asUtf8(h.toName, headerDecoding(h)));
}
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
  editorDosShell();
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
    {" Help System      CtrlF1 ", F::kExtended, scanCtrlF(1), scanCtrlF(1), helpKey},
    {" Quit Edit           ESC ", F::kPlain, kEsc, kEsc, quitKey},
    {" This Menu            F1 ", F::kExtended, scanF(1), scanF(1), menuKey},
    {" Dos Shell      ShiftF10 ", F::kExtended, scanShiftF(10), scanShiftF(10), shellKey},
    {" ---- Insert/Delete ---- ", F::kSeparator, 0, 0, nullptr},
    {" Insert A Row      F3/^N ", F::kPlain, ctrlKey('n'), ctrlKey('n'), insertRowKey},
    {" Delete Row        F4/^Y ", F::kPlain, ctrlKey('y'), ctrlKey('y'), deleteRowKey},
    {" Delete Row Above     F5 ", F::kExtended, scanF(5), scanF(5), deleteAboveKey},
    {" Del Line Start  ^Q[Del] ", F::kCtrlQExtended, kScanDel, kScanDel, deleteToStartKey},
    {" Restore Del Lines   ^QL ", F::kCtrlQ, 'L', 'L', restoreKey},
    {" Enter Ctrl Char      ^P ", F::kPlain, kCtrlPByte, kCtrlPByte, controlChar},
    {" --- Block Commands ---- ", F::kSeparator, 0, 0, nullptr},
    {" Block Begin   AltF3/^KB ", F::kCtrlK, 'B', 'B', blockBeginKey},
    {" Block End     AltF4/^KK ", F::kCtrlK, 'K', 'K', blockEndKey},
    {" Block Copy    AltF5/^KC ", F::kCtrlK, 'C', 'C', copyKey},
    {" Block Move    AltF6/^KV ", F::kCtrlK, 'V', 'V', moveKey},
    {" Block Delete  AltF7/^KY ", F::kCtrlK, 'Y', 'Y', deleteBlockKey},
    {" Block Transl. SftF9/^KT ", F::kCtrlK, 'T', 'T', retranslateKey},
    {" Format Block      AltF8 ", F::kExtended, scanAltF(8), scanAltF(8), formatKey},
    {" Move Block Left     ^KU ", F::kCtrlK, 'U', 'U', shiftLeftKey},
    {" Move Block Right    ^KI ", F::kCtrlK, 'I', 'I', shiftRightKey},
    {" ---- Import/Export -----", F::kSeparator, 0, 0, nullptr},
    {" Print Block         ^KP ", F::kCtrlK, 'P', 'P', printKey},
    {" Export Block        ^KW ", F::kCtrlK, 'W', 'W', exportKey},
    {" Import File          F2 ", F::kExtended, scanF(2), scanF(2), importKey},
    {" ------ Cryption ------- ", F::kSeparator, 0, 0, nullptr},
    {" Encrypt Block AltF9/^KE ", F::kCtrlK, 'E', 'E', encryptKey},
    {" Decrypt Message     ^KD ", F::kCtrlK, 'D', 'D', decryptKey},
    {" -------- Find --------- ", F::kSeparator, 0, 0, nullptr},
    {" Find String      F7/^QF ", F::kCtrlQ, 'F', 'F', findKey},
    {" Find Again           ^L ", F::kPlain, ctrlKey('l'), ctrlKey('l'), findAgainKey},
    {" ---- Miscellanous ----- ", F::kSeparator, 0, 0, nullptr},
    {" List Macro        AltF2 ", F::kExtended, scanAltF(2), scanAltF(2), macroListKey},
    {" Toggle Case Word     F6 ", F::kExtended, scanF(6), scanF(6), toggleCaseKey},
    {" Toggle Quote Kind    F8 ", F::kExtended, scanF(8), scanF(8), quoteKindKey},
    {" Toggle Indent Mode  ^QI ", F::kCtrlQ, 'I', 'I', indentModeKey},

    // One-key commands.
    {nullptr, F::kPlain, ctrlKey('a'), ctrlKey('a'), wordLeftKey},
    {nullptr, F::kPlain, ctrlKey('c'), ctrlKey('c'), pageDown},
    {nullptr, F::kPlain, ctrlKey('d'), ctrlKey('d'), right},
    {nullptr, F::kPlain, ctrlKey('e'), ctrlKey('e'), up},
    {nullptr, F::kPlain, ctrlKey('f'), ctrlKey('f'), wordRightKey},
    {nullptr, F::kPlain, ctrlKey('g'), ctrlKey('g'), deleteCharKey},
    {nullptr, F::kPlain, kBackspace, kBackspace, backspaceKey},
    {nullptr, F::kPlain, kTab, kTab, tabKey},
    {nullptr, F::kPlain, kEnter, kEnter, enterKey},
    {nullptr, F::kPlain, ctrlKey('r'), ctrlKey('r'), pageUp},
    {nullptr, F::kPlain, ctrlKey('s'), ctrlKey('s'), left},
    {nullptr, F::kPlain, ctrlKey('t'), ctrlKey('t'), deleteWordRightKey},
    {nullptr, F::kPlain, ctrlKey('v'), ctrlKey('v'), insertModeKey},
    {nullptr, F::kPlain, ctrlKey('w'), ctrlKey('w'), scrollDownKey},
    {nullptr, F::kPlain, ctrlKey('x'), ctrlKey('x'), down},
    {nullptr, F::kPlain, ctrlKey('z'), ctrlKey('z'), scrollUpKey},
    {nullptr, F::kPlain, kCtrlBackspace, kCtrlBackspace, deleteWordLeftKey},
    {nullptr, F::kPlain, kSpace, '~', typeKey},
    {nullptr, F::kPlain, 128, 255, typeKey},

    // Extended keys.
    {nullptr, F::kExtended, scanF(3), scanF(3), insertRowKey},
    {nullptr, F::kExtended, scanF(4), scanF(4), deleteRowKey},
    {nullptr, F::kExtended, scanF(7), scanF(7), findKey},
    {nullptr, F::kExtended, scanF(10), scanF(10), quitKey},
    {nullptr, F::kExtended, kScanHome, kScanHome, home},
    {nullptr, F::kExtended, kScanUp, kScanUp, up},
    {nullptr, F::kExtended, kScanPgUp, kScanPgUp, pageUp},
    {nullptr, F::kExtended, kScanLeft, kScanLeft, left},
    {nullptr, F::kExtended, kScanRight, kScanRight, right},
    {nullptr, F::kExtended, kScanEnd, kScanEnd, end},
    {nullptr, F::kExtended, kScanDown, kScanDown, down},
    {nullptr, F::kExtended, kScanPgDn, kScanPgDn, pageDown},
    {nullptr, F::kExtended, kScanIns, kScanIns, insertModeKey},
    {nullptr, F::kExtended, kScanDel, kScanDel, deleteCharKey},
    {nullptr, F::kExtended, kScanCtrlLeft, kScanCtrlLeft, wordLeftKey},
    {nullptr, F::kExtended, kScanCtrlRight, kScanCtrlRight, wordRightKey},
    {nullptr, F::kExtended, kScanCtrlHome, kScanCtrlHome, windowTopKey},
    {nullptr, F::kExtended, kScanCtrlEnd, kScanCtrlEnd, windowBottomKey},
    {nullptr, F::kExtended, kScanCtrlPgUp, kScanCtrlPgUp, textTopKey},
    {nullptr, F::kExtended, kScanCtrlPgDn, kScanCtrlPgDn, textEndKey},
    {nullptr, F::kExtended, scanShiftF(9), scanShiftF(9), retranslateKey},
    {nullptr, F::kExtended, scanAltF(3), scanAltF(3), blockBeginKey},
    {nullptr, F::kExtended, scanAltF(4), scanAltF(4), blockEndKey},
    {nullptr, F::kExtended, scanAltF(5), scanAltF(5), copyKey},
    {nullptr, F::kExtended, scanAltF(6), scanAltF(6), moveKey},
    {nullptr, F::kExtended, scanAltF(7), scanAltF(7), deleteBlockKey},
    {nullptr, F::kExtended, scanAltF(9), scanAltF(9), encryptKey},
    // Alt-letters, Alt-digits, Alt-minus, Alt-equals: the macros.
    {nullptr, F::kExtended, altLetterScan('q'), altLetterScan('p'), macroKey},
    {nullptr, F::kExtended, altLetterScan('a'), altLetterScan('l'), macroKey},
    {nullptr, F::kExtended, altLetterScan('z'), altLetterScan('m'), macroKey},
    {nullptr, F::kExtended, kScanAlt1, kScanAltEquals, macroKey},

    // ^Q commands.
    {nullptr, F::kCtrlQ, kCtrlBackspace, kCtrlBackspace, deleteToStartKey},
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
  const int leftOut = why == kTextFullNotice || why == kMarksFullNotice ? leaveOutWaitingText() : 0;
  flushEditorView(st(), text());
  if (leftOut > 0) {
    askDialog({why, numberToText(leftOut) + (leftOut == 1 ? " line" : " lines") + " of the paste left out"},
              {kOkButton});
  } else {
    askDialog({why}, {kOkButton});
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
  } else if (second >= 0x80) {
    nextKeyChar(second);  // a character beyond ASCII names no command: all of it is taken
  } else {
    r = run(q ? F::kCtrlQ : F::kCtrlK, letterOf(second));
  }
  if (shown) showCommandPrefix("  ");
  return r;
}

}  // namespace kavel
