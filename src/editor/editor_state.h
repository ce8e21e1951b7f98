// The editor's state: one record for the editing run (cursor, window, modes, block marks, the
// keys waiting to be played, the find text), the hooks through which it reaches commands of
// other subsystems, and the answer every buffer operation gives the view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavel {

struct Message;

constexpr int kWrapWidth = 77;          // WrapWidth: typing keeps lines this long
constexpr int kMaxCursorColumn = 78;    // the cursor never goes further right
constexpr size_t kPendingKeysMax = 255; // PendingKeys: what does not fit is dropped
constexpr size_t kMacroPlayMax = 80;    // a macro is cut to this before it is played
constexpr size_t kFindTextMax = 42;
constexpr int kEditStatusRow = 6;       // the status line's screen row
constexpr int kFirstEditRow = 7;        // screen row of window row 1
constexpr int kFixedRow = 15;           // ^QX, ^QC and ^W use this window row, whatever the height
constexpr int kPageRows = 13;           // ^R, ^C, PgUp, PgDn

// What a buffer operation changed, as the view must know it: nothing on screen, the cursor's
// line, or more (the window is drawn again). Joined answers keep the larger one.
enum class Redraw : uint8_t { kNothing, kLine, kWindow };
constexpr Redraw operator|(Redraw a, Redraw b) { return a > b ? a : b; }

// What a command that would push text out of the 300 lines says; the command is undone.
constexpr std::string_view kTextFullNotice = "The text is full: 300 lines";
// What a combining mark typed on a character that has as many as it may take says.
constexpr std::string_view kMarksFullNotice = "At most 8 combining marks on a letter";

struct EditorState {
  int line = 1;          // current line, 1..300; always top + windowRow - 1 once settled
  int column = 1;        // 1..78, at most the line's length + 1 once settled
  int windowRow = 1;     // 1..rows once settled; commands move it and the view settles it
  int top = 1;           // first line shown, 1..301 - rows
  int rows = 18;         // text rows of the window (ScreenRows - 7)
  bool insertMode = true;
  bool indentMode = false;
  int blockBegin = 1;    // BlockBegin: the block is lines blockBegin..blockEnd while
  int blockEnd = 0;      // BlockEnd    blockBegin <= blockEnd; both stay within 0..301
  std::string pendingKeys;  // PendingKeys: raw key bytes read before the keyboard
  bool findAgain = false;
  std::string findText;
  bool quitOnly = false;
  bool quitAsked = false;   // the command asked to leave; the quit question follows
  bool finished = false;    // the quit question ended the editor
  bool result = false;      // true after Save
  bool active = false;      // EditText is running (the emergency save looks at it)
  // The message EditText was handed: its text is the buffer every command works on, its
  // header names the addressee (the quote kind) and the recovery entry.
  Message* message = nullptr;
  // Set by a buffer operation that could not do its work without losing text (a line pushed
  // past line 300, a carry with nowhere to go): the command is then undone as a whole and
  // this notice shown, so the text stays as it was.
  std::string_view refusal;
};
extern EditorState editorState;

bool hasBlock(const EditorState& s);
// The cursor's line is outside the block as the block commands need it: there is a block and
// the line is not in blockBegin + 1 .. blockEnd.
bool cursorOutsideBlock(const EditorState& s);

// Keys appended to PendingKeys; what does not fit in 255 bytes is dropped.
void appendPendingKeys(EditorState& s, std::string_view keys);

// What tests and fuzzing look at from outside the editor.
struct EditorHooks {
  // Called after every command once the window is settled (the buffer is checked there).
  void (*afterCommand)() = nullptr;
};
extern EditorHooks editorHooks;
void clearEditorHooks();

// Every record of the editor back to start-up values: the run state, the command menu's row,
// the password, the deleted lines, the recovery file override. The hooks stay (they are wiring).
void resetEditorState();

}  // namespace kavel
