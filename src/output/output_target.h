// Where exported and printed text goes: a file, overwritten whole or appended to, or one of the
// printer ports LPT1 and LPT2 (see platform/printer.h). A failure is told to the user.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kavel {

struct OutputResult {
  int dosError = 0;     // 0 = written
  std::string message;  // a print command's own words for its failure, or empty
  bool ok() const { return dosError == 0; }
};

// The file a typed name means: a DOS path follows the drive rule, and names are matched
// without regard to case like every other path of the program. Blanks around are dropped.
std::string outputPath(std::string_view typed);
// A proposed name: the current directory, "/" and name, or the bare name (the same file) when
// that would not fit the 76-character field.
std::string proposedName(std::string_view name);
// True when a name is taken by anything (a file, a directory, a device).
bool outputExists(const std::string& path);

// Text written to a target piece by piece: "LPT1"/"LPT2" print (the port gets the whole text
// at the end), anything else is a file. Not appending, the file is replaced whole (temporary
// file, then rename), so a full disk leaves the old one, and a file we may not write is refused
// ("File access denied") as it is when appending. Appending adds to its end; when that fails
// part-way the file is cut back to what it was. A file gets the text in pieces of 64 KiB, so
// an export of thousands of messages is never held at once.
class OutputWriter {
 public:
  OutputWriter(const std::string& target, bool append);
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;
  ~OutputWriter();  // without finish nothing is written: the file stays as it was
  // The text is UTF-8 already: a print command gets it as it is, not converted from the
  // screen's code page.
  void setUtf8() { utf8_ = true; }
  // Text for the target; false once writing failed (what follows is dropped).
  bool add(std::string_view text);
  // The target could not be opened, or a write failed: nothing more is worth making.
  bool failed() const { return !result_.ok(); }
  // The rest written, the file flushed and closed (or the port printed); the result.
  OutputResult finish();

 private:
  bool flush();
  void undo();

  int port_ = 0;
  bool append_ = false;
  bool utf8_ = false;
  std::string target_;
  int fd_ = -1;            // appending
  int64_t before_ = 0;     // the size the appended file had
  bool created_ = false;   // the append made the file
  FileReplacement replacement_;
  std::string pending_;
  OutputResult result_;
  bool finished_ = false;
};

// The whole text at once through an OutputWriter.
OutputResult writeOutput(const std::string& target, std::string_view text, bool append);

// The failure in a dialog: the command's own words ("PRINT ERROR"), else the DOS error box.
// Nothing for success.
void reportOutputError(const OutputResult& r);

// The messages a batch (a marked export, print or store) could not read, named in a dialog
// under the command's title: how many, and their numbers as far as the box holds them.
// Nothing when there are none.
void reportUnread(std::string_view title, const std::vector<uint16_t>& numbers);

}  // namespace kavel
