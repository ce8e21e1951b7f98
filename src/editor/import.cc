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
#include "reader/reader_screen.h"
#include "translate/charsets.h"
#include "translate/text_columns.h"
#include "translate/width.h"
#include "ui/cp437.h"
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

FileSet byteFileSet(const std::array<char32_t, 256>& table) {
  FileSet f;
  f.utf8 = false;
  for (int b = 0; b < 256; ++b) f.bytes[static_cast<size_t>(b)] = b < 128 ? static_cast<char32_t>(b) : table[static_cast<size_t>(b)];
  return f;
}

char32_t shownCharOf(uint8_t b) { return b < 128 ? b : screenToUnicode(toScreen(b)); }

std::string asUtf8(std::string_view bytes, const TextDecoding& d) {
  if (isValidUtf8(bytes)) return std::string(bytes);
  if (d.decoded) return encodeUtf8(decodeText(bytes, d.set));
  std::string out;
  for (char c : bytes) appendUtf8(shownCharOf(static_cast<uint8_t>(c)), out);
  return out;
}

FileMark fileMarkOf(std::string_view start) {
  if (start.starts_with("\xEF\xBB\xBF")) return FileMark::kUtf8;
  if (start.starts_with("\xFF\xFE")) return FileMark::kUtf16Le;
  if (start.starts_with("\xFE\xFF")) return FileMark::kUtf16Be;
  return FileMark::kNone;
}

std::string Utf16ToUtf8::feed(std::string_view bytes) {
  std::string in = carry_ + std::string(bytes), out;
  carry_.clear();
  size_t i = 0;
  for (; i + 1 < in.size(); i += 2) {
    const uint8_t a = static_cast<uint8_t>(in[i]), b = static_cast<uint8_t>(in[i + 1]);
    const char16_t u = static_cast<char16_t>(bigEndian_ ? (a << 8) | b : (b << 8) | a);
    if (high_ != 0) {
      if (u >= 0xDC00 && u <= 0xDFFF) {
        appendUtf8(0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) + (u - 0xDC00), out);
        high_ = 0;
        continue;
      }
      appendUtf8(kReplacementChar, out);
      high_ = 0;
    }
    if (u >= 0xD800 && u <= 0xDBFF) high_ = u;
    else appendUtf8(isSurrogate(u) ? kReplacementChar : u, out);
  }
  carry_ = in.substr(i);
  return out;
}

std::string Utf16ToUtf8::finish() {
  std::string out;
  if (high_ != 0 || !carry_.empty()) appendUtf8(kReplacementChar, out);
  high_ = 0;
  carry_.clear();
  return out;
}

void Utf8Check::feed(std::string_view bytes) {
  if (bad_) return;
  std::string in = carry_ + std::string(bytes);
  // A sequence cut by the end of the piece waits for the next one.
  size_t cut = in.size();
  for (size_t back = 1; back <= 3 && back <= in.size(); ++back) {
    const uint8_t b = static_cast<uint8_t>(in[in.size() - back]);
    if ((b & 0xC0) == 0x80) continue;
    if (b >= 0xC0) {
      const size_t needed = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      if (needed > back) cut = in.size() - back;
    }
    break;
  }
  if (!isValidUtf8(std::string_view(in).substr(0, cut))) bad_ = true;
  carry_ = in.substr(cut);
}

bool Utf8Check::valid() const { return !bad_ && carry_.empty(); }

TextImporter::TextImporter(MsgLines& t, EditorState& s, int at, FileSet fileSet)
    : text(t), state(s), set(fileSet), first(at), current(at), tailEnd(0) {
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
  if (textColumns(line) <= kWrapWidth) return;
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

void TextImporter::append(char32_t c) {
  std::string& line = text.lines[static_cast<size_t>(current)];
  if (columnWidth(c) == 0 && !line.empty() &&
      textCharAt(line, previousCharStart(line, line.size())).marks >= kMarksPerCharMax) {
    ++marksLeftOut;
    return;
  }
  appendUtf8(c, line);
}

void TextImporter::take(uint8_t c) {
  if (set.utf8) {
    // UTF-8: line ends and tabs are ASCII; 0x8D and 0x8A are only parts of characters.
    if (afterCr) {
      afterCr = false;
      if (c == kLf) return;
    }
    if (c < 0x80 && !decoder_.pending()) {
      character(c);
      return;
    }
    decoded_.clear();
    decoder_.feed(std::string_view(reinterpret_cast<const char*>(&c), 1), decoded_);
    for (char32_t cp : decoded_) {
      if (full) return;
      character(cp);
    }
    return;
  }
  const uint8_t previous = before;
  before = c;
  if (pendingSoftCr) {
    pendingSoftCr = false;
    if (c == kLf || c == kSoftLf) {
      newLine(kSoftBreak);
      return;
    }
    character(set.bytes[kSoftCr]);  // a letter after all (CP866 "Н")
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
  character(set.bytes[c]);
}

void TextImporter::character(char32_t c) {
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
      const int columns = textColumns(line);
      int stop = nextTabStop(columns + 1);
      // From column 74 on there is no stop: one blank keeps the words apart.
      const int to = stop > 0 ? stop - 1 : columns + 1;
      if (to > columns) line.append(static_cast<size_t>(to - columns), ' ');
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
    character(set.bytes[kSoftCr]);
  }
  if (set.utf8 && !full) {
    decoded_.clear();
    decoder_.finish(decoded_);
    for (char32_t cp : decoded_)
      if (!full) character(cp);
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

// What a look at the file (from its start, up to kScanMax) finds; the file is left at its start.
struct FileLook {
  bool holdsCr = false;  // then 0x8D LF is a soft line end as in a message
  bool utf8 = true;      // well-formed UTF-8 as far as it was read
  FileMark mark = FileMark::kNone;
};

FileLook lookAt(int fd) {
  FileLook look;
  Utf8Check check;
  std::string block(kReadBlock, '\0');
  bool atEnd = false;
  for (size_t scanned = 0; scanned < kScanMax;) {
    ssize_t n = readFully(fd, block.data(), block.size());
    if (n <= 0) {
      atEnd = true;
      break;
    }
    const std::string_view piece(block.data(), static_cast<size_t>(n));
    if (scanned == 0) look.mark = fileMarkOf(piece);
    scanned += piece.size();
    look.holdsCr = look.holdsCr || piece.find('\r') != std::string_view::npos;
    check.feed(piece);
    if (piece.size() < block.size()) {
      atEnd = true;
      break;
    }
  }
  // A sequence cut where the look stopped (not at the file's end) is no fault of the file.
  look.utf8 = check.valid() || (!atEnd && check.validSoFar());
  ::lseek(fd, 0, SEEK_SET);
  return look;
}

// The set of a file that is not UTF-8: the one the message's charset line names, else the set
// in force (the translation's), else what its bytes show on the screen. (The lines are UTF-8
// in the editor, so what the body looks like says nothing here.)
FileSet messageFileSet(const MsgLines& t) {
  TextDecoding d = messageDecoding(t);
  if (!d.decoded || d.set.isUtf8()) d = headerDecoding(MsgHeader{});
  if (d.decoded && !d.set.isUtf8()) return byteFileSet(byteTable(d.set));
  std::array<char32_t, 256> shown{};
  for (int b = 0; b < 256; ++b) shown[static_cast<size_t>(b)] = shownCharOf(static_cast<uint8_t>(b));
  return byteFileSet(shown);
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
  const FileLook look = lookAt(fd);
  const bool utf16 = look.mark == FileMark::kUtf16Le || look.mark == FileMark::kUtf16Be;
  FileSet set;  // UTF-8
  if (!utf16 && !look.utf8) {
    set = messageFileSet(t);
    if (translateState.activeIndex > 0) {
      uint8_t answer = askDialog({kTranslationQuestion[0], kTranslationQuestion[1], kTranslationQuestion[2]},
                                 {kTranslateButton, kDontButton, kAbortButton});
      if (answer != 1 && answer != 2) {
        close(fd);
        CloseWindow();
        return Redraw::kNothing;
      }
      // Translated: the file is in PC-8, the screen's own set.
      if (answer == 1) set = byteFileSet(screenGlyphs());
    }
  }
  TextImporter importer(t, s, s.line, set);
  importer.lfEndsLines = !look.holdsCr;
  Utf16ToUtf8 fromUtf16(look.mark == FileMark::kUtf16Be);
  // The mark itself is no text.
  size_t skip = look.mark == FileMark::kUtf8 ? 3 : utf16 ? 2 : 0;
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
    std::string_view piece(block.data(), static_cast<size_t>(n));
    const size_t skipped = std::min(skip, piece.size());
    piece.remove_prefix(skipped);
    skip -= skipped;
    if (utf16) importer.feed(fromUtf16.feed(piece));
    else importer.feed(piece);
    if (static_cast<size_t>(n) < block.size()) break;
  }
  if (utf16) importer.feed(fromUtf16.finish());
  importer.finish();
  close(fd);
  CloseWindow();
  if (importer.marksLeftOut > 0) {
    askDialog({numberToText(static_cast<int64_t>(importer.marksLeftOut)) + " combining marks left out:",
               "a character takes at most " + numberToText(static_cast<int64_t>(kMarksPerCharMax))},
              {kOkButton});
  }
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
