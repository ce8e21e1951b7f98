#include "editor/cipher.h"

#include <algorithm>

#include "editor/line_ops.h"
#include "platform/text.h"
#include "reader/reader_state.h"
#include "translate/text_columns.h"
#include "ui/colors.h"
#include "ui/line_input.h"
#include "ui/screen.h"

namespace kavel {

CipherState cipherState;

namespace {

constexpr std::string_view kPasswordPrompt = "Password :";
constexpr int kPrintableFirst = 32, kPrintableCount = 96;

std::string& lineAt(MsgLines& t, int k) { return t.lines[static_cast<size_t>(k)]; }

// A line inserted before line k with flag 0; the lines from k on move down with their flags and
// line 300 is lost.
void insertLineBefore(MsgLines& t, int k, std::string_view text) {
  for (int i = kMaxLines; i > k; --i) {
    t.lines[static_cast<size_t>(i)] = std::move(t.lines[static_cast<size_t>(i - 1)]);
    t.lineFlags[static_cast<size_t>(i)] = t.lineFlags[static_cast<size_t>(i - 1)];
  }
  lineAt(t, k) = std::string(text);
  t.lineFlags[static_cast<size_t>(k)] = kHardBreak;
}

void removeLine(MsgLines& t, int k) {
  for (int i = k; i < kMaxLines; ++i) {
    t.lines[static_cast<size_t>(i)] = std::move(t.lines[static_cast<size_t>(i + 1)]);
    t.lineFlags[static_cast<size_t>(i)] = t.lineFlags[static_cast<size_t>(i + 1)];
  }
  lineAt(t, kMaxLines).clear();
  t.lineFlags[kMaxLines] = kHardBreak;
}

int firstLineHolding(const MsgLines& t, std::string_view marker) {
  for (int k = 1; k <= kMaxLines; ++k)
    if (t.lines[static_cast<size_t>(k)].find(marker) != std::string::npos) return k;
  return 0;
}

uint8_t transform(uint8_t c, int direction) {
  if (c < kPrintableFirst || c >= kPrintableFirst + kPrintableCount || cipherState.key.empty()) return c;
  int k = cipherState.key[cipherState.position];
  cipherState.position = (cipherState.position + 1) % cipherState.key.size();
  int v = ((c - kPrintableFirst + direction * k) % kPrintableCount + kPrintableCount) % kPrintableCount;
  return static_cast<uint8_t>(v + kPrintableFirst);
}

void transformLine(std::string& line, int direction) {
  for (char& c : line) c = static_cast<char>(transform(static_cast<uint8_t>(c), direction));
}

}  // namespace

// The key value: the seven low bits of the upper-cased character, rotated left by three
// (bit 0 goes to bit 3, ..., bit 4 to bit 0). Any fixed rearrangement would do, but text
// encrypted elsewhere decrypts only with the same one, so it never changes.
uint8_t cipherKeyValue(char c) {
  uint8_t b = static_cast<uint8_t>(upperChar(c)) & 0x7F;
  return static_cast<uint8_t>(((b << 3) | (b >> 4)) & 0x7F);
}

void setPassword(std::string_view password) {
  cipherState.password = std::string(password.substr(0, bytesWithinColumns(password, kPasswordMax)));
  cipherState.key.clear();
  // The key is made from the password's bytes on the screen's code page, as it always was, so
  // a password with letters beyond ASCII still opens what it encrypted before.
  for (char c : screenBytesOf(cipherState.password)) cipherState.key.push_back(cipherKeyValue(c));
  cipherState.position = 0;
}

uint8_t encryptChar(uint8_t c) { return transform(c, 1); }
uint8_t decryptChar(uint8_t c) { return transform(c, -1); }

bool askPassword() {
  OpenWindow(1, 15, 80, 17, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack), kFrameSingle);
  WriteText(3, 16, colorSlot(kSlotHeading), colorSlot(kSlotWindowBack), kPasswordPrompt);
  std::string text = cipherState.password;
  bool ok = LineInput(14, 16, static_cast<int>(kPasswordMax), colorSlot(kSlotSelectedText),
                      colorSlot(kSlotSelectedBack), false, true, text);
  CloseWindow();
  // An empty password would give no key (the classic cipher divides by its length): it cancels, and
  // the one given before is kept.
  if (!ok || text.empty()) return true;
  setPassword(text);
  return false;
}

bool encryptLines(MsgLines& t, int first, int last) {
  // The end marker goes on line last + 2: a block reaching past line 298 would lose it.
  if (first < 1 || first > last || last > kMaxLines - 2) return false;
  for (int k = first; k <= last; ++k) {
    transformLine(lineAt(t, k), 1);
    t.lineFlags[static_cast<size_t>(k)] = kHardBreak;
  }
  insertLineBefore(t, first, kCipherBeginMarker);
  insertLineBefore(t, last + 2, kCipherEndMarker);
  return true;
}

Redraw encryptBlock(MsgLines& t, EditorState& s) {
  if (!hasBlock(s)) return Redraw::kNothing;
  // The two marker lines need two free lines at the end of the text.
  if (s.blockEnd > kMaxLines - 2 || lastLineOf(t) > kMaxLines - 2) {
    s.refusal = kTextFullNotice;
    return Redraw::kNothing;
  }
  if (askPassword()) return Redraw::kNothing;
  if (!encryptLines(t, s.blockBegin, s.blockEnd)) return Redraw::kNothing;
  ++s.blockBegin;
  ++s.blockEnd;
  return Redraw::kWindow;
}

bool decryptLines(MsgLines& t) {
  // Only the first begin and the first end marker count; both must be there, in that order.
  int b = firstLineHolding(t, kCipherBeginMarker);
  int e = firstLineHolding(t, kCipherEndMarker);
  if (b == 0 || e == 0 || b >= e) return false;
  for (int k = b + 1; k < e; ++k) transformLine(lineAt(t, k), -1);
  removeLine(t, e);
  removeLine(t, b);
  return true;
}

bool decryptText(MsgLines& t) {
  if (askPassword()) return false;
  return decryptLines(t);
}

void decryptMessageCommand(ReaderState& s) {
  if (s.currentMsg == 0) return;
  if (decryptText(s.shown.text)) s.redrawBody = true;
}

void resetCipherState() { cipherState = CipherState{}; }

}  // namespace kavel
