#include "reader/reader_state.h"
#include "output/export_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/header.h"
#include "core/msgtext.h"
#include "msgbase/msgfile.h"
#include "output/message_text.h"
#include "output/output_target.h"
#include "output/output_testing.h"
#include "platform/overrides.h"
#include "ui/colors.h"
#include "ui/keys.h"

namespace kavel::testing {
namespace {

using namespace std::literals;

class ExportTest : public OutputFixture {
 protected:
  AreaPos net_;
  void SetUp() override {
    OutputFixture::SetUp();
    net_ = addTestArea("Net");
    writeMessages(net_, {2, 5, 7, 9});
    enter(net_, 7);
    ASSERT_EQ(readMessage(net_, 7, readerState.shown), ReadResult::ok);
  }
  std::string textOf(uint16_t n, const ExportOptions& o = ExportOptions{}) {
    EXPECT_EQ(readMessage(net_, n, readerState.shown), ReadResult::ok);
    std::string s;
    appendMessageText(s, readerState.shown, n, net_, o);
    return s;
  }
  std::string cwdFile(const std::string& name) { return cwdPath + "/" + name; }
  void mark(std::initializer_list<uint16_t> numbers) {
    for (uint16_t n : numbers) toggleMarkFor(n);
  }
  void toggleMarkFor(uint16_t n) {
    int i = msgListIndexOf(n);
    ASSERT_GT(i, 0);
    msgList.entries[static_cast<size_t>(i)].markedFlag = true;
    ++areaAt(net_)->marked;
  }
};

TEST_F(ExportTest, CurrentMessageToTheProposedFile) {
  runUntilKeysRunOut([] { exportCommand(readerState); });
  EXPECT_EQ(trimRightChar(textAt(2, 11, 78)),
            std::string(16, ' ') + "Enter filename to write exported message to.");
  EXPECT_EQ(textAt(3, 12, static_cast<int>(cwdFile("MSG7.TXT").size())), cwdFile("MSG7.TXT"));
  EXPECT_EQ(textAt(2, 6, 14), "Export Message");

  SetUp();
  scriptText("<Enter><Enter>");
  exportCommand(readerState);
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(openWindowCount(), 0);
  EXPECT_EQ(readBytes(cwdFile("MSG7.TXT")), textOf(7));
  EXPECT_TRUE(readerState.reloadMsg);
  EXPECT_EQ(readerState.lastShown, 0);
}

TEST_F(ExportTest, ExistingFileAppendOverwriteOrAbort) {
  struct Case {
    const char* keys;
    bool written;
    bool appended;
  } cases[] = {
      {"<Enter>A<Enter>", true, true},
      {"<Enter>O<Enter>", true, false},
      {"<Enter><Right><Enter><Enter>", true, false},
      {"<Enter><Esc>", false, false},
      {"<Enter>A<Esc>", false, false},  // the options left with Esc
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string old = "old contents\r\n";
    writeBytes(cwdFile("MSG7.TXT"), old);
    scriptText(c.keys);
    exportCommand(readerState);
    EXPECT_EQ(scriptRemaining(), 0u) << c.keys;
    EXPECT_EQ(openWindowCount(), 0) << c.keys;
    std::string expected = !c.written ? old : c.appended ? old + textOf(7) : textOf(7);
    EXPECT_EQ(readBytes(cwdFile("MSG7.TXT")), expected) << c.keys;
  }
}

TEST_F(ExportTest, MarkedMessagesInOneFileEachWithItsHeading) {
  mark({9, 2, 5});
  removeMessage(net_, 5);  // marked but gone: left out
  const std::string expected = textOf(2) + textOf(9);
  ASSERT_EQ(readMessage(net_, 7, readerState.shown), ReadResult::ok);
  // Marked, the proposed name A_<area>.TXT, no such file, options Ok; the message that could
  // not be read is named.
  scriptText("M<Enter><Enter><Enter>");
  exportCommand(readerState);
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(dialogLines(), "- Export Message -|Could not read message #5");
  EXPECT_EQ(readBytes(cwdFile("A_1.TXT")), expected);
  EXPECT_EQ(readerState.currentMsg, 7);
  EXPECT_TRUE(readerState.reloadMsg);
  EXPECT_EQ(readerState.lastShown, 0);
  // Appended the second time, after what is there.
  scriptText("M<Enter>A<Enter><Enter>");
  exportCommand(readerState);
  EXPECT_EQ(readBytes(cwdFile("A_1.TXT")), expected + expected);
  // "Current" with marks present takes the message shown.
  ASSERT_EQ(readMessage(net_, 7, readerState.shown), ReadResult::ok);
  scriptText("C<Enter><Enter>");
  exportCommand(readerState);
  EXPECT_EQ(readBytes(cwdFile("MSG7.TXT")), textOf(7));
  scriptText("<Esc>");
  exportCommand(readerState);  // the choice cancelled: nothing asked after it
  EXPECT_EQ(scriptRemaining(), 0u);
}

TEST_F(ExportTest, NoMarkedMessageReadableLeavesTheFileAlone) {
  mark({5, 9, 2});
  for (uint16_t n : {2, 5, 9}) removeMessage(net_, n);
  writeBytes(cwdFile("A_1.TXT"), "kept");
  scriptText("M<Enter>O<Enter><Enter>");
  exportCommand(readerState);
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(readBytes(cwdFile("A_1.TXT")), "kept");
  EXPECT_EQ(dialogLines(), "- Export Message -|Could not read 3 messages:|#2, 5, 9");
}

// The names of skipped messages fill the box's rows and then say that more follow.
TEST_F(ExportTest, ManySkippedMessagesNamedAsFarAsTheBoxHolds) {
  std::vector<uint16_t> numbers;
  for (uint16_t n = 10000; n < 10040; ++n) numbers.push_back(n);
  scriptText("<Enter>");
  reportUnread("- Store Message -", numbers);
  EXPECT_EQ(dialogState.dialogText[2], "Could not read 40 messages:");
  EXPECT_EQ(dialogState.dialogText[3], "#10000, 10001, 10002, 10003, 10004,");
  for (size_t row = 3; row <= kDialogLines; ++row)
    EXPECT_LE(dialogState.dialogText[row].size(), kDialogTextMax);
  EXPECT_EQ(dialogState.dialogText[kDialogLines].substr(dialogState.dialogText[kDialogLines].size() - 5),
            ", ...");
}

// A message longer than the reader holds is written whole, wrapped as the reader wraps: the
// lines after the 297 held come from the file.
TEST_F(ExportTest, LongMessageWrittenWholeToFileAndPrinter) {
  std::string body;
  for (int i = 1; i <= 400; ++i) {
    if (i == 296) {
      body.append(100, 'w');
      body.append(" and a stored line that wraps across the end\r");
    } else {
      body.append("Line ").append(std::to_string(i)).append("\r");
    }
  }
  writeRaw(net_, "9.msg", messageFileBytes(header("Long"), body));
  enter(net_, 9);
  ASSERT_EQ(readMessage(net_, 9, readerState.shown), ReadResult::ok);
  ASSERT_TRUE(readerState.shown.stop.cut);
  std::string lines;
  BodyParser whole(false, [&](std::string_view l, bool) { lines += std::string(l) + "\r\n"; });
  whole.feed(body);
  whole.finish();
  ASSERT_NE(lines.find("Line 400\r\n"), std::string::npos);
  scriptText("<CtrlBackspace>" + cwdFile("long.txt") + "<Enter><Enter>");
  exportCommand(readerState);
  const std::string file = readBytes(cwdFile("long.txt"));
  const std::string rule = std::string(77, '-') + "\r\n";
  ASSERT_NE(file.find(rule), std::string::npos);
  EXPECT_EQ(file.substr(file.find(rule) + rule.size()), lines);

  std::string printed;
  static std::string* sink;
  sink = &printed;
  platformOverrides.printer = [](int, std::string_view text) {
    *sink = std::string(text);
    return PrintResult{};
  };
  ASSERT_EQ(readMessage(net_, 9, readerState.shown), ReadResult::ok);
  scriptText("<Enter><Enter>");
  printCommand(readerState);
  EXPECT_EQ(printed, file);
}

// A file we may not write is refused whether it would be replaced or appended to.
TEST_F(ExportTest, ReadOnlyFileIsNeitherOverwrittenNorAppended) {
  for (const char* choice : {"O", "A"}) {
    SetUp();
    writeBytes(cwdFile("MSG7.TXT"), "kept");
    ::chmod(cwdFile("MSG7.TXT").c_str(), 0444);
    scriptText(std::string("<Enter>") + choice + "<Enter><Enter>");
    exportCommand(readerState);
    EXPECT_EQ(dialogLines(), "DOS ERROR|File access denied") << choice;
    EXPECT_EQ(readBytes(cwdFile("MSG7.TXT")), "kept") << choice;
    EXPECT_EQ(dirNames(cwdPath), (std::set<std::string>{"MSG7.TXT"})) << choice;
  }
}

TEST_F(ExportTest, TypedNamesFollowTheDriveRuleAndCase) {
  makeDir(cwdPath + "/Sub");
  ScopedEnv drive("KAVEL_DRIVE_E", cwdPath.c_str());
  scriptText("<CtrlBackspace>E:\\SUB\\out.txt<Enter><Enter>");
  exportCommand(readerState);
  EXPECT_EQ(readBytes(cwdPath + "/Sub/out.txt"), textOf(7));
  // An empty name or Esc writes nothing.
  scriptText("<CtrlBackspace><Enter>");
  exportCommand(readerState);
  scriptText("<Esc>");
  exportCommand(readerState);
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(dirNames(cwdPath), (std::set<std::string>{"Sub"}));
}

TEST_F(ExportTest, FailuresShowTheDosError) {
  makeDir(cwdPath + "/ro");
  ::chmod((cwdPath + "/ro").c_str(), 0555);
  struct Case {
    std::string path;
    std::string shown;
  } cases[] = {
      {cwdPath + "/missing/out.txt", "DOS ERROR|Path not found"},
      {cwdPath + "/ro/out.txt", "DOS ERROR|File access denied"},
      {cwdPath + "/ro", "DOS ERROR|File access denied"},  // a directory, appended to
      // A wildcard names no one file: refused before anything is asked or written.
      {cwdPath + "/out*.txt", "DOS ERROR|Illegal filename"},
      {"MSG?.TXT", "DOS ERROR|Illegal filename"},
  };
  for (const Case& c : cases) {
    if (::geteuid() == 0 && c.path.find("/ro") != std::string::npos) continue;
    const bool exists = c.path == cwdPath + "/ro";
    const bool refused = c.path.find_first_of("*?") != std::string::npos;  // no options asked
    scriptText("<CtrlBackspace>" + c.path + "<Enter>" + (exists ? "A" : "") +
               (refused ? "" : "<Enter>"));
    runUntilKeysRunOut([] { exportCommand(readerState); });
    EXPECT_EQ(dialogLines(), c.shown) << c.path;
    EXPECT_EQ(dirNames(cwdPath), std::set<std::string>{"ro"}) << c.path;
    SetUp();
    makeDir(cwdPath + "/ro");
    ::chmod((cwdPath + "/ro").c_str(), 0555);
  }
}

TEST_F(ExportTest, OptionsDialogKeysAndLayout) {
  runUntilKeysRunOut([] { exportOptionsDialog(); });
  EXPECT_EQ(textAt(61, 6, 13), "Export Handle");
  EXPECT_EQ(textAt(56, 7, 20), " Add Formfeed    F1 ");
  EXPECT_EQ(textAt(76, 7, 3), "No ");
  EXPECT_EQ(textAt(56, 12, 20), " UTF-8           F6 ");
  EXPECT_EQ(textAt(76, 12, 3), "No ");
  EXPECT_EQ(textAt(56, 13, 20), " " + std::string("       Abort   ESC") + " ");
  EXPECT_EQ(textAt(56, 14, 20), " " + std::string("        Ok        ") + " ");
  // Ok (row 14) selected at first.
  EXPECT_EQ(attrAt(57, 14), makeAttr(colorSlot(kSlotSelectedText), colorSlot(kSlotSelectedBack)));
  EXPECT_EQ(attrAt(57, 7), makeAttr(colorSlot(kSlotHeading), colorSlot(kSlotWindowBack)));

  struct Case {
    const char* keys;
    bool result;
    ExportOptions after;
  } cases[] = {
      {"<Enter>", true, {}},
      {"<Esc>", false, {}},
      {"<F1><F3><F5><Enter>", true, {true, false, true, false, true}},
      {"<F2><F2><Enter>", true, {}},
      {"<Down><Enter><Up><Enter>", true, {true, false, false, false, false}},  // Ok -> 1 wraps
      {"<Up><Enter>", false, {}},                                          // Abort
      {"<F4><Up><Enter>", false, {false, false, false, true, false}},      // kept on Abort
      {"<Up><Up><Up><Enter><Esc>", false, {false, false, false, false, true}},
      // Translate and UTF-8 exclude each other, whichever way each is turned on.
      {"<F5><F6><Enter>", true, {false, false, false, false, false, true}},
      {"<F6><F5><Enter>", true, {false, false, false, false, true, false}},
      {"<Up><Up><Enter><Up><Enter><Esc>", false, {false, false, false, false, true, false}},
      {"<F6><F6><Enter>", true, {}},
      {"<MouseDown><MouseLeftButton><MouseUp><MouseLeftButton>", true, {true, false, false, false, false}},
      {"<MouseRightButton>", false, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    scriptText(c.keys);
    EXPECT_EQ(exportOptionsDialog(), c.result) << c.keys;
    EXPECT_EQ(scriptRemaining(), 0u) << c.keys;
    EXPECT_EQ(openWindowCount(), 0);
    const ExportOptions& o = exportOptions;
    EXPECT_EQ(o.addFormFeed, c.after.addFormFeed) << c.keys;
    EXPECT_EQ(o.seeKludges, c.after.seeKludges) << c.keys;
    EXPECT_EQ(o.kludgeAt, c.after.kludgeAt) << c.keys;
    EXPECT_EQ(o.extendedInfo, c.after.extendedInfo) << c.keys;
    EXPECT_EQ(o.translateText, c.after.translateText) << c.keys;
    EXPECT_EQ(o.utf8Text, c.after.utf8Text) << c.keys;
  }
}

// Print writes what the reader shows: its dialog says nothing of Translate or UTF-8, and
// their keys change nothing.
TEST_F(ExportTest, ThePrintDialogOffersOnlyWhatPrintUses) {
  exportOptions.utf8Text = true;
  runUntilKeysRunOut([] { exportOptionsDialog(OptionsFor::kPrint); });
  EXPECT_EQ(textAt(56, 10, 20), " Extended Info   F4 ");
  EXPECT_EQ(textAt(56, 11, 20), " " + std::string("       Abort   ESC") + " ");
  EXPECT_EQ(textAt(56, 12, 20), " " + std::string("        Ok        ") + " ");
  EXPECT_EQ(cellChar(54, 13), U'└');
  EXPECT_EQ(attrAt(57, 12), makeAttr(colorSlot(kSlotSelectedText), colorSlot(kSlotSelectedBack)));
  CloseWindow();
  scriptText("<F5><F6><Up><Up><Enter><Down><Down><Enter>");
  EXPECT_TRUE(exportOptionsDialog(OptionsFor::kPrint));
  EXPECT_TRUE(exportOptions.extendedInfo);
  EXPECT_TRUE(exportOptions.utf8Text);
  EXPECT_FALSE(exportOptions.translateText);
  EXPECT_EQ(openWindowCount(), 0);
}

TEST_F(ExportTest, OptionsKeptFromOneExportToTheNext) {
  scriptText("<Enter><F1><Enter>");
  exportCommand(readerState);
  EXPECT_TRUE(exportOptions.addFormFeed);
  runUntilKeysRunOut([] { exportOptionsDialog(); });
  EXPECT_EQ(textAt(76, 7, 3), "Yes");
  EXPECT_EQ(textAt(76, 8, 3), "No ");
}

// Printing: through a command that keeps what it gets, and through one that fails.
TEST_F(ExportTest, PrintToACommandAndItsFailure) {
  const std::string out = (root / "printed").string();
  ScopedEnv lpt1("KAVEL_LPT1", ("|cat > '" + out + "'").c_str());
  ScopedEnv lpt2("KAVEL_LPT2", "|cat > /dev/null; echo 'lpr: The printer or class does not exist.' >&2; exit 1");
  readerState.shown.text.lines[3] = "M\x81ller";  // CP437 u umlaut
  std::string expected;
  appendMessageText(expected, readerState.shown, 7, net_, ExportOptions{});
  scriptText("<Enter><Enter>");  // LPT1, options Ok
  printCommand(readerState);
  EXPECT_EQ(scriptRemaining(), 0u);
  EXPECT_EQ(dialogLines(), "Print message to?");
  EXPECT_EQ(readBytes(out), codePageToUtf8(expected, 437));
  EXPECT_NE(readBytes(out).find("M\u00FCller\r\n"), std::string::npos);

  scriptText("<Right><Enter><Enter>");  // LPT2, options Ok
  runUntilKeysRunOut([] { printCommand(readerState); });
  EXPECT_EQ(dialogLines(), "PRINT ERROR|lpr: The printer or class does not|exist.");
  EXPECT_EQ(textAt(2, 6, 13), "Print Message");
}

// Print takes the characters the reader shows: a KOI8-R message reaches the command as its
// Cyrillic in UTF-8, names and subject too, with Translate on or off; a device path gets the
// same UTF-8 bytes.
TEST_F(ExportTest, PrintTakesTheCharactersAsShown) {
  const std::string out = (root / "printed").string();
  const std::string device = (root / "lp0").string();
  ScopedEnv lpt1("KAVEL_LPT1", ("|cat > '" + out + "'").c_str());
  ScopedEnv lpt2("KAVEL_LPT2", device.c_str());
  readerState.shown.header.fromName = "\xe2\xcf\xd2\xc9\xd3";
  readerState.shown.text.lines[1] = "\x01" "CHRS: KOI8-R 2";
  readerState.shown.text.lines[3] = "\xf0\xd2\xc9\xd7\xc5\xd4";
  for (bool translate : {false, true}) {
    exportOptions.translateText = translate;
    scriptText("<Enter><Enter>");  // LPT1, options Ok
    printCommand(readerState);
    const std::string printed = readBytes(out);
    EXPECT_NE(printed.find("\r\nПривет\r\n"), std::string::npos) << translate;
    EXPECT_NE(printed.find("From   : Борис "), std::string::npos) << translate;
    EXPECT_TRUE(exportOptions.translateText == translate);  // the export's choice stays
  }
  scriptText("<Right><Enter><Enter>");  // LPT2
  printCommand(readerState);
  EXPECT_EQ(readBytes(device), readBytes(out));
}

PrintResult gCaptured;
std::string gCapturedText;
int gCapturedPort = 0;
PrintResult capture(int port, std::string_view text) {
  gCapturedPort = port;
  gCapturedText = std::string(text);
  return gCaptured;
}

TEST_F(ExportTest, PrintPortsAndTheNameLpt) {
  platformOverrides.printer = capture;
  gCaptured = PrintResult{};
  scriptText("<Right><Enter><Enter>");
  printCommand(readerState);
  EXPECT_EQ(gCapturedPort, 2);
  EXPECT_EQ(gCapturedText, textOf(7));
  // "LPT1" typed as the export file prints; it is never asked about as an existing file.
  gCapturedPort = 0;
  ASSERT_EQ(readMessage(net_, 7, readerState.shown), ReadResult::ok);
  scriptText("<CtrlBackspace>lpt1<Enter><Enter>");
  exportCommand(readerState);
  EXPECT_EQ(gCapturedPort, 1);
  EXPECT_EQ(scriptRemaining(), 0u);
  // A printer that fails says so with the DOS error when it has no words of its own.
  gCaptured.dosError = kDosPathNotFound;
  scriptText("<Enter><Enter>");
  runUntilKeysRunOut([] { printCommand(readerState); });
  EXPECT_EQ(dialogLines(), "DOS ERROR|Path not found");
  // Abort at the port question prints nothing.
  SetUp();
  platformOverrides.printer = capture;
  gCapturedPort = 0;
  scriptText("<Esc>");
  printCommand(readerState);
  scriptText("A");
  printCommand(readerState);
  EXPECT_EQ(gCapturedPort, 0);
  EXPECT_EQ(scriptRemaining(), 0u);
}

TEST_F(ExportTest, NothingWithoutACurrentMessage) {
  readerState.currentMsg = 0;
  exportCommand(readerState);
  printCommand(readerState);
  EXPECT_EQ(openWindowCount(), 0);
}

class BlockTest : public OutputFixture {
 protected:
  void SetUp() override {
    OutputFixture::SetUp();
    clearMsgLines(readerState.shown.text);
    for (int i = 1; i <= 5; ++i) readerState.shown.text.lines[static_cast<size_t>(i)] = "Line " + std::to_string(i);
  }
};

TEST_F(BlockTest, ExportToTempTxtCreatedAppendedOrOverwritten) {
  runUntilKeysRunOut([] { exportBlockCommand(readerState.shown.text, 2, 3); });
  EXPECT_EQ(textAt(2, 6, 12), "Export Block");
  EXPECT_EQ(trimBlanks(textAt(2, 11, 78)), "Enter filename to write exported block to.");
  EXPECT_EQ(textAt(3, 12, static_cast<int>(cwdPath.size() + 9)), cwdPath + "/TEMP.TXT");

  SetUp();
  const std::string file = cwdPath + "/TEMP.TXT";
  scriptText("<Enter>");
  exportBlockCommand(readerState.shown.text, 2, 3);
  EXPECT_EQ(readBytes(file), "Line 2\r\nLine 3\r\n");
  scriptText("<Enter>A");
  exportBlockCommand(readerState.shown.text, 5, 5);
  EXPECT_EQ(readBytes(file), "Line 2\r\nLine 3\r\nLine 5\r\n");
  scriptText("<Enter>O");
  exportBlockCommand(readerState.shown.text, 1, 1);
  EXPECT_EQ(readBytes(file), "Line 1\r\n");
  scriptText("<Enter><Esc>");
  exportBlockCommand(readerState.shown.text, 1, 5);
  EXPECT_EQ(readBytes(file), "Line 1\r\n");
  EXPECT_EQ(openWindowCount(), 0);
  EXPECT_EQ(scriptRemaining(), 0u);
}

TEST_F(BlockTest, PrintToAPortAndTheFailure) {
  const std::string printer = (root / "lp0").string();
  ScopedEnv lpt2("KAVEL_LPT2", printer.c_str());  // a path gets the exact bytes
  // The editor's lines are UTF-8: a command gets them as they are, not as CP437 made UTF-8.
  const std::string piped = (root / "piped").string();
  ScopedEnv lpt1piped("KAVEL_LPT1", ("|cat > '" + piped + "'").c_str());
  readerState.shown.text.lines[4] = "M\u00fcller \u041f\u0440\u0438\u0432\u0435\u0442";
  scriptText("<Right><Enter>");
  printBlockCommand(readerState.shown.text, 3, 4);
  EXPECT_EQ(dialogLines(), "Print block to?");
  EXPECT_EQ(textAt(2, 6, 11), "Print Block");
  EXPECT_EQ(readBytes(printer), "Line 3\r\nM\u00fcller \u041f\u0440\u0438\u0432\u0435\u0442\r\n");
  scriptText("<Enter>");
  printBlockCommand(readerState.shown.text, 3, 4);
  EXPECT_EQ(readBytes(piped), readBytes(printer));
  ScopedEnv lpt1("KAVEL_LPT1", (root / "no/such/dir/lp").c_str());
  scriptText("<Enter>");
  runUntilKeysRunOut([] { printBlockCommand(readerState.shown.text, 1, 2); });
  EXPECT_EQ(dialogLines(), "DOS ERROR|Path not found");
}

TEST(ProposedName, CurrentDirectoryOrTheBareNameWhenTooLong) {
  TempDir dir;
  {
    ScopedCwd cwd(dir.path);
    std::string here = dir.path.substr(0, dir.path.size() - 1);
    EXPECT_EQ(proposedName("MSG7.TXT"), here + "/MSG7.TXT");
  }
  std::string deep = dir.path + std::string(40, 'd') + "/" + std::string(40, 'e');
  makeDir(deep);
  ScopedCwd cwd(deep);
  EXPECT_EQ(proposedName("MSG7.TXT"), "MSG7.TXT");
}

}  // namespace
}  // namespace kavel::testing
