// The layer in place of the DOS services: files, directories, paths, the clock and memory.
// Nothing here knows about messages or screens; every other folder may use it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kavel {

// ---- Clock -------------------------------------------------------------------------------

struct LocalTime {
  int year = 1980;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 0;  // 0 = Sunday
};

// The local date and time (no time zone arithmetic beyond what localtime does), or the clock a
// test fixed (platform/overrides.h).
LocalTime localNow();

// ---- Memory ------------------------------------------------------------------------------

// What the DOS heap checks ask for. On Linux memory is plentiful, so this is a large constant
// unless a test lowers it to reach the refusal paths (platform/overrides.h).
uint32_t freeMemoryBytes();

// ---- Errors ------------------------------------------------------------------------------

// DOS error codes used by the file-error texts.
enum DosError : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosDiskReadError = 100,
  kDosDiskWriteError = 101,
  kDosAreaFull = 240,  // not DOS's: an area whose numbers are all used takes no new message
  kDosIllegalName = 241,  // not DOS's either: a typed name with wildcards names no one file
};
int dosErrorFromErrno(int err);
// The text of a file-error code ("File not found", "Disk write error", ...).
std::string fileErrorText(int code);

// ---- Paths -------------------------------------------------------------------------------

constexpr char kPathSeparator = '/';

// Turns a path from a configuration file into a Linux path: '\' becomes '/', and a DOS drive
// letter "X:" is replaced by the directory in the environment variable KAVEL_DRIVE_X when that
// is set, or dropped otherwise (so "C:\FIDO\MAIL" is "/FIDO/MAIL"). Other paths are unchanged.
std::string normalizePath(std::string_view path);

// Finds an existing file or directory whatever the case of its components: each component that
// does not exist as written is matched case-insensitively in its parent directory, and when a
// choice leads nowhere the other spellings are tried (with "fido/echo/" and "Fido/Echo/Mixed/"
// both there, "FIDO/ECHO/MIXED" is found). The spelling as written comes first, then the others
// in byte order. When nothing matches the whole path, the longest prefix found is kept and the
// rest stays as written, so the result is always a usable path (a file to be created lands in
// an existing directory). The search gives up after kNoCaseCandidateLimit spellings tried, with
// the longest prefix found so far: a tree of many case variants cannot make it run away.
constexpr int kNoCaseCandidateLimit = 256;
std::string resolveNoCase(std::string_view path);

// Ensures the path ends in one separator (empty stays empty).
std::string withTrailingSeparator(std::string path);
// The directory part including its trailing separator ("" when there is none).
std::string directoryOf(std::string_view path);
// The last component.
std::string fileNameOf(std::string_view path);
// dir + name, inserting a separator when dir does not end in one; the name's case is matched
// against the directory's entries (an existing "lastread" is found for "LASTREAD").
std::string joinNoCase(std::string_view dir, std::string_view name);

// The directory of the running executable, with its trailing separator.
std::string programDirectory();

bool fileExists(const std::string& path);       // a regular file
bool directoryExists(const std::string& path);  // a directory

// ---- Reading -----------------------------------------------------------------------------

// Reads at most maxBytes of a file. Gives false (and the DOS code) when it cannot be opened.
bool readWholeFile(const std::string& path, std::string& out, size_t maxBytes = SIZE_MAX,
                   int* dosError = nullptr);

// Opens a regular file without ever waiting: a pipe or a device under a file's name would
// block until something writes to it. Anything that is not a regular file is refused with
// "access denied"; a missing one gives "file not found". Gives the descriptor or -1.
int openRegularFile(const std::string& path, int flags, int* dosError = nullptr);

// openRegularFile for a file another user may have put a symbolic link under (a message in a
// shared area): a link is followed only when it is ours or belongs to the owner of the
// directory holding it, as writeFileAtomic follows links; any other is refused with "access
// denied", so a link planted in an area never leads a read or a write to the file it names.
int openTrustedFile(const std::string& path, int flags, int* dosError = nullptr);

// Whether the file may be changed or removed as far as its permission bits go: what DOS's
// read-only attribute was. Root, whom the kernel lets write anything, is held to the bits too:
// a file without any write bit (0444) is read-only for every user. Gives 0, or
// kDosAccessDenied for a read-only file; a name that is not there gives 0 (nothing to keep).
int checkWritable(const std::string& path);
// The same for a file already open (its status from fstat), as far as the open did not tell.
bool modeForbidsWrite(const struct stat& st);

// Reads up to n bytes, fewer only at the end of the file; -1 when nothing could be read.
ssize_t readFully(int fd, void* buf, size_t n);

// Splits text into lines: CR LF, LF and CR all end a line; a ^Z (0x1A) ends the text; a final
// line without an ending counts, an empty text has no lines.
std::vector<std::string> splitTextLines(std::string_view text);

// Reads a text file into lines (see splitTextLines). Lines longer than maxLine are cut there,
// so a file of one enormous line costs no more than maxLine per line. False when not readable.
bool readTextLines(const std::string& path, std::vector<std::string>& lines,
                   size_t maxLine = 4096, size_t maxBytes = 64u << 20);

// Size of a file in bytes, or -1 when it cannot be opened (a pipe is never waited on).
int64_t fileSize(const std::string& name);

// ---- Directories -------------------------------------------------------------------------

// One pass over a directory; the callback gets each name (not "." or "..") and whether it is
// a regular file, links followed (only entries whose type the directory does not tell are
// asked with stat; a link to nothing counts as a file that went away). Directories, pipes and
// devices are not files: nothing waits on them.
// False when the directory cannot be opened; dosError gets the code.
bool listDirectory(const std::string& dir,
                   const std::function<void(std::string_view name, bool isFile)>& each,
                   int* dosError = nullptr);

// ---- Writing -----------------------------------------------------------------------------

// Temporary files start with this prefix and end in ".tmp"; no scan counts them as messages.
constexpr std::string_view kTempPrefix = ".kavel-";

// Removes name from dir when it is a temporary file of this program whose writer is gone (its
// process no longer runs and the file is older than ten minutes): what a save killed half-way
// leaves behind. True when it was removed.
bool removeStaleTempFile(const std::string& dir, std::string_view name);

// Writes data to a new temporary file in dir (flushed to disk) and gives its path.
// Returns 0 or a DOS code; on failure nothing is left behind.
int writeTempFile(const std::string& dir, std::string_view data, std::string& tempPath);

// Replaces a whole file: the complete content goes to a temporary file in the same directory,
// which is then renamed over the target. A crash or a full disk leaves the old file intact.
// The new file keeps the old one's permission bits and group (its owner too when running as
// root); a file that did not exist gets 0644 less the umask. When path is a symbolic link the
// file it names is replaced and the link stays; a dangling link creates the file it names
// (when that file's directory exists). A link is followed only when it is ours or its
// directory's owner's; any other, and a directory, pipe or device under the name, is refused
// with "access denied" and nothing changes. Returns 0 or a DOS code; on failure errno tells
// the reason.
int writeFileAtomic(const std::string& path, std::string_view data);

// A file replaced whole as writeFileAtomic replaces it, its content written in pieces (an
// export of thousands of messages is never held at once). Nothing changes under the name until
// commit; an object destroyed (or abandoned) before it leaves no trace. After a failed write
// nothing more is written and commit gives the same code.
class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();
  // The same refusals as writeFileAtomic. Gives 0 or a DOS code.
  int begin(const std::string& path);
  int write(std::string_view data);
  // Flushed to disk and closed, still under its temporary name: several files can be made
  // complete before any of them replaces its old one. Gives 0 or a DOS code.
  int complete();
  // Complete and renamed over the name. Gives 0 or a DOS code.
  int commit();
  void abandon();
  // The file replaced (a symbolic link followed) and whether it existed: known after begin.
  const std::string& target() const { return target_; }
  bool replacesExisting() const { return exists_; }

 private:
  int fd_ = -1;
  bool exists_ = false;
  int error_ = 0;
  bool complete_ = false;  // flushed and closed, not yet renamed
  std::string temp_, target_;
};

// Gives a finished temporary file its final name only if that name is free (link + unlink), so
// a file another program created at the same moment is never overwritten. Returns 0,
// kPublishTaken when the name exists, or a DOS code. The temporary file is removed unless the
// name was taken (the caller then tries another name or removes it).
constexpr int kPublishTaken = -1;
int publishNewFile(const std::string& tempPath, const std::string& finalPath);

// Overwrites bytes at an offset of an existing file in one write (header patches). The file
// is opened as openTrustedFile opens it and must be writable by checkWritable's rule; it is
// never created and never lengthened (a file shorter than offset + data gives
// kDosDiskReadError). Returns 0 or a DOS code.
int patchFile(const std::string& path, uint64_t offset, std::string_view data);

// Removes a file; returns 0 or a DOS code.
int removeFile(const std::string& path);

// Lower-case ASCII copy (DOS names compare without regard to case).
std::string lowerAscii(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace kavel
