#include "ui/file_picker.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/directory_list.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "translate/text_columns.h"
#include "ui/buttons.h"
#include "ui/colors.h"
#include "ui/dialog_box.h"
#include "ui/keys.h"
#include "ui/line_input.h"
#include "ui/screen.h"
#include "ui/screen_names.h"
#include "translate/charsets.h"
#include "translate/utf8.h"
#include "translate/width.h"
#include "ui/ui_state.h"

namespace kavel {

namespace {

constexpr std::string_view kMaskHint = "Press F1 to change file mask";
constexpr std::string_view kReadingText = "Reading files";
constexpr std::string_view kNoFilesText = "No files ... ";
constexpr std::string_view kNewMaskTitle = " Enter New Mask ";
constexpr std::string_view kDirText = "<DIR>";
constexpr std::string_view kEveryFile = "*.*";
constexpr std::string_view kParent = "..";
constexpr std::string_view kUnreadableText = "Cannot read that directory:";
constexpr const char* kMonths[12] = {"Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ",
                                     "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};

// The list window and its parts.
constexpr int kFrameLeft = 13, kFrameTop = 9, kFrameRight = 67, kFrameBottom = 20;
constexpr int kListRow = 10, kListRows = 10, kLineColumn = 14, kTitleColumn = 15;
constexpr size_t kTitleMax = 52;
constexpr uint8_t kTitleCut = 0x11;  // a left-pointing triangle: the text goes on to the left
constexpr size_t kNameWidth = 12, kSizeWidth = 8;
// The new-mask window.
constexpr int kMaskTop = 21, kMaskBottom = 23, kMaskFieldRow = 22, kMaskFieldColumn = 14;
constexpr int kMaskFieldWidth = 52;
// Memory: a saved screen costs rows x 160 bytes, each entry 32, a search needs 64 to begin.
constexpr uint32_t kScreenBytesPerRow = 160, kEntryBytes = 32, kSearchReserve = 64;
constexpr int kPageStep = 10;

struct Picker {
  std::string startDir;  // the current directory when the picker opened, ending in "/"
  std::string dir;       // the directory listed: absolute, ending in "/"
  std::string mask;
  std::vector<DirectoryEntry> entries;
  int current = 1;  // entry under the highlight, from 1
  int first = 1;    // first entry shown
  int count() const { return static_cast<int>(entries.size()); }
  int lastShown() const { return std::min(first + kListRows - 1, count()); }
};

enum class Load { kListed, kNoMemory, kMissing, kUnreadable };

// ---- Paths ---------------------------------------------------------------------------------

// "/a/./b//../c" is "/a/c/": the path as the user sees it, so that ".." always removes the
// component shown last (a directory reached through a link goes back where it came from).
std::string normalDirectory(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    if (part == kParent) {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out = "/";
  for (std::string_view p : parts) {
    out += p;
    out += '/';
  }
  return out;
}

// A path or mask split into the directory to list and the mask. Text without a "/" is a
// mask in base; a relative directory counts from base.
void splitPathMask(std::string_view pathOrMask, const std::string& base, std::string& dir,
               std::string& mask) {
  std::string s = normalizePath(pathOrMask);  // "\" is "/", and the drive rule
  size_t slash = s.rfind('/');
  if (slash == std::string::npos) {
    dir = base;
    mask = s;
  } else {
    dir = s.substr(0, slash + 1);
    mask = s.substr(slash + 1);
    if (mask.empty()) mask = std::string(kEveryFile);
  }
  if (dir.empty() || dir[0] != '/') dir = base + dir;
  dir = normalDirectory(dir);
}

// ---- Reading -------------------------------------------------------------------------------

bool lessNoCase(const DirectoryEntry& a, const DirectoryEntry& b) {
  std::string x = lowerAscii(a.name), y = lowerAscii(b.name);
  if (x != y) return x < y;
  return a.name < b.name;  // "Readme" and "README" both exist: a fixed order all the same
}

Load loadEntries(const std::string& dir, const std::string& mask,
                 std::vector<DirectoryEntry>& out, int& error) {
  out.clear();
  std::vector<DirectoryEntry> found;
  if (!readDirectoryEntries(dir, found, &error)) {
    return (error == ENOENT || error == ENOTDIR) ? Load::kMissing : Load::kUnreadable;
  }
  // The saved screen is held while the list is read.
  const uint64_t screenBytes = static_cast<uint64_t>(ScreenRows()) * kScreenBytesPerRow;
  const uint64_t free = freeMemoryBytes();
  const uint64_t budget = free > screenBytes ? free - screenBytes : 0;
  if (budget < kSearchReserve) return Load::kNoMemory;
  uint64_t used = 0;
  auto take = [&](DirectoryEntry e, std::vector<DirectoryEntry>& into) {
    if (budget - used < kEntryBytes) return false;
    used += kEntryBytes;
    into.push_back(std::move(e));
    return true;
  };
  std::vector<DirectoryEntry> dirs, files;
  // Nothing lies above the root, so it has no way up.
  if (dir != "/") {
    DirectoryEntry up;
    statEntry(dir + std::string(kParent), up);  // its date and mark, as DOS shows them
    up.name = std::string(kParent);
    up.isDirectory = true;
    if (!take(up, dirs)) return Load::kNoMemory;
  }
  for (DirectoryEntry& e : found) {
    if (e.name.empty() || e.name[0] == '.') continue;  // hidden, as on every Linux listing
    if (!e.isDirectory && !matchesDosMask(e.name, mask)) continue;
    const bool isDirectory = e.isDirectory;
    if (!take(std::move(e), isDirectory ? dirs : files)) return Load::kNoMemory;
  }
  // Linux directory order means nothing: directories first, then files, each by name.
  std::sort(dirs.begin() + (dir != "/" ? 1 : 0), dirs.end(), lessNoCase);
  std::sort(files.begin(), files.end(), lessNoCase);
  out = std::move(dirs);
  out.insert(out.end(), std::make_move_iterator(files.begin()),
             std::make_move_iterator(files.end()));
  return Load::kListed;
}

// ---- Drawing -------------------------------------------------------------------------------

int frameFg() { return colorSlot(kSlotFrame); }
int frameBg() { return colorSlot(kSlotWindowBack); }

// The size column: bytes while they fit, then kilobytes, megabytes, gigabytes.
std::string sizeText(uint64_t size) {
  static constexpr char kUnits[] = {'K', 'M', 'G', 'T'};
  std::string s = numberToText(static_cast<int64_t>(std::min<uint64_t>(size, INT64_MAX)));
  for (size_t u = 0; s.size() > kSizeWidth && u < sizeof kUnits; ++u) {
    size = (size + 1023) / 1024;
    s = numberToText(static_cast<int64_t>(size)) + kUnits[u];
  }
  return padLeft(s, kSizeWidth);
}

// A name as it shows: its UTF-8 characters as they are (CJK in two columns each), a byte that
// is no UTF-8 as the CP437 glyph of that byte, a control code as its glyph (when written).
std::u32string nameToUnicode(std::string_view name) {
  const std::array<char32_t, 256>& cp437 = byteTable(*charsetByName("CP437"));
  std::u32string shown;
  for (size_t i = 0; i < name.size();) {
    const size_t at = i;
    char32_t c = decodeUtf8At(name, i);
    if (c == kReplacementChar && i == at + 1) c = cp437[static_cast<uint8_t>(name[at])];
    shown.push_back(c);
  }
  return shown;
}

// The line of an entry with blanks where its name goes: the name is written over them.
std::string entryLine(const DirectoryEntry& e) {
  std::string line(kNameWidth, ' ');
  line += e.isDirectory ? padLeft(kDirText, kSizeWidth) : sizeText(e.size);
  line += "    ";
  LocalTime t = localTimeOf(e.modified);
  if (t.month >= 1 && t.month <= 12) line += kMonths[t.month - 1];
  line += padLeft(numberToText(t.day), 2, '0');
  line += ',';
  line += padLeft(numberToText(t.year), 4, '0');
  line += "    ";
  line += padLeft(numberToText(t.hour), 2);
  line += ':';
  line += padLeft(numberToText(t.minute), 2, '0');
  line += "  ";
  // Hidden, system and archive bits do not exist here; read-only means "we may not write it".
  line += e.writable ? ' ' : 'R';
  line += "   ";
  return line;
}

void drawEntries(const Picker& p) {
  for (int i = 0; i < kListRows; ++i) {
    int n = p.first + i;
    int row = kListRow + i;
    if (n > p.count()) {
      FillRect(kLineColumn, row, kFrameRight - 1, row, frameFg(), frameBg(), ' ');
      continue;
    }
    bool lit = n == p.current;
    int fg = lit ? colorSlot(kSlotSelectedText) : colorSlot(kSlotWindowText);
    int bg = lit ? colorSlot(kSlotSelectedBack) : colorSlot(kSlotWindowBack);
    const DirectoryEntry& e = p.entries[static_cast<size_t>(n - 1)];
    const std::u32string name = nameToUnicode(e.name);
    WriteText(kLineColumn, row, fg, bg, " " + entryLine(e) + " ");
    writeUnicode(kLineColumn + 1, row, fg, bg,
                 std::u32string_view(name).substr(0, cutToColumns(name, kNameWidth)));
  }
}

// A clean frame (the window is opened again, so the old title goes with it).
void drawFrame() {
  CloseWindow();
  OpenWindow(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom, frameFg(), frameBg(), kFrameSingle);
  WriteCentred(kFrameBottom, frameFg(), frameBg(), kMaskHint);
}

void drawPicker(const Picker& p) {
  drawFrame();
  std::string title = nameToScreen(p.dir + p.mask);
  if (title.size() > kTitleMax) {
    title = std::string(1, static_cast<char>(kTitleCut)) + title.substr(title.size() - (kTitleMax - 1));
  }
  WriteText(kTitleColumn, kFrameTop, frameFg(), frameBg(), title);
  if (p.entries.empty()) {
    WriteText(kTitleColumn, kListRow, colorSlot(kSlotWindowText), frameBg(), kNoFilesText);
  } else {
    drawEntries(p);
  }
}

// Reads dir and mask into p when that works; p is untouched otherwise.
Load readList(Picker& p, const std::string& dir, const std::string& mask, int& error) {
  // The blink of the DOS screen has no cell attribute here; the text stands until the list
  // replaces it.
  drawFrame();
  WriteText(kTitleColumn, kListRow, colorSlot(kSlotHeading), frameBg(), kReadingText);
  updateScreenSoon();
  std::vector<DirectoryEntry> entries;
  Load r = loadEntries(dir, mask, entries, error);
  if (r == Load::kListed) {
    p.dir = dir;
    p.mask = mask;
    p.entries = std::move(entries);
    p.current = 1;
    p.first = 1;
  }
  return r;
}

void showUnreadable(int error) {
  askDialog({kUnreadableText, std::strerror(error)}, {kOkButton});
}

// ---- Keys ----------------------------------------------------------------------------------

void moveUp(Picker& p) {
  if (p.current <= 1) return;
  --p.current;
  if (p.current < p.first) p.first = p.current;
}

void moveDown(Picker& p) {
  if (p.current >= p.count()) return;
  ++p.current;
  if (p.current > p.lastShown()) ++p.first;
}

void pageUp(Picker& p) {
  if (p.current == 1) return;
  p.first = std::max(1, p.first - kPageStep);
  p.current = std::max(1, p.current - kPageStep);
}

void pageDown(Picker& p) {
  if (p.current == p.count()) return;
  if (p.lastShown() < p.count()) {
    p.first = std::min(p.first + kPageStep, std::max(1, p.count() - kListRows + 1));
    p.current = std::min(p.current + kPageStep, p.lastShown());
  } else {
    p.current = std::min(p.current + kPageStep, p.lastShown());
  }
}

// F1: a new directory and mask. Gives false when the list must end (out of memory).
bool askNewMask(Picker& p, uint8_t& code) {
  const int rows = ScreenRows();
  if (freeMemoryBytes() < static_cast<uint32_t>(rows) * kScreenBytesPerRow) return true;
  // The field shows the directory too when it fits and can be edited as text; else only the
  // mask, and a text without a directory stays in the one listed. The field holds UTF-8,
  // the way names are spelled.
  std::string whole = p.dir + p.mask;
  std::string text =
      textColumns(whole) <= kMaskFieldWidth && nameIsEditableText(whole) ? whole : p.mask;
  SavedArea screen = saveArea(1, 1, kScreenColumns, rows);
  OpenWindow(kFrameLeft, kMaskTop, kFrameRight, kMaskBottom, frameFg(), frameBg(), kFrameSingle);
  WriteCentred(kMaskTop, frameFg(), frameBg(), kNewMaskTitle);
  uint16_t escaped = 0;
  LineInput(kMaskFieldColumn, kMaskFieldRow, kMaskFieldWidth, colorSlot(kSlotSelectedText), colorSlot(kSlotSelectedBack), false,
            false, text, escaped);
  CloseWindow();
  restoreArea(screen);
  if (escaped != 0) return true;

  std::string dir, mask;
  splitPathMask(text, p.dir, dir, mask);
  const std::string oldDir = p.dir, oldMask = p.mask;
  int error = 0;
  Load r = readList(p, dir, mask, error);
  if (r == Load::kNoMemory) {
    code = kPickFileNoMemory;
    return false;
  }
  if (r == Load::kListed && !p.entries.empty()) {
    drawPicker(p);
    return true;
  }
  // Nothing there: the previous directory and mask come back, read again.
  r = readList(p, oldDir, oldMask, error);
  if (r == Load::kListed) {
    drawPicker(p);
  } else if (r == Load::kNoMemory) {
    code = kPickFileNoMemory;
    return false;
  } else {
    p.entries.clear();  // gone meanwhile: an empty list ends the picker
  }
  return true;
}

// Enter on a directory. Gives false when the picker must end.
bool enterDirectory(Picker& p, uint8_t& code) {
  const DirectoryEntry& e = p.entries[static_cast<size_t>(p.current - 1)];
  std::string dir = normalDirectory(e.name == kParent ? p.dir + ".." : p.dir + e.name);
  int error = 0;
  Picker before = p;
  Load r = readList(p, dir, p.mask, error);
  if (r == Load::kNoMemory) {
    code = kPickFileNoMemory;
    return false;
  }
  if (r != Load::kListed) {
    // A directory we may not read (someone else's home) must not end the whole choice: the
    // listing stays and a box says why.
    p = std::move(before);
    drawPicker(p);
    showUnreadable(error);
    return true;
  }
  drawPicker(p);
  return true;
}

uint8_t runLoop(Picker& p, std::string& result) {
  for (;;) {
    if (p.entries.empty()) return kPickFileEmpty;
    uint8_t code = 0;
    switch (ReadKeyCode()) {
      case kEnter:
      case kMouseLeftButton: {
        const DirectoryEntry& e = p.entries[static_cast<size_t>(p.current - 1)];
        if (!e.isDirectory) {
          result = p.dir + e.name;
          return kPickFilePicked;
        }
        if (!enterDirectory(p, code)) return code;
        continue;
      }
      case kEsc:
      case kMouseRightButton:
        return kPickFileEscaped;
      case kUp:
      case kMouseUp:
        moveUp(p);
        break;
      case kDown:
      case kMouseDown:
        moveDown(p);
        break;
      case kHome:
      case kCtrlHome:
        p.current = 1;
        p.first = 1;
        break;
      case kEnd:
      case kCtrlEnd:
        p.current = p.count();
        p.first = std::max(1, p.count() - kListRows + 1);
        break;
      case kPgUp:
        pageUp(p);
        break;
      case kPgDn:
        pageDown(p);
        break;
      case kF1:
        if (!askNewMask(p, code)) return code;
        continue;
      default:
        continue;
    }
    drawEntries(p);
  }
}

// The DOS mask rule without the extension special cases: "*" any run, "?" one character.
bool globNoCase(std::string_view name, std::string_view mask) {
  size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (m < mask.size() && (mask[m] == '?' || lowerChar(mask[m]) == lowerChar(name[n]))) {
      ++m;
      ++n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool matchesDosMask(std::string_view name, std::string_view mask) {
  if (globNoCase(name, mask)) return true;
  // DOS names without an extension match "NAME.*" and "NAME." as if they ended in a dot.
  if (name.find('.') != std::string_view::npos) return false;
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*")
    return globNoCase(name, mask.substr(0, mask.size() - 2));
  if (!mask.empty() && mask.back() == '.') return globNoCase(name, mask.substr(0, mask.size() - 1));
  return false;
}

uint8_t PickFile(std::string_view pathOrMask, std::string& result) {
  result.clear();
  const int rows = ScreenRows();
  SavedArea screen = saveArea(1, 1, kScreenColumns, rows);
  if (freeMemoryBytes() < static_cast<uint32_t>(rows) * kScreenBytesPerRow) return kPickFileNoMemory;
  Picker p;
  if (!currentDirectory(p.startDir)) return kPickFileNoDirectory;
  std::string dir, mask;
  splitPathMask(pathOrMask, p.startDir, dir, mask);

  const int windowsBefore = openWindowCount();
  OpenWindow(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom, frameFg(), frameBg(), kFrameSingle);
  int error = 0;
  Load r = readList(p, dir, mask, error);
  uint8_t code;
  if (r == Load::kNoMemory) {
    code = kPickFileNoMemory;
  } else if (r == Load::kUnreadable) {
    code = kPickFileNoDirectory;
  } else {
    if (r == Load::kMissing) {
      p.dir = dir;  // a directory that does not exist lists nothing
      p.mask = mask;
    }
    drawPicker(p);
    code = runLoop(p, result);
  }
  while (openWindowCount() > windowsBefore) CloseWindow();
  restoreArea(screen);
  if (code != kPickFilePicked) result.clear();
  return code;
}

}  // namespace kavel
