// Where exported and printed text goes: a file, overwritten whole or appended to, or one of the
// printer ports LPT1 and LPT2 (see platform/printer.h). A failure is told to the user.
#pragma once

#include <string>
#include <string_view>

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

// Writes text to target: "LPT1"/"LPT2" print, anything else is a file. Not appending, the file
// is replaced whole (temporary file, then rename), so a full disk leaves the old one. Appending
// adds to its end; when that fails part-way the file is cut back to what it was.
OutputResult writeOutput(const std::string& target, std::string_view text, bool append);

// The failure in a dialog: the command's own words ("PRINT ERROR"), else the DOS error box.
// Nothing for success.
void reportOutputError(const OutputResult& r);

}  // namespace kavel
