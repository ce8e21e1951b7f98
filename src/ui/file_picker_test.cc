// The file picker on fixture directories: what it lists and in which order, the keys, the F1
// mask change, the result codes, and names the terminal must never see raw.
#include "ui/file_picker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sstream>
#include <array>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/text.h"
#include "ui/colors.h"
#include "ui/headless.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/screen_names.h"
#include "support/test_support.h"
#include "platform/overrides.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;

constexpr int kListTop = 10;
constexpr int kNameColumn = 15;

// A local time as seconds since the epoch.
time_t localSeconds(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// Runs body as an unprivileged user when we are root (root reads and writes whatever the
// permissions say); true when its expectations held.
bool asUnprivileged(const std::function<void()>& body) {
  if (::geteuid() != 0) {
    bool failedBefore = ::testing::Test::HasFailure();
    body();
    return failedBefore || !::testing::Test::HasFailure();
  }
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    bool failedBefore = ::testing::Test::HasFailure();
    body();
    ::_exit(!failedBefore && ::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headlessStart();
    resetUiState();
    char buf[PATH_MAX];
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    oldCwd_ = buf;
    tmp_ = std::make_unique<testing::TempDir>("kavel-picker");
    root_ = tmp_->dir();
    ::chmod(root_.c_str(), 0755);  // the unprivileged runs must reach it
    ASSERT_EQ(::chdir(root_.c_str()), 0);
  }
  void TearDown() override {
    closeLeftOver();
    ::chdir(oldCwd_.c_str());
    platformOverrides.freeMemory = -1;
    // Give every directory its permissions back so that the tree can go.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec); it != fs::end(it); it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
    ::chmod(root_.c_str(), 0755);
    tmp_.reset();
  }

  std::string path(const std::string& rel) const { return root_ + "/" + rel; }

  void makeDir(const std::string& rel) { fs::create_directories(path(rel)); }
  void makeFile(const std::string& rel, uint64_t size = 0, time_t mtime = 0) {
    std::string p = path(rel);
    int fd = ::open(p.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << p;
    if (size > 0) {
      ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    }
    ::close(fd);
    if (mtime != 0) {
      struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
      ::utimensat(AT_FDCWD, p.c_str(), times, 0);
    }
  }

  // The picker run with keys; when the keys run out it is stopped there, and the screen it
  // showed is kept for looking at.
  struct Run {
    bool finished = false;
    uint8_t code = 255;
    std::string result;
    std::string screen;  // screenDump while it ran (when it did not finish)
  };
  Run pick(std::string_view pathOrMask, std::string_view keys) {
    Run r;
    closeLeftOver();
    clearScript();
    scriptText(keys);
    try {
      r.code = PickFile(pathOrMask, r.result);
      r.finished = true;
    } catch (const ScriptExhausted&) {
      r.screen = screenDump();
      while (openWindowCount() > 0) CloseWindow();
    }
    return r;
  }

  // The names in the list rows, as shown (trailing blanks removed).
  static std::vector<std::string> shownNames() {
    std::vector<std::string> names;
    for (int row = kListTop; row < kListTop + 10; ++row) {
      std::string name = trimRightChar(textAt(kNameColumn, row, 12));
      if (name.empty()) break;
      names.push_back(name);
    }
    return names;
  }
  // The list row (from 1) drawn in the highlight colours; 0 for none.
  static int highlightedRow() {
    for (int i = 0; i < 10; ++i)
      if (attrAt(kNameColumn, kListTop + i) == makeAttr(colorSlot(8), colorSlot(9))) return i + 1;
    return 0;
  }
  // Runs the picker with keys and gives the names shown when they ran out; its screen stays
  // for looking at until the next run.
  std::vector<std::string> namesAfter(std::string_view pathOrMask, std::string_view keys) {
    closeLeftOver();
    clearScript();
    scriptText(keys);
    std::string result;
    std::vector<std::string> names;
    try {
      PickFile(pathOrMask, result);
      ADD_FAILURE() << "the picker ended";
    } catch (const ScriptExhausted&) {
      names = shownNames();
      highlight_ = highlightedRow();
      title_ = trimRightChar(textAt(kNameColumn, 9, 52), '\xC4');  // the frame line after it
    }
    return names;
  }
  // The windows of a picker stopped half-way.
  static void closeLeftOver() {
    while (openWindowCount() > 0) CloseWindow();
  }

  std::unique_ptr<testing::TempDir> tmp_;
  std::string oldCwd_, root_;
  int highlight_ = 0;
  std::string title_;
};

using Names = std::vector<std::string>;

TEST_F(PickerTest, DirectoriesFirstThenFilesEachSortedHiddenAndSpecialFilesLeftOut) {
  makeDir("list/zeta");
  makeDir("list/Apple");
  makeDir("list/.git");
  makeFile("list/beta.txt");
  makeFile("list/Alpha.TXT");
  makeFile("list/gamma.doc");
  makeFile("list/Delta.txt");
  makeFile("list/.profile");
  fs::create_symlink("beta.txt", path("list/link.txt"));
  fs::create_directory_symlink("zeta", path("list/linkdir"));
  fs::create_symlink("nowhere", path("list/dead.txt"));
  ASSERT_EQ(::mkfifo(path("list/pipe.txt").c_str(), 0644), 0);

  EXPECT_EQ(namesAfter(path("list/*.*"), ""),
            (Names{"..", "Apple", "linkdir", "zeta", "Alpha.TXT", "beta.txt", "Delta.txt",
                   "gamma.doc", "link.txt"}));
  EXPECT_EQ(highlight_, 1);
  EXPECT_EQ(title_, path("list/*.*"));

  // A mask matches without regard to case; directories are listed whatever it says.
  EXPECT_EQ(namesAfter(path("list/*.TXT"), ""),
            (Names{"..", "Apple", "linkdir", "zeta", "Alpha.TXT", "beta.txt", "Delta.txt",
                   "link.txt"}));
  // Without a directory the current one is listed; "\" is "/"; a trailing "/" means "*.*".
  ASSERT_EQ(::chdir(path("list").c_str()), 0);
  EXPECT_EQ(namesAfter("G*", ""), (Names{"..", "Apple", "linkdir", "zeta", "gamma.doc"}));
  EXPECT_EQ(namesAfter("..\\list\\*.doc", ""), (Names{"..", "Apple", "linkdir", "zeta", "gamma.doc"}));
  EXPECT_EQ(title_, path("list/*.doc"));
  EXPECT_EQ(namesAfter("zeta/", ""), (Names{".."}));
  EXPECT_EQ(title_, path("list/zeta/*.*"));
}

TEST_F(PickerTest, DosMaskMeaning) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  const Case cases[] = {
      {"readme", "*.*", true},         // every file, with an extension or without
      {"a.tar.gz", "*.*", true},
      {"a.tar.gz", "*.gz", true},
      {"a.tar.gz", "*.tar", false},
      {"README.TXT", "readme.txt", true},
      {"a.txt", "?.txt", true},
      {"ab.txt", "?.txt", false},      // "?" is exactly one character
      {".txt", "?.txt", false},
      {"readme", "readme.*", true},
      {"readme", "*.", true},          // "*." is the names without an extension
      {"read.me", "*.", false},
      {"readme", "", false},
      {"abcabc", "a*c", true},
      {"abcabd", "a*c", false},
      {"Notes 2024.txt", "notes*.TXT", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchesDosMask(c.name, c.mask), c.match) << c.name << " / " << c.mask;
}

TEST_F(PickerTest, EnterGoesIntoDirectoriesUpWithDotDotAndPicksAFile) {
  makeDir("a/b");
  makeFile("a/b/file.txt");
  makeFile("a/top.txt");

  // Down to b, into it, down to the file, picked: the whole path comes back.
  Run r = pick(path("a/*.*"), "<Down><Enter><Down><Enter>");
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.code, kPickFilePicked);
  EXPECT_EQ(r.result, path("a/b/file.txt"));

  // ".." in a subdirectory lists its parent, from the first entry.
  EXPECT_EQ(namesAfter(path("a/b/*.*"), "<Enter>"), (Names{"..", "b", "top.txt"}));
  EXPECT_EQ(title_, path("a/*.*"));
  EXPECT_EQ(highlight_, 1);
  // The path is shown as typed, without "." or ".." components, so ".." always goes up one.
  EXPECT_EQ(namesAfter(path("a/./b/../b/*.*"), "<Enter>"), (Names{"..", "b", "top.txt"}));

  // The root has no way up.
  Names atRoot = namesAfter("/", "");
  ASSERT_FALSE(atRoot.empty());
  EXPECT_NE(atRoot.front(), "..");

  // Esc: code 1, no name.
  r = pick(path("a/*.*"), "<Down><Esc>");
  EXPECT_EQ(r.code, kPickFileEscaped);
  EXPECT_EQ(r.result, "");
}

TEST_F(PickerTest, TheScreenAndCursorComeBackAsTheyWere) {
  makeFile("one.txt");
  WriteText(1, 12, 14, 1, "something under the picker");
  MoveCursor(30, 4);
  HideCursor();
  const std::string before = screenDump();
  const uint8_t attr = attrAt(1, 12);
  for (const char* keys : {"<Esc>", "<Down><Enter>", "<F1><Esc><Esc>"}) {
    Run r = pick("*.*", keys);
    ASSERT_TRUE(r.finished) << keys;
    EXPECT_EQ(screenDump(), before) << keys;
    EXPECT_EQ(attrAt(1, 12), attr);
    EXPECT_EQ(CursorColumn(), 30);
    EXPECT_EQ(CursorRow(), 4);
    EXPECT_FALSE(CursorVisible());
    EXPECT_EQ(openWindowCount(), 0);
  }
}

TEST_F(PickerTest, F1ChangesDirectoryAndMaskAndANewMaskThatFindsNothingKeepsTheOld) {
  makeDir("src/sub");
  makeFile("src/main.cc");
  makeFile("src/main.h");
  makeFile("src/notes.txt");
  makeFile("src/sub/deep.cc");

  // The field shows the directory and the mask.
  Run r = pick(path("src/*.*"), "<F1>");
  ASSERT_FALSE(r.finished);
  std::istringstream rows(r.screen);
  std::string line;
  std::vector<std::string> screenRows;
  while (std::getline(rows, line)) screenRows.push_back(line);
  EXPECT_NE(screenRows[20].find("Enter New Mask"), std::string::npos);
  EXPECT_NE(screenRows[21].find(path("src/*.*")), std::string::npos);

  // A mask alone stays in the directory listed.
  EXPECT_EQ(namesAfter(path("src/*.*"), "<F1><CtrlBackspace>*.CC<Enter>"),
            (Names{"..", "sub", "main.cc"}));
  EXPECT_EQ(title_, path("src/*.CC"));
  // A directory and a mask, with DOS separators.
  EXPECT_EQ(namesAfter(path("src/*.*"), "<F1><CtrlBackspace>" + path("src\\sub\\") + "*.cc<Enter>"),
            (Names{"..", "deep.cc"}));
  // Nothing there: the previous directory and mask come back.
  EXPECT_EQ(namesAfter(path("src/*.h"), "<F1><CtrlBackspace>" + path("nowhere/*.*") + "<Enter>"),
            (Names{"..", "sub", "main.h"}));
  EXPECT_EQ(title_, path("src/*.h"));
  // Esc keeps everything.
  EXPECT_EQ(namesAfter(path("src/*.h"), "<Down><F1><CtrlBackspace>x<Esc>"),
            (Names{"..", "sub", "main.h"}));
  EXPECT_EQ(highlight_, 2);
}

TEST_F(PickerTest, ResultCodesOfTheEmptyTheMissingAndTheUnknown) {
  // A directory that does not exist lists nothing: code 3, no name, nothing left on screen.
  const std::string before = screenDump();
  Run r = pick(path("missing/*.*"), "");
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.code, kPickFileEmpty);
  EXPECT_EQ(r.result, "");
  EXPECT_EQ(screenDump(), before);

  // Not enough memory for the screen, or for the list.
  makeDir("five");
  for (int i = 0; i < 5; ++i) makeFile("five/f" + std::to_string(i));
  platformOverrides.freeMemory = 25 * 160 - 1;
  EXPECT_EQ(pick(path("five/*.*"), "").code, kPickFileNoMemory);
  platformOverrides.freeMemory = 25 * 160 + 3 * 32;  // the saved screen, then three of the six entries
  EXPECT_EQ(pick(path("five/*.*"), "").code, kPickFileNoMemory);
  platformOverrides.freeMemory = -1;
  EXPECT_EQ(pick(path("five/*.*"), "<Esc>").code, kPickFileEscaped);

  // The current directory is gone: code 99.
  makeDir("gone");
  ASSERT_EQ(::chdir(path("gone").c_str()), 0);
  ASSERT_EQ(::rmdir(path("gone").c_str()), 0);
  r = pick("*.*", "");
  EXPECT_EQ(r.code, kPickFileNoDirectory);
  EXPECT_EQ(r.result, "");
}

TEST_F(PickerTest, KeysMoveTheHighlightAndTheWindowOfTenRows) {
  makeDir("many");
  for (int i = 1; i <= 24; ++i) makeFile("many/f" + padLeft(numberToText(i), 2, '0'));
  // Entries: ".." then f01..f24, 25 in all.
  struct Case {
    const char* keys;
    const char* firstShown;
    int highlightRow;  // 1..10
  };
  const Case cases[] = {
      {"", "..", 1},
      {"<Up>", "..", 1},                              // not before the first
      {"<Down><Down>", "..", 3},
      {"<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down>", "f01", 10},  // scrolls by one
      {"<End>", "f15", 10},
      {"<End><Down>", "f15", 10},                     // not beyond the last
      {"<Ctrl-End><Ctrl-Home>", "..", 1},
      {"<End><Home>", "..", 1},
      {"<PgDn>", "f10", 1},                           // window and highlight ten down
      {"<PgDn><PgDn>", "f15", 6},                     // the window ends at the last entry
      {"<PgDn><PgDn><PgDn>", "f15", 10},              // last entry shown: the highlight moves
      {"<Down><Down><PgDn><PgDn>", "f15", 8},
      {"<End><PgUp>", "f05", 10},
      {"<End><PgUp><PgUp><PgUp>", "..", 1},           // not before entry 1
      {"<Down><PgUp>", "..", 1},
  };
  for (const Case& c : cases) {
    Names names = namesAfter(path("many/*.*"), c.keys);
    ASSERT_FALSE(names.empty()) << c.keys;
    EXPECT_EQ(names.front(), c.firstShown) << c.keys;
    EXPECT_EQ(highlight_, c.highlightRow) << c.keys;
  }
  // The mouse: wheel moves, the left button picks.
  Run r = pick(path("many/*.*"), "<MouseDown><MouseDown><MouseUp><MouseLeftButton>");
  EXPECT_EQ(r.code, kPickFilePicked);
  EXPECT_EQ(r.result, path("many/f01"));
  EXPECT_EQ(pick(path("many/*.*"), "<MouseRightButton>").code, kPickFileEscaped);
}

TEST_F(PickerTest, TenThousandFiles) {
  makeDir("big");
  // Created in an order unlike the sorted one.
  for (int i = 9999; i >= 0; --i) makeFile("big/F" + padLeft(numberToText((i * 7919) % 10000), 5, '0') + ".dat");
  Names last = namesAfter(path("big/*.DAT"), "<End>");
  ASSERT_EQ(last.size(), 10u);
  EXPECT_EQ(last.front(), "F09990.dat");
  EXPECT_EQ(last.back(), "F09999.dat");
  Names first = namesAfter(path("big/*.DAT"), "<PgDn>");
  EXPECT_EQ(first.front(), "F00009.dat");  // ".." is entry 1, F00000 entry 2
  Run r = pick(path("big/*.*"), "<End><Up><Enter>");
  EXPECT_EQ(r.code, kPickFilePicked);
  EXPECT_EQ(r.result, path("big/F09998.dat"));
}

TEST_F(PickerTest, EntryLinesShowSizeDateTimeAndCutLongNames) {
  makeDir("lines/Docs");
  ::utimensat(AT_FDCWD, path("lines/Docs").c_str(),
              std::array<timespec, 2>{timespec{localSeconds(2001, 12, 24, 18, 30), 0},
                                      timespec{localSeconds(2001, 12, 24, 18, 30), 0}}
                  .data(),
              0);
  makeFile("lines/report.txt", 1234, localSeconds(2023, 3, 5, 7, 8));
  makeFile("lines/a_very_long_file_name.txt", 0, localSeconds(1999, 10, 31, 23, 59));
  makeFile("lines/huge.iso", 5368709120ull, localSeconds(2024, 1, 1, 0, 0));  // sparse
  namesAfter(path("lines/*.*"), "");
  EXPECT_EQ(textAt(14, 11, 52), " Docs           <DIR>    Dec 24,2001    18:30       ");
  EXPECT_EQ(textAt(14, 12, 52), " a_very_long_       0    Oct 31,1999    23:59       ");
  EXPECT_EQ(textAt(14, 13, 52), " huge.iso    5242880K    Jan 01,2024     0:00       ");
  EXPECT_EQ(textAt(14, 14, 52), " report.txt      1234    Mar 05,2023     7:08       ");
  // The frame and its hint.
  EXPECT_EQ(cellChar(13, 9), U'┌');
  EXPECT_EQ(textAt(26, 20, 28), "Press F1 to change file mask");  // centred in the bottom line

  // The long name comes back whole.
  Run r = pick(path("lines/*.*"), "<Down><Down><Enter>");
  EXPECT_EQ(r.result, path("lines/a_very_long_file_name.txt"));
}

TEST_F(PickerTest, NamesWithControlBytesOrInvalidUtf8ShowAsGlyphsAndComeBackRaw) {
  makeDir("odd");
  const std::string control = std::string("bell\x07") + "\x1b[2J.txt";
  const std::string latin1 = "caf\xe9.txt";            // not UTF-8
  const std::string utf8 = "M\xc3\xbcll.txt";          // "Müll.txt"
  const std::string cjk = "\xe6\x97\xa5\xe6\x9c\xac.txt";  // two characters CP437 lacks
  for (const std::string& n : {control, latin1, utf8, cjk}) makeFile("odd/" + n);
  Names names = namesAfter(path("odd/*.*"), "");
  ASSERT_EQ(names.size(), 5u);
  // Sorted by bytes without regard to ASCII case: "b..." < "c..." < "m..." < 0xE6.
  EXPECT_EQ(names[1], std::string("bell\x07") + "\x1b[2J.tx");  // the cells hold the glyph bytes
  EXPECT_EQ(names[2], "caf\xe9.txt");  // the byte's own CP437 glyph
  EXPECT_EQ(names[3], "M\x81ll.txt");  // one cell, the CP437 u-umlaut
  EXPECT_EQ(utf8At(15, 14, 8), "日本.txt") << "two wide characters as they are";

  Run r = pick(path("odd/*.*"), "<Down><Enter>");
  EXPECT_EQ(r.result, path("odd/" + control));
  r = pick(path("odd/*.*"), "<Down><Down><Enter>");
  EXPECT_EQ(r.result, path("odd/" + latin1));
  // Typed screen text finds a UTF-8 name: the mask field holds "Müll" as its CP437 glyphs.
  EXPECT_EQ(namesAfter(path("odd/*.*"), "<F1><CtrlBackspace>M<c:129>*<Enter>"),
            (Names{"..", "M\x81ll.txt"}));
  // A directory whose name would change on the way through the screen is not offered for
  // editing: the field holds the mask alone, which stays in that directory.
  makeDir("caf\xe9");
  makeFile("caf\xe9/menu.txt");
  namesAfter(path("caf\xe9/*.*"), "<F1>");
  EXPECT_EQ(utf8At(14, 22, 4), "*.*░");
  EXPECT_EQ(namesAfter(path("caf\xe9/*.*"), "<F1><End><Backspace>txt<Enter>"),
            (Names{"..", "menu.txt"}));
  EXPECT_EQ(title_, nameToScreen(path("caf\xe9/*.txt")));
}

TEST_F(PickerTest, ReadOnlyMarkAndUnreadableDirectoriesForAnOrdinaryUser) {
  makeDir("perm/locked");
  makeDir("perm/open");
  makeFile("perm/locked/secret.txt");
  makeFile("perm/mine.txt");
  makeFile("perm/theirs.txt");
  ::chmod(path("perm/theirs.txt").c_str(), 0444);
  ::chmod(path("perm/mine.txt").c_str(), 0666);
  ::chmod(path("perm/locked").c_str(), 0);  // a read-only or closed directory is still listed

  const bool held = asUnprivileged([&] {
    Names names = namesAfter(path("perm/*.*"), "");
    EXPECT_EQ(names, (Names{"..", "locked", "open", "mine.txt", "theirs.txt"}));
    EXPECT_EQ(textAt(61, 13, 4), "    ");  // mine.txt: writable
    EXPECT_EQ(textAt(61, 14, 4), "R   ");  // theirs.txt: not writable by us; H, S, A never

    // Enter on a directory we may not read: the listing stays and a box says why.
    Run r = pick(path("perm/*.*"), "<Down><Enter>");
    ASSERT_FALSE(r.finished);
    EXPECT_NE(r.screen.find("Cannot read that directory"), std::string::npos);
    EXPECT_NE(r.screen.find("Permission denied"), std::string::npos);
    EXPECT_EQ(namesAfter(path("perm/*.*"), "<Down><Enter><Enter>"),
              (Names{"..", "locked", "open", "mine.txt", "theirs.txt"}));
    EXPECT_EQ(highlight_, 2);
    r = pick(path("perm/*.*"), "<Down><Enter><Enter><Down><Down><Enter>");
    EXPECT_EQ(r.code, kPickFilePicked);
    EXPECT_EQ(r.result, path("perm/mine.txt"));

    // Named at the start, it cannot be listed at all: code 99.
    r = pick(path("perm/locked/*.*"), "");
    EXPECT_EQ(r.code, kPickFileNoDirectory);
    EXPECT_EQ(r.result, "");
  });
  EXPECT_TRUE(held) << "as an ordinary user (see the failures above)";
}

}  // namespace
}  // namespace kavel
