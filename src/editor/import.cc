#include "editor/import.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "editor/editing.h"
#include "editor/line_ops.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "translate/text_columns.h"
#include "translate/translate.h"
#include "ui/buttons.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/file_picker.h"
#include "ui/line_input.h"
#include "ui/screen.h"
#include "ui/screen_names.h"

namespace kavel {

namespace {

constexpr std::string_view kImportTitle = " Import File ";
constexpr std::string_view kMaskPrompt = "Enter Mask : ";
constexpr std::string_view kReadingText = "Reading ";
constexpr std::string_view kCantOpenText = "Can't open the file";
constexpr std::string_view kDosErrorText = "Dos Error : ";
constexpr std::string_view kAllFiles = "*.*";
constexpr std::string_view kTranslationQuestion[] = {
    "You're using translation.", "If the file to import is in PC-8,", "it needs to be translated."};
constexpr std::string_view kTranslateButton = "Translate ";
constexpr size_t kReadBlock = 16384;
constexpr size_t kScanMax = 32u << 20;  // how far a file is read only to decide or count

constexpr uint8_t kCr = 13, kLf = 10, kSoftCr = 0x8D, kSoftLf = 0x8A;

}  // namespace

TextImporter::TextImporter(MsgLines& t, EditorState& s, int at, bool translateChars)
    : text(t), state(s), translate(translateChars), first(at), current(at), tailEnd(0) {
  int last = lastLineOf(t);
  tailEnd = last >= at ? last : 0;
  // The first line is opened only when that pushes no text out of the buffer.
  if (at < 1 || at > kMaxLines || last >= kMaxLines) {
    full = true;
    return;
  }
  openLineAfter(t, s, at - 1);
  if (tailEnd > 0) ++tailEnd;
}

int TextImporter::linesImported() const { return current - first + 1; }

// Another line can be opened after the current one without losing a line of the text.
bool TextImporter::room() const { return current < kMaxLines && tailEnd < kMaxLines; }

bool TextImporter::newLine(uint8_t endFlag) {
  if (!room()) {
    full = true;
    return false;
  }
  text.lineFlags[static_cast<size_t>(current)] = endFlag;
  openLineAfter(text, state, current);
  ++current;
  if (tailEnd > 0) ++tailEnd;
  return true;
}

void TextImporter::breakLongLine() {
  std::string& line = text.lines[static_cast<size_t>(current)];
  if (static_cast<int>(line.size()) <= kWrapWidth) return;
  if (!room()) {
    full = true;
    return;
  }
  size_t blank = line.rfind(' ');
  std::string rest;
  if (blank != std::string::npos) {
    rest = line.substr(blank + 1);
    line.resize(blank + 1);
  }
  // A line without a blank stays whole; filling goes on in a new line either way.
  if (newLine(kSoftBreak)) text.lines[static_cast<size_t>(current)] = std::move(rest);
}

void TextImporter::append(uint8_t c) {
  if (translate) c = toMessage(c);
  text.lines[static_cast<size_t>(current)].push_back(static_cast<char>(c));
}

void TextImporter::take(uint8_t c) {
  const uint8_t previous = before;
  before = c;
  if (pendingSoftCr) {
    pendingSoftCr = false;
    if (c == kLf || c == kSoftLf) {
      newLine(kSoftBreak);
      return;
    }
    character(kSoftCr);  // a letter after all (CP866 "Н", a UTF-8 continuation byte)
    if (full) return;
  }
  if (afterCr) {
    afterCr = false;
    if (c == kLf) return;  // CR LF is one line end
  }
  if (c == kSoftCr && softBreakAfter(static_cast<char>(previous), lfEndsLines)) {
    pendingSoftCr = true;
    return;
  }
  character(c);
}

void TextImporter::character(uint8_t c) {
  breakLongLine();
  if (full) return;
  switch (c) {
    case 0: return;
    case kCr:
      afterCr = true;
      newLine(kHardBreak);
      return;
    case kLf:
      newLine(kHardBreak);
      return;
    case '\t': {
      std::string& line = text.lines[static_cast<size_t>(current)];
      int stop = nextTabStop(static_cast<int>(line.size()) + 1);
      // From column 74 on there is no stop: one blank keeps the words apart.
      size_t to = stop > 0 ? static_cast<size_t>(stop - 1) : line.size() + 1;
      line.resize(std::max(to, line.size()), ' ');
      return;
    }
    default: append(c);
  }
}

void TextImporter::count(uint8_t c) {
  if (c == kLf && countAfterCr) {
    countAfterCr = false;
    return;
  }
  countAfterCr = c == kCr;
  if (c == kCr || c == kLf) {
    ++linesEnded;
    lineBegun = false;
  } else {
    lineBegun = true;
  }
}

int TextImporter::linesLeftOut() const {
  if (!full) return 0;
  return linesEnded + (lineBegun ? 1 : 0) - endedWhenFull;
}

bool TextImporter::feed(std::string_view bytes) {
  for (char ch : bytes) {
    const uint8_t c = static_cast<uint8_t>(ch);
    count(c);
    if (!full) take(c);
    if (full && !fullNoted) {
      // The line this byte ended counts as imported; one it would have gone on is left out.
      fullNoted = true;
      endedWhenFull = linesEnded;
    }
  }
  return !full;
}

void TextImporter::finish() {
  if (full) return;
  if (pendingSoftCr) {
    pendingSoftCr = false;
    character(kSoftCr);
  }
  if (!full) breakLongLine();
}

namespace {

// The mask the field starts with: the current directory and "*.*", or "*.*" alone (the picker
// lists the current directory) when the directory's name would not fit in the field or could
// not be typed back as it is.
std::string initialMask() {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  if (ec || !nameIsEditableText(dir)) return std::string(kAllFiles);
  std::string mask = withTrailingSeparator(dir) + std::string(kAllFiles);
  return textColumns(mask) <= static_cast<int>(kFindTextMax) ? mask : std::string(kAllFiles);
}

bool askMask(std::string& mask) {
  OpenWindow(11, 18, 70, 20, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack), kFrameSingle);
  WriteCentred(18, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack), kImportTitle);
  WriteText(13, 19, colorSlot(kSlotHeading), colorSlot(kSlotWindowBack), kMaskPrompt);
  bool ok = LineInput(26, 19, static_cast<int>(kFindTextMax), colorSlot(kSlotSelectedText),
                      colorSlot(kSlotSelectedBack), false, false, mask);
  CloseWindow();
  return ok;
}

// Whether the file holds a CR anywhere (then 0x8D LF is a soft line end as in a message);
// the file is read from its start and left at its start.
bool holdsCr(int fd) {
  std::string block(kReadBlock, '\0');
  bool found = false;
  for (size_t scanned = 0; scanned < kScanMax;) {
    ssize_t n = readFully(fd, block.data(), block.size());
    if (n <= 0) break;
    scanned += static_cast<size_t>(n);
    if (std::string_view(block.data(), static_cast<size_t>(n)).find('\r') != std::string_view::npos) {
      found = true;
      break;
    }
    if (static_cast<size_t>(n) < block.size()) break;
  }
  ::lseek(fd, 0, SEEK_SET);
  return found;
}

Redraw readIntoText(MsgLines& t, EditorState& s, const std::string& name) {
  OpenWindow(5, 12, 75, 14, colorSlot(kSlotFrame), colorSlot(kSlotWindowBack), kFrameSingle);
  WriteCentred(13, colorSlot(kSlotHeading), colorSlot(kSlotWindowBack),
               cutTo(std::string(kReadingText) + nameToScreen(name), 68));
  int error = 0;
  int fd = openRegularFile(name, O_RDONLY, &error);
  if (fd < 0) {
    CloseWindow();
    askDialog({kCantOpenText, "\"" + nameToScreen(name) + "\"", std::string(kDosErrorText) + numberToText(error)},
              {kOkButton});
    return Redraw::kNothing;
  }
  bool translate = false;
  if (translateState.activeIndex > 0) {
    uint8_t answer = askDialog({kTranslationQuestion[0], kTranslationQuestion[1], kTranslationQuestion[2]},
                               {kTranslateButton, kDontButton, kAbortButton});
    if (answer != 1 && answer != 2) {
      close(fd);
      CloseWindow();
      return Redraw::kNothing;
    }
    translate = answer == 1;
  }
  TextImporter importer(t, s, s.line, translate);
  importer.lfEndsLines = !holdsCr(fd);
  std::string block(kReadBlock, '\0');
  // On when the text is full: the notice counts the lines left out, within a bound (a huge
  // file is not read to its end only to be counted).
  size_t counted = 0;
  bool countCut = false;
  for (;;) {
    ssize_t n = readFully(fd, block.data(), block.size());
    if (n <= 0) break;
    if (importer.full && (counted += static_cast<size_t>(n)) > kScanMax) {
      countCut = true;
      break;
    }
    importer.feed(std::string_view(block.data(), static_cast<size_t>(n)));
    if (static_cast<size_t>(n) < block.size()) break;
  }
  importer.finish();
  close(fd);
  CloseWindow();
  if (const int leftOut = importer.linesLeftOut(); leftOut > 0) {
    askDialog({kTextFullNotice, (countCut ? "Over " : "") + numberToText(leftOut) +
                                    (leftOut == 1 && !countCut ? " line" : " lines") + " of the file left out"},
              {kOkButton});
  }
  return Redraw::kWindow;
}

}  // namespace

Redraw importFile(MsgLines& t, EditorState& s) {
  std::string typed = initialMask();
  if (!askMask(typed) || typed.empty()) return Redraw::kNothing;
  if (typed.back() == '/' || typed.back() == '\\') typed.pop_back();
  if (typed.empty()) return Redraw::kNothing;
  const std::string& mask = typed;  // the field holds UTF-8, as names are spelled
  // The directory current now is current again afterwards, whatever the picker did.
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  std::string path = resolveNoCase(normalizePath(mask));
  std::string name;
  if (fileExists(path) && fileSize(path) > 0) {
    name = path;
  } else {
    // A directory typed without a mask lists that directory.
    std::string pathOrMask = directoryExists(path) ? withTrailingSeparator(mask) : mask;
    std::string picked;
    if (PickFile(pathOrMask, picked) == kPickFilePicked) name = picked;
  }
  Redraw r = name.empty() ? Redraw::kNothing : readIntoText(t, s, name);
  if (!ec) std::filesystem::current_path(cwd, ec);
  return r;
}

}  // namespace kavel
