// The inputs of composing and editing: the editor driven by key bytes, a file imported into the
// text, and any body quoted for a reply. Each ends with the text buffer checked: at most 300
// lines of at most 80 characters, flags 0 or 1, the editor's cursor, window and marks in range.
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "compose/quote.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "editor/editing.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "editor/import.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "platform/process.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::fuzz {

namespace {

// The text buffer as every reader of it expects it.
void requireSoundText() {
  for (int i = 0; i <= kMaxLines; ++i) {
    require(msgLines.lines[static_cast<size_t>(i)].size() <= kLineMax, "a line holds at most 80");
    require(msgLines.lineFlags[static_cast<size_t>(i)] <= kSoftBreak, "line flag 0 or 1");
  }
  require(msgLines.lines[0].empty(), "line 0 stays empty");
}

void requireEditorInvariants() {
  const std::string broken = brokenInvariant(editorState, msgLines, ScreenRows());
  if (!broken.empty()) std::fprintf(stderr, "editor: %s\n", broken.c_str());
  require(broken.empty(), "the editor's invariants hold after every command");
}

// Printing, exporting and the shell are among the keys: they stay inside the scratch directory.
void containOutsideEffects() {
  static const bool once = [] {
    setenv("KAVEL_LPT1", scratchPath("lpt1").c_str(), 1);
    setenv("KAVEL_LPT2", scratchPath("lpt2").c_str(), 1);
    require(chdir(scratchDir().c_str()) == 0, "into the scratch directory");
    return true;
  }();
  (void)once;
  setProcessOverride([](const std::string&, const std::vector<std::string>&) {
    return ProcessOutcome{true, 0, 0, 0};
  });
}

// A body from the front of the input: a 16-bit length, then that many bytes.
void loadBody(InputCursor& in) {
  MsgHeader h;
  const std::string_view body = in.take(in.word());
  loadBodyFromBytes(body, h);
  requireSoundText();
}

}  // namespace

void runEditorKeys(const uint8_t* data, size_t size) {
  resetAll();
  HeadlessStart();
  containOutsideEffects();
  InputCursor in(data, size);
  loadBody(in);
  editorHooks.afterCommand = requireEditorInvariants;
  EditBytes(in.rest, (in.rest.size() & 1) != 0);
  clearEditorHooks();
  requireSoundText();
}

void runImport(const uint8_t* data, size_t size) {
  resetAll();
  HeadlessStart();
  InputCursor in(data, size);
  loadBody(in);
  const int before = lastLine();
  const int at = 1 + in.byte() % (before + 1);
  const size_t piece = 1 + in.byte();  // the file arrives in pieces of this size
  TextImporter importer(msgLines, editorState, at, false);
  for (std::string_view rest = in.rest; !rest.empty();) {
    const std::string_view part = rest.substr(0, piece);
    rest.remove_prefix(part.size());
    if (!importer.feed(part)) break;
  }
  importer.finish();
  requireSoundText();
  require(lastLine() <= kMaxLines, "never a line past 300");
  require(lastLine() >= before, "no line of the text is lost to an import");
}

void runQuote(const uint8_t* data, size_t size) {
  resetAll();
  InputCursor in(data, size);
  const bool technical = (in.byte() & 1) != 0;
  const bool strip = (in.byte() & 1) != 0;
  MsgHeader h;
  loadBodyFromBytes(in.rest, h);
  if (strip) StripControlLines();
  QuoteText(technical);
  requireSoundText();
}

}  // namespace kavel::fuzz
