// The buffer's invariants under random keys and under every key of the tables at the text's
// corners: at most 300 lines of at most 80 characters, the cursor and the window within their
// ranges, the marks and PendingKeys within theirs. Fixed seeds, so a failure repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "reader/reader_state.h"
#include "editor/editor.h"
#include "editor/editor_commands.h"
#include "editor/editor_testing.h"
#include "editor/editing.h"
#include "platform/overrides.h"
#include "platform/process.h"
#include "startup/macros.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel {
namespace {

std::string gBroken;  // the first invariant found broken, with the command count
long gCommands = 0;

void checkInvariants() {
  ++gCommands;
  if (!gBroken.empty()) return;
  std::string broken = brokenInvariant(editorState, readerState.shown.text, ScreenRows());
  if (!broken.empty()) gBroken = broken + " after command " + std::to_string(gCommands);
}

// 300 lines of 80: text, kludge lines, control bytes and high bytes.
void fillHostileText() {
  for (int k = 1; k <= kMaxLines; ++k) {
    std::string l;
    if (k % 7 == 0) l = "\x01MSGID: 2:280/1 " + std::to_string(k);
    while (l.size() < kLineMax) l += (k % 5 == 0) ? std::string("\x07\x1b\x8d\x8a\x00\xff", 6) : std::string("word ");
    readerState.shown.text.lines[static_cast<size_t>(k)] = l.substr(0, kLineMax);
    readerState.shown.text.lineFlags[static_cast<size_t>(k)] = static_cast<uint8_t>(k % 3 == 0);
  }
}

class EditorInvariants : public testing::EditorFixture {
 protected:
  testing::TempDir dir{"kavel-random"};
  // ^KP is among the keys: the printers are files here.
  testing::ScopedEnv lpt1{"KAVEL_LPT1", (dir / "lpt1").c_str()};
  testing::ScopedEnv lpt2{"KAVEL_LPT2", (dir / "lpt2").c_str()};
  void SetUp() override {
    EditorFixture::SetUp();
    gBroken.clear();
    gCommands = 0;
    editorHooks.afterCommand = checkInvariants;
    // Shift-F10 is among them too: no real shell.
    platformOverrides.process = [](const std::string&, const std::vector<std::string>&) { return ProcessOutcome{true, 0, 0, 0}; };
    // A file named as the import field's mask: Enter there imports it.
    std::string importable;
    for (int i = 0; i < 40; ++i) importable += "imported line " + std::to_string(i) + "\r\n\t\x8d\n";
    testing::writeBytes(dir / "*.*", importable);
    // A macro of 50 control codes.
    std::string controls;
    for (char c : std::string("YNKBXXKKKVTGZWCRAFSDEXYNPMLQYHIJOUKYKCKVQLQYKUKIQC")) controls += std::string("^") + c;
    addMacro('Q', controls);
    addMacro('W', "^k^b^x^x^x^k^k^k^c");
    addMacro('1', "typed by a macro ");
  }
  void TearDown() override {
    platformOverrides.process = nullptr;
    EditorFixture::TearDown();
  }
};

TEST_F(EditorInvariants, RandomKeysKeepTheBufferInShape) {
  testing::ScopedCwd cwd(dir.path);
  // Keys weighted toward what edits and moves, with every table key and random bytes mixed in.
  std::vector<std::string> tableKeys;
  for (const EditorCommand& c : editorCommands()) {
    if (c.family == KeyFamily::kSeparator) continue;
    EditorCommand first = c, last = c;
    last.first = c.last;
    tableKeys.push_back(keyBytesOf(first));
    tableKeys.push_back(keyBytesOf(last));
  }
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    clearMsgLines(readerState.shown.text);
    gCommands = 0;
    if (seed == 2) fillHostileText();
    std::mt19937 rng(seed);
    std::string keys;
    while (keys.size() < 60000) {
      uint32_t r = rng() % 100;
      if (r < 45) keys += static_cast<char>('a' + rng() % 26);
      else if (r < 55) keys += ' ';
      else if (r < 60) keys += '\r';
      else if (r < 85) keys += tableKeys[rng() % tableKeys.size()];
      else if (r < 95) keys += static_cast<char>(1 + rng() % 31);
      else keys += static_cast<char>(rng() % 256);
    }
    editBytes(readerState.shown, keys);
    EXPECT_EQ(gBroken, "");
    EXPECT_GT(gCommands, 10000);
    EXPECT_EQ(openWindowCount(), 0);
  }
}

TEST_F(EditorInvariants, EveryTableKeyAtTheTextsCorners) {
  testing::ScopedCwd cwd(dir.path);
  const std::string toStart = std::string("\0\x84", 2);                   // Ctrl-PgUp
  const std::string toEnd = std::string("\0\x76\0\x4f", 4);                // Ctrl-PgDn, End
  for (const EditorCommand& c : editorCommands()) {
    if (c.family == KeyFamily::kSeparator) continue;
    for (int key : {static_cast<int>(c.first), static_cast<int>(c.last)}) {
      for (const std::string& place : {toStart, toEnd}) {
        EditorCommand k = c;
        k.first = static_cast<uint8_t>(key);
        SCOPED_TRACE(std::string(c.label ? c.label : "") + " key " + std::to_string(key) +
                     (place == toStart ? " at 1,1" : " at 300,78"));
        fillHostileText();
        resetEditorState();
        // The key, then Esc for whatever it asked; the last Esc opens the quit question, which
        // the end of the keys leaves open.
        editBytes(readerState.shown, place + keyBytesOf(k) + "\x1b\x1b\x1b");
        EXPECT_EQ(gBroken, "");
        gBroken.clear();
      }
    }
  }
}

}  // namespace
}  // namespace kavel
