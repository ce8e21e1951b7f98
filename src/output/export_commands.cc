#include "output/export_commands.h"

#include <string_view>

#include "core/area_table.h"
#include "core/header.h"
#include "msgbase/msg_list.h"
#include "msgbase/msgfile.h"
#include "output/export_options.h"
#include "output/message_text.h"
#include "output/output_target.h"
#include "output/translation_batch.h"
#include "platform/printer.h"
#include "reader/reader_state.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/dos_error.h"
#include "ui/line_input.h"
#include "ui/screen.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

constexpr std::string_view kExportStatus = "Export Message";
constexpr std::string_view kPrintStatus = "Print Message";
constexpr std::string_view kExportBlockStatus = "Export Block";
constexpr std::string_view kPrintBlockStatus = "Print Block";
constexpr std::string_view kExportTitle = "- Export Message -";
constexpr std::string_view kPrintTitle = "- Print Message -";
constexpr std::string_view kMarkedOrCurrent = "Marked messages or current?";
constexpr std::string_view kCurrentButton = " Current  ";
constexpr std::string_view kMarkedButton = "  Marked  ";
constexpr std::string_view kAbortButton = "  Abort   ";
constexpr std::string_view kMessagePrompt = "Enter filename to write exported message to.";
constexpr std::string_view kBlockPrompt = "Enter filename to write exported block to.";
constexpr std::string_view kExistsQuestion = "The file does already exist?";
constexpr std::string_view kAppendButton = "  Append  ";
constexpr std::string_view kOverwriteButton = " OverWrite";
constexpr std::string_view kPrintMessageTo = "Print message to?";
constexpr std::string_view kPrintBlockTo = "Print block to?";
constexpr std::string_view kLpt1Button = "   LPT1   ";
constexpr std::string_view kLpt2Button = "   LPT2   ";
constexpr std::string_view kExportingText = "Exporting message # ";
constexpr std::string_view kBlockName = "TEMP.TXT";

constexpr int kNameLeft = 1, kNameTop = 10, kNameRight = 80, kNameBottom = 13;
constexpr int kPromptRow = 11;
constexpr int kFieldColumn = 3, kFieldRow = 12, kFieldWidth = 76;

enum class Which { cancel, current, marked };

// With marks in the area the user picks the current message or the marked ones.
Which chooseCurrentOrMarked(std::string_view title) {
  const AreaRecord* a = areaAt(readerState.currentArea);
  if (a == nullptr || a->marked == 0) return Which::current;
  switch (AskDialog({title, kMarkedOrCurrent}, {kCurrentButton, kMarkedButton, kAbortButton})) {
    case 1: return Which::current;
    case 2: return Which::marked;
    default: return Which::cancel;
  }
}

// "LPT1", "LPT2", or empty when the user stops.
std::string choosePrinter(std::string_view question) {
  switch (AskDialog({question}, {kLpt1Button, kLpt2Button, kAbortButton})) {
    case 1: return "LPT1";
    case 2: return "LPT2";
    default: return {};
  }
}

// The file-name window, left open for the questions that follow. Gives the path, or empty
// when the input was left with Esc or empty, or named no one file (a wildcard: "Illegal
// filename"); the window is then closed.
std::string askFileName(std::string_view prompt, std::string_view proposed) {
  OpenWindow(kNameLeft, kNameTop, kNameRight, kNameBottom, colorSlot(kSlotFrame),
             colorSlot(kSlotWindowBack), kFrameSingle);
  WriteCentred(kPromptRow, colorSlot(kSlotHeading), colorSlot(kSlotWindowBack), prompt);
  std::string name(proposed);
  bool entered = LineInput(kFieldColumn, kFieldRow, kFieldWidth, colorSlot(kSlotSelectedText),
                           colorSlot(kSlotSelectedBack), false, false, name);
  std::string path = entered ? outputPath(name) : std::string();
  const bool wildcard = path.find_first_of("*?") != std::string::npos;
  if (path.empty() || wildcard) CloseWindow();
  if (wildcard) {
    ShowDosError(kDosIllegalName);
    return {};
  }
  return path;
}

enum class Placing { stop, create, append };

// An existing file (a printer port never counts as one) is appended to or overwritten.
Placing askPlacing(const std::string& path) {
  if (printerPort(path) != 0 || !outputExists(path)) return Placing::create;
  switch (AskDialog({kExistsQuestion}, {kAppendButton, kOverwriteButton, kAbortButton})) {
    case 1: return Placing::append;
    case 2: return Placing::create;
    default: return Placing::stop;
  }
}

// The text of the marked messages of the current area; false when none could be read.
bool markedMessagesText(std::string& out) {
  const AreaPos area = readerState.currentArea;
  const uint16_t saved = readerState.currentMsg;
  bool any = false;
  {
    TranslationBatch batch;
    // By index: reading a message never changes the list, and its numbers stay in order.
    for (size_t i = 1; i < msgList.entries.size(); ++i) {
      if (!msgList.entries[i].markedFlag) continue;
      const uint16_t n = msgList.entries[i].number;
      if (readMessage(area, n) != ReadResult::ok) continue;
      StatusBox(std::string(kExportingText) + std::to_string(n));
      readerState.currentMsg = n;
      appendMessageText(out, currentHeader, n, area, exportOptions);
      any = true;
    }
  }
  readerState.currentMsg = saved;
  return any;
}

OutputResult writeChosen(Which which, const std::string& target, bool append) {
  std::string text;
  if (which == Which::current) {
    appendMessageText(text, currentHeader, readerState.currentMsg, readerState.currentArea,
                      exportOptions);
  } else if (!markedMessagesText(text)) {
    return {};  // nothing could be read: the file stays as it was
  }
  return writeOutput(target, text, append);
}

// Marked export and print read other messages into the globals: the reader reads the
// current one again.
void afterOutput() { requestFreshLoad(); }

}  // namespace

int writeMessageText(const std::string& target, bool append) {
  return writeChosen(Which::current, target, append).dosError;
}

int writeMarkedMessages(const std::string& target, bool append) {
  return writeChosen(Which::marked, target, append).dosError;
}

int writeLines(const std::string& target, bool append, int first, int last) {
  std::string text;
  appendBlockText(text, first, last);
  return writeOutput(target, text, append).dosError;
}

void ExportCommand() {
  const uint16_t current = readerState.currentMsg;
  if (current == 0) return;
  StatusText(kExportStatus);
  Which which = chooseCurrentOrMarked(kExportTitle);
  if (which == Which::cancel) return;
  std::string proposed =
      which == Which::current
          ? proposedName("MSG" + std::to_string(current) + ".TXT")
          : proposedName("A_" + std::to_string(readerState.currentArea.value) + ".TXT");
  std::string path = askFileName(kMessagePrompt, proposed);
  if (path.empty()) return;
  Placing placing = askPlacing(path);
  if (placing == Placing::stop) {
    CloseWindow();
    return;
  }
  bool ok = exportOptionsDialog();
  CloseWindow();
  if (!ok) return;
  OutputResult r = writeChosen(which, path, placing == Placing::append);
  afterOutput();
  reportOutputError(r);
}

void PrintCommand() {
  if (readerState.currentMsg == 0) return;
  StatusText(kPrintStatus);
  Which which = chooseCurrentOrMarked(kPrintTitle);
  if (which == Which::cancel) return;
  std::string port = choosePrinter(kPrintMessageTo);
  if (port.empty() || !exportOptionsDialog()) return;
  OutputResult r = writeChosen(which, port, false);
  afterOutput();
  reportOutputError(r);
}

void printBlockCommand(int first, int last) {
  StatusText(kPrintBlockStatus);
  std::string port = choosePrinter(kPrintBlockTo);
  if (port.empty()) return;
  std::string text;
  appendBlockText(text, first, last);
  reportOutputError(writeOutput(port, text, false));
}

void exportBlockCommand(int first, int last) {
  StatusText(kExportBlockStatus);
  std::string path = askFileName(kBlockPrompt, proposedName(kBlockName));
  if (path.empty()) return;
  Placing placing = askPlacing(path);
  CloseWindow();
  if (placing == Placing::stop) return;
  std::string text;
  appendBlockText(text, first, last);
  reportOutputError(writeOutput(path, text, placing == Placing::append));
}

}  // namespace kavel
