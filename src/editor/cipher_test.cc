// The cipher: encrypting and decrypting give the text back, the key stream and its markers,
// the cases that leave the text alone, and Alt-F1 in the reader.
#include "editor/cipher.h"

#include <gtest/gtest.h>

#include "editor/editor_testing.h"
#include "reader/reader_state.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace kavel {
namespace {

using testing::Lines;
using testing::linesOf;
using testing::setLines;
using testing::stateAt;

const Lines kPlain{"Dear Bob,", "\tthe key is under the mat (gr\x81\xE1" "e).", "", "~ 127: \x7F end"};

class Cipher : public testing::EditorFixture {};

TEST_F(Cipher, KeyValuesAreFixedAndIgnoreCase) {
  EXPECT_EQ(cipherKeyValue('A'), 12);  // 1000001 rotated left by three
  EXPECT_EQ(cipherKeyValue('B'), 20);
  EXPECT_EQ(cipherKeyValue('a'), cipherKeyValue('A'));
  for (int c = 0; c < 256; ++c) EXPECT_LT(cipherKeyValue(static_cast<char>(c)), 128);
}

TEST_F(Cipher, EncryptThenDecryptGivesTheBlockBack) {
  MsgLines t;
  setLines(t, {"before", kPlain[0], kPlain[1] + "~", kPlain[2], kPlain[3], "after"});
  setPassword("Secret");
  ASSERT_TRUE(encryptLines(t, 2, 5));
  Lines enc = linesOf(t);
  ASSERT_EQ(enc.size(), 8u);
  EXPECT_EQ(enc[1], std::string(kCipherBeginMarker));
  EXPECT_EQ(enc[6], std::string(kCipherEndMarker));
  EXPECT_EQ(enc[7], "after");
  EXPECT_NE(enc[2], kPlain[0]);
  for (int k = 3; k <= 6; ++k) {
    EXPECT_EQ(t.lineFlags[static_cast<size_t>(k)], kHardBreak);
    const std::string& plain = kPlain[static_cast<size_t>(k - 3)];
    const std::string& line = t.lines[static_cast<size_t>(k)];
    ASSERT_EQ(line.size(), plain.size());
    for (size_t i = 0; i < line.size(); ++i) {
      uint8_t p = static_cast<uint8_t>(plain[i]), e = static_cast<uint8_t>(line[i]);
      if (p < 32 || p > 127) EXPECT_EQ(e, p);  // tabs and national letters pass unchanged
      else EXPECT_TRUE(e >= 32 && e <= 127);
    }
  }
  // The same password in another case gives the same key.
  setPassword("sEcReT");
  ASSERT_TRUE(decryptLines(t));
  EXPECT_EQ(linesOf(t), (Lines{"before", kPlain[0], kPlain[1], kPlain[2], kPlain[3], "after"}));
}

TEST_F(Cipher, NoRandomElementAndOnlyTheFirstPartIsDecrypted) {
  MsgLines t;
  setLines(t, {"same text", "same text"});
  setPassword("pw");
  encryptLines(t, 1, 1);
  setPassword("pw");
  encryptLines(t, 4, 4);
  EXPECT_EQ(t.lines[2], t.lines[5]);
  setPassword("pw");
  decryptLines(t);
  EXPECT_EQ(linesOf(t), (Lines{"same text", std::string(kCipherBeginMarker), t.lines[3], std::string(kCipherEndMarker)}));
  EXPECT_NE(t.lines[3], "same text");
}

TEST_F(Cipher, TextsWithoutBothMarkersInOrderStayAsTheyAre) {
  setPassword("pw");
  MsgLines t;
  const Lines endFirst{std::string(kCipherEndMarker), "abc", std::string(kCipherBeginMarker)};
  setLines(t, endFirst);
  EXPECT_FALSE(decryptLines(t));
  EXPECT_EQ(linesOf(t), endFirst);
  // An end marker alone: the classic rule would decrypt from line 1 and remove "line 0".
  const Lines endOnly{"abc", std::string("x") + std::string(kCipherEndMarker)};
  setLines(t, endOnly);
  EXPECT_FALSE(decryptLines(t));
  EXPECT_EQ(linesOf(t), endOnly);
}

TEST_F(Cipher, ABlockReachingPastLine298HasNoRoomForItsEndMarker) {
  MsgLines t;
  setLines(t, Lines(300, "text"));
  setPassword("pw");
  EXPECT_FALSE(encryptLines(t, 290, 299));
  EXPECT_EQ(t.lines[290], "text");
  EXPECT_TRUE(encryptLines(t, 290, 298));
  EXPECT_EQ(t.lines[300], std::string(kCipherEndMarker));
}

TEST_F(Cipher, ThePasswordIsMaskedAndAnEmptyOneCancels) {
  setText({"abc"});
  editorState = stateAt(readerState.shown.text, 2, 1);
  editorState.blockBegin = 1;
  editorState.blockEnd = 1;
  scriptText("sec");
  EXPECT_THROW(encryptBlock(readerState.shown.text, editorState), ScriptExhausted);
  EXPECT_EQ(textAt(3, 16, 14), "Password : ***");
  while (openWindowCount() > 0) CloseWindow();
  scriptText("<Ctrl-Backspace><Enter>");  // empty: cancelled, nothing to divide by
  EXPECT_EQ(encryptBlock(readerState.shown.text, editorState), Redraw::kNothing);
  EXPECT_EQ(text(), Lines{"abc"});
  scriptText("secret<Enter>");
  EXPECT_EQ(encryptBlock(readerState.shown.text, editorState), Redraw::kWindow);
  EXPECT_EQ(editorState.blockBegin, 2);
  EXPECT_EQ(editorState.blockEnd, 2);
  EXPECT_EQ(cipherState.password, "secret");
  // The password is offered again at the next question.
  scriptText("<Enter>");
  EXPECT_TRUE(decryptText(readerState.shown.text));
  EXPECT_EQ(text(), Lines{"abc"});
}

TEST_F(Cipher, AltF1DecryptsTheMessageShownAndRedrawsTheBody) {
  setText({"hello", "world"});
  setPassword("pw");
  encryptLines(readerState.shown.text, 1, 2);
  readerState.currentMsg = 0;  // an empty area: no question at all
  decryptMessageCommand(readerState);
  EXPECT_FALSE(readerState.redrawBody);
  readerState.currentMsg = 7;
  scriptText("<Ctrl-Backspace>pw<Enter>");
  decryptMessageCommand(readerState);
  EXPECT_TRUE(readerState.redrawBody);
  EXPECT_EQ(text(), (Lines{"hello", "world"}));
}

}  // namespace
}  // namespace kavel
