#include "editor/editor.h"

#include <algorithm>
#include <vector>

#include "core/msgtext.h"
#include "editor/deleted_lines.h"
#include "editor/editing.h"
#include "editor/editor_commands.h"
#include "editor/editor_keys.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/import.h"
#include "reader/reader_screen.h"
#include "translate/text_columns.h"
#include "translate/utf8.h"
#include "ui/buttons.h"
#include "ui/dialog_box.h"
#include "ui/headless.h"
#include "ui/screen.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

constexpr std::string_view kQuitQuestion = "Quit edit";
constexpr std::string_view kQuitOnlyQuestion = "Quit edit?";
constexpr std::string_view kQuitButton = "   Quit   ";
constexpr std::string_view kEditButton = "   Edit   ";

// The emergency save looks at `active`; it is cleared however the editor ends.
struct ActiveRun {
  ~ActiveRun() { editorState.active = false; }
};

// Where the next run starts (startEditorAt); line 0: the top.
int startLine = 0, startColumn = 1;

// The lines are UTF-8 while the editor runs (the caller decodes them); a line that is not is
// decoded as the reader shows the text, so no command ever works on half a character.
void makeLinesUtf8(MsgLines& t) {
  const bool allUtf8 = std::all_of(t.lines.begin(), t.lines.end(),
                                   [](const std::string& l) { return isValidUtf8(l); });
  if (allUtf8) return;
  const TextDecoding d = messageDecoding(t);
  for (std::string& line : t.lines) line = asUtf8(line, d);
}

void startEditing(Message& m, bool quitOnly) {
  makeLinesUtf8(m.text);
  EditorState& s = editorState;
  s = EditorState{};
  if (startLine > 0) {
    s.rows = ScreenRows() - kFirstEditRow;
    s.top = std::max(1, startLine - s.rows / 2);
    s.windowRow = startLine - s.top + 1;
    s.column = startColumn;
    startLine = 0;
    settleWindow(s, m.text);
  }
  s.message = &m;
  s.quitOnly = quitOnly;
  s.active = true;
  s.rows = ScreenRows() - kFirstEditRow;
  editorView.pending = Redraw::kNothing;
  clearDeletedLines();
  ShowCursor();
  drawEditWindow(s, m.text);
  openStatusLine();
}

void askQuit(EditorState& s) {
  HideCursor();
  if (s.quitOnly) {
    if (askDialog({kQuitOnlyQuestion}, {kQuitButton, kEditButton}) == 1) s.finished = true;
  } else {
    uint8_t answer = askDialog({kQuitQuestion}, {kSaveButton, kDontSaveButton, kAbortButtonRight});
    if (answer == 1 || answer == 2) {
      s.finished = true;
      s.result = answer == 1;
    }
  }
  if (!s.finished) ShowCursor();
}

}  // namespace

void startEditorAt(int line, int column) {
  startLine = std::clamp(line, 0, kMaxLines);
  startColumn = std::max(column, 1);
}

bool EditText(Message& m, bool quitOnly) {
  ActiveRun running;
  startEditing(m, quitOnly);
  EditorState& s = editorState;
  MsgLines& t = m.text;
  while (!s.finished) {
    if (!inputWaiting()) flushEditorView(s, t);
    Redraw r = runEditorKey(nextKeyByte());
    noteRedraw(r, s.line);
    if (settleWindow(s, t)) noteRedraw(Redraw::kWindow, s.line);
    if (editorHooks.afterCommand != nullptr) editorHooks.afterCommand();
    if (s.quitAsked) {
      s.quitAsked = false;
      flushEditorView(s, t);
      askQuit(s);
    }
  }
  closeStatusLine();
  HideCursor();
  return s.quitOnly ? false : s.result;
}

namespace {

void editEvents(Message& m, const std::vector<KeyEvent>& events, bool quitOnly) {
  scriptEvents(events);
  const int windows = openWindowCount();
  try {
    while (scriptRemaining() > 0) EditText(m, quitOnly);
  } catch (const ScriptExhausted&) {
  }
  CloseStatusBox();
  while (openWindowCount() > windows) CloseWindow();
}

}  // namespace

void editBytes(Message& m, std::string_view keys, bool quitOnly) {
  std::vector<KeyEvent> events;
  for (size_t i = 0; i < keys.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(keys[i]);
    if (b != 0) events.push_back(charKey(b));
    else if (i + 1 < keys.size()) events.push_back(extendedKey(static_cast<uint8_t>(keys[++i])));
  }
  editEvents(m, events, quitOnly);
}

void editUtf8(Message& m, std::string_view keys, bool quitOnly) {
  std::vector<KeyEvent> events;
  for (size_t i = 0; i < keys.size();) {
    if (keys[i] == '\0') {
      if (i + 1 < keys.size()) events.push_back(extendedKey(static_cast<uint8_t>(keys[i + 1])));
      i += 2;
      continue;
    }
    events.push_back(unicodeKey(decodeUtf8At(keys, i)));
  }
  editEvents(m, events, quitOnly);
}

}  // namespace kavel
