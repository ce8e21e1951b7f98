#include "platform/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

#include <cstdlib>
#include <filesystem>

namespace kavel {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/kavel-platform-XXXXXX";
    path = ::mkdtemp(tmpl);
    path += '/';
  }
  ~TempDir() { fs::remove_all(path); }
};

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
