// The inputs of composing and editing: the editor driven by key bytes (as screen bytes, or as
// UTF-8 from a terminal), a file imported into the text, and any body quoted for a reply. Each
// ends with the text buffer checked: at most 300 lines of at most 80 columns, flags 0 or 1, the
// editor's lines valid UTF-8 and its cursor, window and marks in range.
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "reader/reader_state.h"
#include "compose/quote.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "editor/cipher.h"
#include "editor/editing.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "editor/import.h"
#include "editor/text_roundtrip_testing.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "platform/overrides.h"
#include "platform/process.h"
#include "platform/text.h"
#include "startup/macros.h"
#include "translate/charsets.h"
#include "translate/text_columns.h"
#include "translate/utf8.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel::fuzz {

namespace {

// The text buffer as every reader of it expects it.
void requireSoundText() {
  for (int i = 0; i <= kMaxLines; ++i) {
    require(lineColumns(readerState.shown.text.lines[static_cast<size_t>(i)]) <= kLineMax, "a line holds at most 80 columns");
    require(readerState.shown.text.lineFlags[static_cast<size_t>(i)] <= kSoftBreak, "line flag 0 or 1");
  }
  require(readerState.shown.text.lines[0].empty(), "line 0 stays empty");
}

void requireEditorInvariants() {
  const std::string broken = brokenInvariant(editorState, readerState.shown.text, ScreenRows());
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
  platformOverrides.process = [](const std::string&, const std::vector<std::string>&) {
    return ProcessOutcome{true, 0, 0, 0};
  };
}

// A body from the front of the input: a 16-bit length, then that many bytes.
void loadBody(InputCursor& in) {
  const std::string_view body = in.take(in.word());
  readerState.shown.header = MsgHeader{};
  loadBodyFromBytes(body, readerState.shown);
  requireSoundText();
}

// The editor over the keys of the input, after every command the buffer checked: valid UTF-8
// in every line, no line over 80 columns, the cursor on a character's first column inside the
// text. The keys are screen bytes, or (utf8) UTF-8 as a terminal gives them, bad UTF-8 too.
void runEditor(const uint8_t* data, size_t size, bool utf8) {
  resetAll();
  headlessStart();
  containOutsideEffects();
  // Exports and prints of earlier inputs would change what this one's questions ask.
  emptyScratchDir();
  InputCursor in(data, size);
  loadBody(in);
  editorHooks.afterCommand = requireEditorInvariants;
  const bool quitOnly = (in.rest.size() & 1) != 0;
  if (utf8) editUtf8(readerState.shown, in.rest, quitOnly);
  else editBytes(readerState.shown, in.rest, quitOnly);
  clearEditorHooks();
  requireSoundText();
}

}  // namespace

void runEditorKeys(const uint8_t* data, size_t size) { runEditor(data, size, false); }
void runEditorUtf8(const uint8_t* data, size_t size) { runEditor(data, size, true); }

void runImport(const uint8_t* data, size_t size) {
  resetAll();
  headlessStart();
  InputCursor in(data, size);
  loadBody(in);
  // The editor's lines are UTF-8, as its callers hand them over.
  for (std::string& line : readerState.shown.text.lines) line = validUtf8(line);
  const int before = lastLine(readerState.shown.text);
  const int at = 1 + in.byte() % (before + 1);
  const size_t piece = 1 + in.byte();  // the file arrives in pieces of this size
  // A UTF-8 file, or one in CP866 (where 0x8D is a letter and a soft line end).
  FileSet set;
  if ((piece & 1) != 0) set = byteFileSet(byteTable(*charsetByName("CP866")));
  TextImporter importer(readerState.shown.text, editorState, at, set);
  for (std::string_view rest = in.rest; !rest.empty();) {
    const std::string_view part = rest.substr(0, piece);
    rest.remove_prefix(part.size());
    if (!importer.feed(part)) break;
  }
  importer.finish();
  requireSoundText();
  for (const std::string& line : readerState.shown.text.lines) require(isValidUtf8(line), "the lines stay UTF-8");
  require(lastLine(readerState.shown.text) <= kMaxLines, "never a line past 300");
  require(lastLine(readerState.shown.text) >= before, "no line of the text is lost to an import");
}

// The characters of the text other than blanks, in order; its words (soft lines joined as
// they are); whether any line is a quote.
struct QuoteSource {
  std::string characters;
  std::vector<std::string> words;
  bool hasQuotes = false;
};

void appendWords(std::string_view text, std::vector<std::string>& words) {
  for (size_t n = 1; n <= wordCount(text); ++n) words.emplace_back(wordAt(text, n));
}

QuoteSource quoteSource(bool technical) {
  QuoteSource src;
  std::string joined;
  for (int i = 1; i <= lastLine(readerState.shown.text); ++i) {
    std::string l = readerState.shown.text.lines[static_cast<size_t>(i)];
    if (technical && !l.empty() && l[0] == kKludgeChar) l = "^a" + l.substr(1);
    // A line is a quote when its first '>' is within the first five columns.
    const size_t mark = firstPosOf(l, '>');
    if (mark >= 1 && textColumns(std::string_view(l).substr(0, mark)) <= 5) src.hasQuotes = true;
    for (char c : l)
      if (c != ' ') src.characters += c;
    joined += l;
    if (readerState.shown.text.lineFlags[static_cast<size_t>(i)] != kSoftBreak) {
      appendWords(joined, src.words);
      joined.clear();
    }
  }
  appendWords(joined, src.words);
  return src;
}

// Every word comes out whole, or (longer than a quoted line holds) in pieces on lines of their
// own; before the notice the last word may be the first piece of one.
void requireWordsKept(const std::vector<std::string>& in, const std::vector<std::string>& out,
                      bool cutShort) {
  constexpr size_t kQuotedLineMax = kLineMax - kQuotePrefix.size();
  size_t o = 0;
  for (const std::string& w : in) {
    if (o == out.size()) {
      require(cutShort, "no word of the text is lost");
      return;
    }
    std::string joined = out[o++];
    while (joined.size() < w.size() && o < out.size()) joined += out[o++];
    if (joined == w) {
      require(joined == out[o - 1] || w.size() > kQuotedLineMax,
              "a word is broken only where a quoted line cannot hold it");
    } else {
      require(cutShort && o == out.size() && w.compare(0, joined.size(), joined) == 0,
              "the words of the text in order");
    }
  }
  require(o == out.size(), "no word the text does not have");
}

// Quoting adds quote marks and moves blanks, and nothing else: the text's characters come out
// in order, all of them, or the first of them up to the notice that says the rest was left out.
void requireQuoteKeepsText(const QuoteSource& before) {
  std::string after;
  std::vector<std::string> words;
  bool cutShort = false;
  for (int i = 1; i <= lastLine(readerState.shown.text); ++i) {
    const std::string& l = readerState.shown.text.lines[static_cast<size_t>(i)];
    if (l.compare(0, kQuotePrefix.size(), kQuotePrefix) != 0) {
      require(i == kQuoteMostLines && i == lastLine(readerState.shown.text), "only the notice is not quoted");
      cutShort = true;
      break;
    }
    for (char c : l.substr(kQuotePrefix.size()))
      if (c != ' ') after += c;
    appendWords(std::string_view(l).substr(kQuotePrefix.size()), words);
  }
  if (!before.hasQuotes) {
    require(cutShort ? before.characters.compare(0, after.size(), after) == 0
                     : before.characters == after,
            "quoting keeps every character in order");
    requireWordsKept(before.words, words, cutShort);
    return;
  }
  if (cutShort) return;
  // Quote marks are repeated on the pieces of a cut line: the text is in there, in order.
  size_t k = 0;
  for (char c : after)
    if (k < before.characters.size() && c == before.characters[k]) ++k;
  require(k == before.characters.size(), "quoting keeps every character of quoted lines");
}

void runQuote(const uint8_t* data, size_t size) {
  resetAll();
  InputCursor in(data, size);
  const bool technical = (in.byte() & 1) != 0;
  const bool strip = (in.byte() & 1) != 0;
  readerState.shown.header = MsgHeader{};
  loadBodyFromBytes(in.rest, readerState.shown);
  if (strip || !technical) StripControlLines(readerState.shown.text);
  const QuoteSource before = quoteSource(technical);
  QuoteText(readerState.shown.text, technical);
  requireSoundText();
  requireQuoteKeepsText(before);
}

void runText(const uint8_t* data, size_t size) {
  resetAll();
  InputCursor in(data, size);
  // Each choice from the next byte, or two for a range wider than one.
  testing::TextCase c = testing::randomTextCase([&](uint32_t n) -> uint32_t {
    uint32_t v = n > 256 ? in.word() : in.byte();
    return v % n;
  });
  const std::string fault = testing::textRoundTripFault(c);
  if (!fault.empty()) std::fprintf(stderr, "text: %s\n", fault.c_str());
  require(fault.empty(), "saved text reads back with the same words and hard line ends");
  requireSoundText();
}

void runMacros(const uint8_t* data, size_t size) {
  resetAll();
  headlessStart();
  containOutsideEffects();
  emptyScratchDir();
  InputCursor in(data, size);
  // Up to 24 definitions (more than the table holds): a key character, then the text to NUL.
  for (int i = 0; i < 24 && !in.rest.empty(); ++i) {
    const char key = static_cast<char>(in.byte());
    const size_t end = in.rest.find('\0');
    const std::string_view text = in.take(end == std::string_view::npos ? in.rest.size() : end);
    in.byte();  // the NUL
    if (text.empty()) break;
    addMacro(static_cast<char>(upperChar(key)), text);
  }
  require(macroTable.size() <= kMaxMacros, "at most 20 macros");
  for (const Macro& m : macroTable) require(m.text.size() <= kMacroTextMax, "a macro holds at most 50");
  // Every macro played once, then the rest as keys (Alt keys and Alt-F2 among them).
  std::string keys;
  for (const Macro& m : macroTable) keys += std::string{'\0', static_cast<char>(m.scanCode)};
  keys += in.rest;
  editorHooks.afterCommand = requireEditorInvariants;
  editBytes(readerState.shown, keys, false);
  clearEditorHooks();
  requireSoundText();
}

void runDecrypt(const uint8_t* data, size_t size) {
  resetAll();
  InputCursor in(data, size);
  const size_t end = in.rest.find('\0');
  const std::string password(in.take(end == std::string_view::npos ? in.rest.size() : end));
  in.byte();
  readerState.shown.header = MsgHeader{};
  loadBodyFromBytes(in.rest, readerState.shown);
  requireSoundText();
  const MsgLines before = readerState.shown.text;
  setPassword(password);
  const bool decrypted = decryptLines(readerState.shown.text);
  requireSoundText();
  if (!decrypted) require(readerState.shown.text.lines == before.lines, "a text that is not decrypted stays as it was");

  // Encrypted and decrypted again with the same password: the text it was.
  readerState.shown.text = before;
  const int last = lastLine(readerState.shown.text);
  bool markers = false;
  for (int k = 1; k <= last; ++k) {
    const std::string& l = readerState.shown.text.lines[static_cast<size_t>(k)];
    if (l.find(kCipherBeginMarker) != std::string::npos || l.find(kCipherEndMarker) != std::string::npos)
      markers = true;
  }
  if (password.empty() || markers || last < 1) return;
  setPassword(password);
  if (!encryptLines(readerState.shown.text, 1, last)) return;  // no room for the markers
  requireSoundText();
  setPassword(password);
  require(decryptLines(readerState.shown.text), "an encrypted text decrypts");
  require(readerState.shown.text.lines == before.lines, "encrypted and decrypted, the text is what it was");
}

}  // namespace kavel::fuzz
