#include "output/export_commands.h"

#include <string_view>
#include <vector>

#include "core/area_table.h"
#include "core/header.h"
#include "msgbase/message_base.h"
#include "msgbase/msg_list.h"
#include "msgbase/msgfile.h"
#include "output/export_options.h"
#include "output/message_text.h"
#include "output/output_target.h"
#include "platform/printer.h"
#include "reader/reader_state.h"
#include "ui/buttons.h"
#include "reader/translation_commands.h"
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
Which chooseCurrentOrMarked(ReaderState& s, std::string_view title) {
  const AreaRecord* a = areaAt(s.currentArea);
  if (a == nullptr || a->marked == 0) return Which::current;
  switch (askDialog({title, kMarkedOrCurrent}, {kCurrentButton, kMarkedButton, kAbortButton})) {
    case 1: return Which::current;
    case 2: return Which::marked;
    default: return Which::cancel;
  }
}

// "LPT1", "LPT2", or empty when the user stops.
std::string choosePrinter(std::string_view question) {
  switch (askDialog({question}, {kLpt1Button, kLpt2Button, kAbortButton})) {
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
    showDosError(kDosIllegalName);
    return {};
  }
  return path;
}

enum class Placing { stop, create, append };

// An existing file (a printer port never counts as one) is appended to or overwritten.
Placing askPlacing(const std::string& path) {
  if (printerPort(path) != 0 || !outputExists(path)) return Placing::create;
  switch (askDialog({kExistsQuestion}, {kAppendButton, kOverwriteButton, kAbortButton})) {
    case 1: return Placing::append;
    case 2: return Placing::create;
    default: return Placing::stop;
  }
}

// Message `number` of `area` as it was read into m (and, for a text longer than 300 lines, the
// rest from the message base) into w. Gives 0, or the DOS code of a rest that could not be
// read (what came before it is written).
int writeReadMessage(OutputWriter& w, const Message& m, uint16_t number, AreaPos area,
                     const ExportOptions& options, std::string& text) {
  text.clear();
  const TextDecoding decoding = outputDecoding(m, options);
  appendMessageHeading(text, m, number, area, options, decoding);
  MessageLineWriter lines(text, options, decoding);
  const BodyReadStop& stop = m.stop;
  const bool cut = stop.cut && stop.area == area && stop.number == number;
  const int held = cut ? stop.keepLines : lastLine(m.text);
  for (int i = 1; i <= held; ++i) lines.add(m.text.lines[static_cast<size_t>(i)]);
  int rc = 0;
  if (cut) {
    rc = readRestLines(stop, [&](std::string_view line, bool) {
      lines.add(line);
      if (text.size() >= 16 * 1024) {
        w.add(text);
        text.clear();
      }
    });
  }
  appendMessageEnd(text, options);
  w.add(text);
  return rc;
}

// Every marked message of the current area into w, message by message; the numbers of those
// that could not be read (or not whole) go to unread.
// Gives how many were written.
size_t writeMarked(ReaderState& s, OutputWriter& w, const ExportOptions& options,
                   std::vector<uint16_t>& unread) {
  const AreaPos area = s.currentArea;
  std::string text;
  size_t written = 0;
  Message m;  // each marked message in turn: what the reader shows stays
  {
    TranslationBatch batch;
    // By index: reading a message never changes the list, and its numbers stay in order.
    for (size_t i = 1; i < msgList.entries.size() && !w.failed(); ++i) {
      if (!msgList.entries[i].markedFlag) continue;
      const uint16_t n = msgList.entries[i].number;
      if (messageBase(area).read(area, n, m) != ReadResult::ok) {
        unread.push_back(n);
        continue;
      }
      checkMessageTranslation(m.charset);
      StatusBox(std::string(kExportingText) + std::to_string(n));
      if (writeReadMessage(w, m, n, area, options, text) != 0) unread.push_back(n);
      ++written;
    }
  }
  return written;
}

struct Written {
  OutputResult result;
  std::vector<uint16_t> unread;  // marked messages that could not be read
};

// Print takes the characters as the reader shows them, in UTF-8 (what spoolers expect), whatever
// Translate says; export writes what the options say.
Written writeChosen(ReaderState& s, Which which, const std::string& target, bool append,
                    bool print = false) {
  Written r;
  ExportOptions options = exportOptions;
  if (print) {
    options.translateText = false;
    options.utf8Text = true;
  }
  OutputWriter w(target, append);
  if (options.utf8Text) w.setUtf8();
  if (w.failed()) {
    r.result = w.finish();  // the file cannot be written: no message is read for it
  } else if (which == Which::current) {
    std::string text;
    if (writeReadMessage(w, s.shown, s.currentMsg, s.currentArea, options, text) != 0)
      r.unread.push_back(s.currentMsg);
  } else if (writeMarked(s, w, options, r.unread) == 0 && !w.failed()) {
    return r;  // nothing could be read: the file stays as it was
  }
  r.result = w.finish();
  return r;
}

void reportWritten(const Written& r, std::string_view title) {
  reportOutputError(r.result);
  reportUnread(title, r.unread);
}

// The reader reads the current message again after export and print (a marked batch may have
// put another translation in force), as it always did.
void afterOutput(ReaderState& s) { requestFreshLoad(s); }

}  // namespace

int writeMessageText(ReaderState& s, const std::string& target, bool append) {
  return writeChosen(s, Which::current, target, append).result.dosError;
}

int writeMarkedMessages(ReaderState& s, const std::string& target, bool append) {
  return writeChosen(s, Which::marked, target, append).result.dosError;
}

int writeLines(const std::string& target, bool append, const MsgLines& t, int first, int last) {
  std::string text;
  appendBlockText(text, t, first, last);
  return writeOutput(target, text, append).dosError;
}

void exportCommand(ReaderState& s) {
  const uint16_t current = s.currentMsg;
  if (current == 0) return;
  StatusText(kExportStatus);
  Which which = chooseCurrentOrMarked(s, kExportTitle);
  if (which == Which::cancel) return;
  std::string proposed =
      which == Which::current
          ? proposedName("MSG" + std::to_string(current) + ".TXT")
          : proposedName("A_" + std::to_string(s.currentArea.value) + ".TXT");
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
  Written r = writeChosen(s, which, path, placing == Placing::append);
  afterOutput(s);
  reportWritten(r, kExportTitle);
}

void printCommand(ReaderState& s) {
  if (s.currentMsg == 0) return;
  StatusText(kPrintStatus);
  Which which = chooseCurrentOrMarked(s, kPrintTitle);
  if (which == Which::cancel) return;
  std::string port = choosePrinter(kPrintMessageTo);
  if (port.empty() || !exportOptionsDialog(OptionsFor::kPrint)) return;
  Written r = writeChosen(s, which, port, false, true);
  afterOutput(s);
  reportWritten(r, kPrintTitle);
}

void printBlockCommand(const MsgLines& t, int first, int last) {
  StatusText(kPrintBlockStatus);
  std::string port = choosePrinter(kPrintBlockTo);
  if (port.empty()) return;
  std::string text;
  appendBlockText(text, t, first, last);
  OutputWriter w(port, false);
  w.setUtf8();  // the editor holds UTF-8
  w.add(text);
  reportOutputError(w.finish());
}

void exportBlockCommand(const MsgLines& t, int first, int last) {
  StatusText(kExportBlockStatus);
  std::string path = askFileName(kBlockPrompt, proposedName(kBlockName));
  if (path.empty()) return;
  Placing placing = askPlacing(path);
  CloseWindow();
  if (placing == Placing::stop) return;
  std::string text;
  appendBlockText(text, t, first, last);
  reportOutputError(writeOutput(path, text, placing == Placing::append));
}

}  // namespace kavel
