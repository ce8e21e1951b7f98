#include "platform/platform.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "support/test_support.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;

using testing::TempDir;

void makeFile(const std::string& path, const std::string& text = "") {
  ASSERT_TRUE(testing::writeBytes(path, text)) << path;
}

std::string contentOf(const std::string& path) {
  return testing::readFile(path).value_or("<unreadable>");
}

// The names in a directory, sorted: what a failed or finished write left behind.
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  listDirectory(dir, [&](std::string_view n, bool) { names.emplace_back(n); });
  std::sort(names.begin(), names.end());
  return names;
}

// The permission bits in octal, as ls and chmod show them ("none" when there is no file).
std::string modeOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return "none";
  char buf[8];
  snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return buf;
}

struct ScopedUmask {
  mode_t old;
  explicit ScopedUmask(mode_t m) : old(::umask(m)) {}
  ~ScopedUmask() { ::umask(old); }
};

// Runs fn as an ordinary user: as root every directory is writable, so the refusals of a
// read-only one are only seen from a child that has given up root. Gives fn's result.
int asOrdinaryUser(const std::function<int()>& fn) {
  if (::geteuid() != 0) return fn();
  pid_t child = fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(99);
    _exit(fn());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST(SplitTextLines, AllLineEndsAndCtrlZ) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\nb\r\n\x1A", {"a", "b"}},
      {"a\x1A" "ignored\r\n", {"a"}},
      {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitTextLines(c.text), c.lines) << c.text;
}

TEST(NormalizePath, BackslashesAndDriveLetters) {
  ::unsetenv("KAVEL_DRIVE_C");
  EXPECT_EQ(normalizePath("C:\\FIDO\\MAIL\\"), "/FIDO/MAIL/");
  EXPECT_EQ(normalizePath("c:FIDO"), "/FIDO");
  EXPECT_EQ(normalizePath("mail\\echo"), "mail/echo");
  EXPECT_EQ(normalizePath("/srv/fido/"), "/srv/fido/");
  ::setenv("KAVEL_DRIVE_C", "/srv/dosc/", 1);
  EXPECT_EQ(normalizePath("C:\\FIDO\\"), "/srv/dosc/FIDO/");
  ::unsetenv("KAVEL_DRIVE_C");
}

TEST(ResolveNoCase, MatchesEachComponentWhateverItsCase) {
  TempDir t;
  fs::create_directories(t.path + "fido/netmail");
  { FILE* f = fopen((t.path + "fido/netmail/1.msg").c_str(), "w"); fclose(f); }
  EXPECT_EQ(resolveNoCase(t.path + "FIDO/NETMAIL/1.MSG"), t.path + "fido/netmail/1.msg");
  EXPECT_EQ(resolveNoCase(t.path + "FIDO/NETMAIL/"), t.path + "fido/netmail/");
  // A missing component is kept as written, and so is everything after it.
  EXPECT_EQ(resolveNoCase(t.path + "FIDO/ECHO/X"), t.path + "fido/ECHO/X");
  EXPECT_EQ(joinNoCase(t.path + "fido/netmail/", "1.MSG"), t.path + "fido/netmail/1.msg");
  EXPECT_EQ(joinNoCase(t.path + "fido/netmail", "LASTREAD"), t.path + "fido/netmail/LASTREAD");
}

TEST(ResolveNoCase, TriesEverySpellingUntilThePathExists) {
  TempDir t;
  fs::create_directories(t.path + "fido/echo");
  fs::create_directories(t.path + "Fido/Echo/Mixed");
  fs::create_directories(t.path + "a/b");
  makeFile(t.path + "A");  // as written, but a file: no way on from there
  struct Case {
    std::string asked, found;
  } cases[] = {
      {"FIDO/ECHO/MIXED", "Fido/Echo/Mixed"},
      {"FIDO/ECHO/MIXED/", "Fido/Echo/Mixed/"},
      {"fido/ECHO/MIXED", "Fido/Echo/Mixed"},  // the spelling as written leads nowhere
      {"fido/ECHO", "fido/echo"},              // ... but is preferred where it does
      {"A/B", "a/b"},
      // Nothing matches the whole path: the longest prefix found, the rest as written.
      {"FIDO/ECHO/MIXED/NEW.MSG", "Fido/Echo/Mixed/NEW.MSG"},
      {"fido/ECHO/MIXED/NEW/", "Fido/Echo/Mixed/NEW/"},
      {"NONE/ECHO", "NONE/ECHO"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolveNoCase(t.path + c.asked), t.path + c.found) << c.asked;
  }
}

TEST(ResolveNoCase, ManyCaseVariantsEndTheSearchWithTheLongestPrefixFound) {
  // Three spellings of "ab" at each of five levels: the only "x" lies under the last one tried
  // at every level, behind more candidates than the search may try.
  TempDir t;
  constexpr int kLevels = 5;
  static_assert(3 + 9 + 27 + 81 + 243 > kNoCaseCandidateLimit);
  std::vector<std::string> level{""};
  for (int i = 0; i < kLevels; ++i) {
    std::vector<std::string> next;
    for (const std::string& dir : level) {
      for (const char* v : {"AB", "Ab", "aB"}) next.push_back(dir + v + "/");
    }
    level = next;
  }
  for (const std::string& dir : level) fs::create_directories(t.path + dir);
  makeFile(t.path + "aB/aB/aB/aB/aB/x");
  EXPECT_EQ(resolveNoCase(t.path + "ab/ab/ab/ab/ab/x"), t.path + "AB/AB/AB/AB/AB/x");
  // The same file within reach is found.
  EXPECT_EQ(resolveNoCase(t.path + "aB/aB/ab/ab/ab/x"), t.path + "aB/aB/aB/aB/aB/x");
}

TEST(AtomicWrites, ReplaceAndPublish) {
  TempDir t;
  std::string target = t.path + "LASTREAD";
  ASSERT_EQ(writeFileAtomic(target, "old"), 0);
  ASSERT_EQ(writeFileAtomic(target, "new!"), 0);
  std::string got;
  ASSERT_TRUE(readWholeFile(target, got));
  EXPECT_EQ(got, "new!");

  std::string temp;
  ASSERT_EQ(writeTempFile(t.path, "message", temp), 0);
  EXPECT_EQ(fileNameOf(temp).rfind(std::string(kTempPrefix), 0), 0u);
  EXPECT_EQ(publishNewFile(temp, t.path + "1.msg"), 0);
  EXPECT_FALSE(fileExists(temp));

  // A taken number is never overwritten; the temporary file stays for the next try.
  ASSERT_EQ(writeTempFile(t.path, "second", temp), 0);
  EXPECT_EQ(publishNewFile(temp, t.path + "1.msg"), kPublishTaken);
  ASSERT_TRUE(readWholeFile(t.path + "1.msg", got));
  EXPECT_EQ(got, "message");
  EXPECT_TRUE(fileExists(temp));

  // Nothing but the target and the waiting temporary file is in the directory.
  int n = 0;
  listDirectory(t.path, [&](std::string_view, bool) { ++n; });
  EXPECT_EQ(n, 3);

  EXPECT_EQ(patchFile(t.path + "1.msg", 1, "A"), 0);
  ASSERT_TRUE(readWholeFile(t.path + "1.msg", got));
  EXPECT_EQ(got, "mAssage");
}

TEST(AtomicWrites, KeepTheModeOfTheReplacedFileWhateverTheUmask) {
  struct Case {
    int oldMode;  // -1: no file before
    mode_t umask;
    std::string expected;
  } cases[] = {
      {0666, 022, "0666"},  // a LASTREAD shared with a BBS running as another user
      {0666, 077, "0666"},
      {0600, 022, "0600"},  // a private file never becomes readable
      {0640, 0, "0640"},
      {-1, 022, "0644"},    // a new file as before
      {-1, 077, "0600"},
  };
  for (const Case& c : cases) {
    TempDir t;
    std::string target = t.path + "LASTREAD";
    if (c.oldMode >= 0) {
      makeFile(target, "old");
      ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(c.oldMode)), 0);
    }
    {
      ScopedUmask mask(c.umask);
      ASSERT_EQ(writeFileAtomic(target, "new"), 0);
    }
    EXPECT_EQ(modeOf(target), c.expected) << std::oct << c.oldMode << " umask " << c.umask;
    EXPECT_EQ(contentOf(target), "new");
    EXPECT_EQ(namesIn(t.path), std::vector<std::string>{"LASTREAD"});
  }
}

TEST(AtomicWrites, KeepTheGroupAndAsRootTheOwner) {
  TempDir t;
  std::string target = t.path + "LASTREAD";
  makeFile(target, "old");
  uid_t uid = ::geteuid();
  gid_t gid = 0;
  if (uid == 0) {
    uid = 65534;
    gid = 65534;
  } else {
    // An ordinary user may only give a file to a group of their own other than the default.
    gid_t groups[256];
    int n = ::getgroups(256, groups);
    auto other = std::find_if(groups, groups + std::max(n, 0),
                              [](gid_t g) { return g != ::getegid(); });
    if (other == groups + std::max(n, 0)) GTEST_SKIP() << "no second group to give the file to";
    gid = *other;
  }
  ASSERT_EQ(::chown(target.c_str(), uid, gid), 0);
  ASSERT_EQ(writeFileAtomic(target, "new"), 0);
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, uid);
  EXPECT_EQ(st.st_gid, gid);
  EXPECT_EQ(contentOf(target), "new");
}

TEST(AtomicWrites, ThroughASymbolicLinkTheFileItNamesIsReplaced) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, target ("@" = the dir)
    std::string written;   // through this name
    std::string replaced;  // this file gets the content
    std::string expectedMode;
  } cases[] = {
      {"relative link", {{"LASTREAD", "shared/lastread.dat"}}, "LASTREAD",
       "shared/lastread.dat", "0666"},
      {"absolute link", {{"LASTREAD", "@shared/lastread.dat"}}, "LASTREAD",
       "shared/lastread.dat", "0666"},
      {"chain of links", {{"one", "shared/lastread.dat"}, {"LASTREAD", "one"}}, "LASTREAD",
       "shared/lastread.dat", "0666"},
      // A dangling link gets the file it names, as an editor would write it.
      {"dangling link", {{"KAVEL.OUT", "shared/kavel.out"}}, "KAVEL.OUT", "shared/kavel.out",
       "0644"},
  };
  ScopedUmask mask(022);
  for (const Case& c : cases) {
    TempDir t;
    fs::create_directories(t.path + "shared");
    makeFile(t.path + "shared/lastread.dat", "old");
    ASSERT_EQ(::chmod((t.path + "shared/lastread.dat").c_str(), 0666), 0);
    for (const auto& [name, to] : c.links) {
      std::string target = to[0] == '@' ? t.path + to.substr(1) : to;
      ASSERT_EQ(::symlink(target.c_str(), (t.path + name).c_str()), 0);
    }
    auto before = namesIn(t.path);
    auto sharedBefore = namesIn(t.path + "shared");
    if (!fileExists(t.path + c.replaced)) sharedBefore.push_back(fileNameOf(c.replaced));
    std::sort(sharedBefore.begin(), sharedBefore.end());

    ASSERT_EQ(writeFileAtomic(t.path + c.written, "new"), 0) << c.what;
    EXPECT_EQ(contentOf(t.path + c.replaced), "new") << c.what;
    EXPECT_EQ(modeOf(t.path + c.replaced), c.expectedMode) << c.what;
    for (const auto& [name, to] : c.links) {
      struct stat st;
      ASSERT_EQ(::lstat((t.path + name).c_str(), &st), 0) << c.what;
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.what << ": " << name << " is no longer a link";
    }
    // No temporary file stays, neither beside the link nor beside the file.
    EXPECT_EQ(namesIn(t.path), before) << c.what;
    EXPECT_EQ(namesIn(t.path + "shared"), sharedBefore) << c.what;
  }

  // A link of another user is followed when the directory holding it is theirs too (a BBS's
  // own area directory): it is as trusted as the directory.
  if (::geteuid() == 0) {
    TempDir t;
    fs::create_directories(t.path + "bbs");
    makeFile(t.path + "lastread.dat", "old");
    ASSERT_EQ(::symlink("../lastread.dat", (t.path + "bbs/LASTREAD").c_str()), 0);
    ASSERT_EQ(::lchown((t.path + "bbs/LASTREAD").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((t.path + "bbs").c_str(), 65534, 65534), 0);
    EXPECT_EQ(writeFileAtomic(t.path + "bbs/LASTREAD", "new"), 0);
    EXPECT_EQ(contentOf(t.path + "lastread.dat"), "new");
  }
}

TEST(AtomicWrites, RefusalsLeaveEverythingAsItWas) {
  TempDir t;
  ASSERT_EQ(::chmod(t.path.c_str(), 0755), 0);  // an ordinary user must reach the files below
  fs::create_directories(t.path + "ro");
  makeFile(t.path + "ro/LASTREAD", "old");
  ASSERT_EQ(::chmod((t.path + "ro/LASTREAD").c_str(), 0444), 0);
  ASSERT_EQ(::chmod((t.path + "ro").c_str(), 0555), 0);
  ASSERT_EQ(::symlink("nodir/x", (t.path + "dangling").c_str()), 0);
  ASSERT_EQ(::symlink("loop2", (t.path + "loop1").c_str()), 0);
  ASSERT_EQ(::symlink("loop1", (t.path + "loop2").c_str()), 0);
  ASSERT_EQ(::mkfifo((t.path + "pipe").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("pipe", (t.path + "topipe").c_str()), 0);
  fs::create_directories(t.path + "dir");
  auto before = namesIn(t.path);

  // A directory we may not write in, and a file we may not write either.
  EXPECT_EQ(asOrdinaryUser([&] { return writeFileAtomic(t.path + "ro/LASTREAD", "new"); }),
            kDosAccessDenied);
  struct Case {
    std::string name;
    int code;
  } cases[] = {
      {"dangling", kDosPathNotFound},  // names a file in a directory that is not there
      {"loop1", kDosPathNotFound},
      {"topipe", kDosAccessDenied},    // a pipe is never replaced by a file
      {"pipe", kDosAccessDenied},
      {"dir", kDosAccessDenied},
  };
  for (const Case& c : cases) EXPECT_EQ(writeFileAtomic(t.path + c.name, "new"), c.code) << c.name;

  // A link someone else put into our directory leads no write anywhere (as root, the one who
  // could be made to overwrite any file, we can also give a link away to show it).
  if (::geteuid() == 0) {
    makeFile(t.path + "victim", "precious");
    ASSERT_EQ(::symlink("victim", (t.path + "planted").c_str()), 0);
    ASSERT_EQ(::lchown((t.path + "planted").c_str(), 65534, 65534), 0);
    EXPECT_EQ(writeFileAtomic(t.path + "planted", "new"), kDosAccessDenied);
    EXPECT_EQ(contentOf(t.path + "victim"), "precious");
    before.push_back("planted");
    before.push_back("victim");
    std::sort(before.begin(), before.end());
  }
  EXPECT_EQ(contentOf(t.path + "ro/LASTREAD"), "old");
  EXPECT_EQ(namesIn(t.path + "ro"), std::vector<std::string>{"LASTREAD"});
  EXPECT_EQ(namesIn(t.path), before);
  struct stat st;
  ASSERT_EQ(::lstat((t.path + "pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  for (const char* link : {"dangling", "loop1", "loop2", "topipe"}) {
    ASSERT_EQ(::lstat((t.path + link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
  }
  ::chmod((t.path + "ro").c_str(), 0755);  // so the fixture can be removed
}

// A file we may write in a directory that takes no new name from us (a LASTREAD or a message
// shared with a BBS running as another user) is rewritten in place: written over, cut to its
// new length, nothing left beside it.
TEST(AtomicWrites, AWritableFileInADirectoryThatRefusesNewNamesIsRewrittenInPlace) {
  TempDir t;
  ASSERT_EQ(::chmod(t.path.c_str(), 0755), 0);
  fs::create_directories(t.path + "ro");
  fs::create_directories(t.path + "sticky");
  for (const char* name : {"ro/LASTREAD", "sticky/LASTREAD"}) {
    makeFile(t.path + name, "old pointer words");
    ASSERT_EQ(::chmod((t.path + name).c_str(), 0666), 0);
  }
  ASSERT_EQ(::chmod((t.path + "ro").c_str(), 0555), 0);
  // A sticky directory lets anyone make names but replace only their own files: of another
  // user's file only the content can be changed. Shown as root, whose file it is.
  ASSERT_EQ(::chmod((t.path + "sticky").c_str(), 01777), 0);
  std::vector<std::string> names{"ro/LASTREAD"};
  if (::geteuid() == 0) names.push_back("sticky/LASTREAD");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    for (const std::string& text : {std::string("\x05\x00", 2), std::string(300, 'L'), std::string()}) {
      EXPECT_EQ(asOrdinaryUser([&] { return writeFileAtomic(t.path + name, text); }), 0);
      EXPECT_EQ(contentOf(t.path + name), text);
      EXPECT_EQ(namesIn(directoryOf(t.path + name)), std::vector<std::string>{"LASTREAD"});
      EXPECT_EQ(modeOf(t.path + name), "0666");
    }
  }
  ::chmod((t.path + "ro").c_str(), 0755);
}

TEST(ReadOnlyAndForeignLinks, CheckWritableAndOpenTrustedFile) {
  TempDir t;
  ASSERT_EQ(::chmod(t.path.c_str(), 0755), 0);  // an ordinary user must reach the files below
  makeFile(t.path + "rw", "rw");
  makeFile(t.path + "ro", "ro");
  ASSERT_EQ(::chmod((t.path + "ro").c_str(), 0444), 0);
  if (::geteuid() == 0) {  // the ordinary user below owns them
    for (const char* f : {"rw", "ro"}) ASSERT_EQ(::chown((t.path + f).c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::symlink("rw", (t.path + "ours").c_str()), 0);
  ASSERT_EQ(::symlink("gone", (t.path + "dangling").c_str()), 0);
  struct Case {
    const char* name;
    int writable;  // checkWritable
    int opened;    // the DOS code of openTrustedFile, 0 when it opens
  } cases[] = {
      {"rw", 0, 0}, {"ro", kDosAccessDenied, 0}, {"ours", 0, 0},
      {"dangling", 0, kDosFileNotFound}, {"missing", 0, kDosFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkWritable(t.path + c.name), c.writable);  // root is held to the bits too
    EXPECT_EQ(asOrdinaryUser([&] { return checkWritable(t.path + c.name); }), c.writable);
    int err = -1;
    int fd = openTrustedFile(t.path + c.name, O_RDONLY, &err);
    EXPECT_EQ(err, c.opened);
    EXPECT_EQ(fd >= 0, c.opened == 0);
    if (fd >= 0) ::close(fd);
  }
  // Only root can give a link away: one of another user in our directory is not followed,
  // one in a directory of that user is.
  if (::geteuid() != 0) return;
  ASSERT_EQ(::symlink("rw", (t.path + "planted").c_str()), 0);
  ASSERT_EQ(::lchown((t.path + "planted").c_str(), 65534, 65534), 0);
  int err = 0;
  EXPECT_EQ(openTrustedFile(t.path + "planted", O_RDONLY, &err), -1);
  EXPECT_EQ(err, kDosAccessDenied);
  EXPECT_EQ(patchFile(t.path + "planted", 0, "xx"), kDosAccessDenied);
  EXPECT_EQ(patchFile(t.path + "ro", 0, "xx"), kDosAccessDenied);
  EXPECT_EQ(patchFile(t.path + "rw", 1, "xx"), kDosDiskReadError);  // never lengthened
  EXPECT_EQ(contentOf(t.path + "rw"), "rw");
  EXPECT_EQ(contentOf(t.path + "ro"), "ro");
  fs::create_directories(t.path + "bbs");
  ASSERT_EQ(::symlink("../rw", (t.path + "bbs/link").c_str()), 0);
  ASSERT_EQ(::lchown((t.path + "bbs/link").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown((t.path + "bbs").c_str(), 65534, 65534), 0);
  EXPECT_EQ(patchFile(t.path + "bbs/link", 0, "RW"), 0);
  EXPECT_EQ(contentOf(t.path + "rw"), "RW");
}

TEST(StaleTempFiles, OnlyThoseOfAGoneWriterAndOldEnoughAreRemoved) {
  TempDir t;
  auto make = [&](const std::string& name, int ageSeconds) {
    std::string path = t.path + name;
    FILE* f = fopen(path.c_str(), "w");
    fclose(f);
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= ageSeconds;
    times[1] = times[0];
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    return path;
  };
  // A process id that is not running: a child that has ended and been reaped.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  std::string g = std::to_string(gone);
  std::string me = std::to_string(getpid());
  struct Case {
    std::string name;
    int age;
    bool removed;
  } cases[] = {
      {".kavel-" + g + "-1.tmp", 3600, true},
      {".kavel-" + g + "-2.tmp", 10, false},    // may still be written (another machine)
      {".kavel-" + me + "-3.tmp", 3600, false},  // its writer still runs
      {".kavel-x-4.tmp", 3600, false},
      {"kavel-" + g + "-5.tmp", 3600, false},
      {".kavel-" + g + "-6.msg", 3600, false},
  };
  for (const Case& c : cases) {
    std::string path = make(c.name, c.age);
    EXPECT_EQ(removeStaleTempFile(t.path, c.name), c.removed) << c.name;
    EXPECT_EQ(fileExists(path), !c.removed) << c.name;
  }
}

TEST(DosErrors, MissingAndDenied) {
  std::string got;
  int code = 0;
  EXPECT_FALSE(readWholeFile("/nonexistent-kavel/x", got, SIZE_MAX, &code));
  EXPECT_EQ(code, kDosFileNotFound);
  EXPECT_EQ(writeFileAtomic("/nonexistent-kavel/x", "y"), kDosPathNotFound);
  EXPECT_EQ(dosErrorFromErrno(ENOSPC), kDosDiskWriteError);
  EXPECT_EQ(dosErrorFromErrno(EROFS), kDosAccessDenied);
  EXPECT_EQ(dosErrorFromErrno(EMFILE), kDosTooManyOpenFiles);
}

}  // namespace
}  // namespace kavel
