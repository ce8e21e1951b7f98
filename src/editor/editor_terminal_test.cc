// The editor on a real terminal (a pseudo-terminal): the control keys a terminal would take for
// itself (^S ^Q ^Z ^C ^V ^Y) reach it, and a hang-up or terminate signal while editing leaves
// the text in the recovery file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "reader/reader_state.h"
#include "core/msgtext.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "editor/recovery.h"
#include "platform/overrides.h"
#include "support/pty_run.h"
#include "support/test_support.h"
#include "ui/terminal.h"

namespace kavel {
namespace {

using testing::finish;
using testing::PtyRun;
using testing::waitUntil;

int saveOnEmergency() {
  emergencySaveEditorText("");
  return 0;
}

// The editor in a child on a pseudo-terminal; it reports "ready", then the text it ended with.
PtyRun startEditor(const std::string& programDir) {
  return testing::startInPty(80, 25, [&](int report) {
    resetEditorState();
    platformOverrides.recoveryDir = programDir;
    if (!terminalStart()) _exit(2);
    setEmergencyHandler(saveOnEmergency);
    testing::report(report, "ready\n");
    bool saved = EditText(readerState.shown, false);
    terminalStop();
    std::string text;
    for (int k = 1; k <= lastLine(readerState.shown.text); ++k) text += readerState.shown.text.lines[static_cast<size_t>(k)] + "|";
    text += saved ? "saved\n" : "not saved\n";
    testing::report(report, text);
  });
}

// Keys, then a pause past the Esc delay, so that a lone Esc is not taken for a prefix.
void typeKeys(PtyRun& c, std::string_view bytes) {
  testing::send(c, bytes);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

TEST(EditorOnATerminal, ControlKeysTheTerminalWouldTakeReachTheEditor) {
  testing::TempDir dir("kavel-editor-pty");
  PtyRun c = startEditor(dir.path);
  if (c.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_TRUE(waitUntil(c, [&] { return c.reported.find("ready\n") != std::string::npos; }));
  // ^S left, ^V overwrite and back, ^Y delete line, ^Q L restore it, ^Z scroll, ^C page down.
  typeKeys(c, "abc\x13X\x16Y\x16\rline2\x19\x11l\x1a\x03");
  typeKeys(c, "\x1b");
  typeKeys(c, "S");
  int status = finish(c);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(c.reported, "ready\nabXY|line2|saved\n");
}

TEST(EditorOnATerminal, APasteOfSeveralKilobytesArrivesWholeAndInOrder) {
  testing::TempDir dir("kavel-editor-pty");
  PtyRun c = startEditor(dir.path);
  if (c.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_TRUE(waitUntil(c, [&] { return c.reported.find("ready\n") != std::string::npos; }));
  std::string paste, expected;
  for (int i = 0; i < 120; ++i) {
    std::string line = "line " + std::to_string(i) + " of the pasted text, with some words";
    paste += line + "\r";
    expected += line + "|";
  }
  ssize_t n = write(c.master, paste.data(), paste.size());  // about 5 KB at once
  ASSERT_EQ(n, static_cast<ssize_t>(paste.size()));
  // The terminal keeps input in order: the Esc after it comes after the whole paste.
  typeKeys(c, "\x1b");
  typeKeys(c, "S");
  finish(c);
  EXPECT_EQ(c.reported, "ready\n" + expected + "saved\n");
}

// Bytes that are no UTF-8 in a paste become U+FFFD each, and the text after them still comes:
// a lone continuation or a byte never used, a character cut short by a letter or a blank, and
// a character beyond the Basic Multilingual Plane after them.
TEST(EditorOnATerminal, BadUtf8InAPasteGivesReplacementCharactersAndTheRestArrives) {
  testing::TempDir dir("kavel-editor-pty");
  PtyRun c = startEditor(dir.path);
  if (c.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_TRUE(waitUntil(c, [&] { return c.reported.find("ready\n") != std::string::npos; }));
  typeKeys(c, "A\xFF\x80" "B\xC3(\xE2\x82 C\xF0\x9D\x84\x9E\xD0\x96\r\xF8" "end");
  typeKeys(c, "\x1b");
  typeKeys(c, "S");
  finish(c);
  EXPECT_EQ(c.reported, "ready\nA\uFFFD\uFFFD" "B\uFFFD(\uFFFD C\U0001D11E\u0416|\uFFFD" "end|saved\n");
}

TEST(EditorOnATerminal, AHangUpOrTerminateWhileEditingSavesTheText) {
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    testing::TempDir dir("kavel-editor-pty");
    PtyRun c = startEditor(dir.path);
    if (c.pid < 0) GTEST_SKIP() << "no pseudo-terminals here";
    ASSERT_TRUE(waitUntil(c, [&] { return c.reported.find("ready\n") != std::string::npos; }));
    typeKeys(c, "a long answer\rnot saved yet");
    ASSERT_TRUE(waitUntil(c, [&] { return c.output.find("saved yet") != std::string::npos; }));
    kill(c.pid, sig);
    int status = finish(c);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string saved = testing::readBytes(dir / "KAVEL.REC");
    EXPECT_NE(saved.find("a long answer\nnot saved yet\n"), std::string::npos) << saved;
    EXPECT_NE(c.output.find("the text being edited is saved in"), std::string::npos);
    EXPECT_EQ(c.reported, "ready\n");  // it ended at once, not through the quit question
  }
}

}  // namespace
}  // namespace kavel
