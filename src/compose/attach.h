// The checks of a file attach: which subjects name a file, and the file name that goes into
// the subject. On Linux the name is never upper-cased, a "/" starts a file name as "\" does,
// the typed name becomes the file's absolute path, and a path that does not fit the subject is
// refused, never cut (a cut path would name another file, or none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/header.h"

namespace kavel {

// The subject holds the path after an optional "#" (truncate) or "^" (delete) mark.
constexpr size_t kAttachPathMax = kSubjectMax - 1;  // 71

// Results of the check; 1, 2 and 99 come from the file picker.
constexpr int kAttachOk = 0;
constexpr int kAttachPickerLeft = 1;  // the picker was left with Esc: no message
constexpr int kAttachNoMemory = 2;
constexpr int kAttachIllegal = 3;
constexpr int kAttachUnknown = 99;
// "Not enough memory for that directory", "Illegal filename", "Unknown error while reading
// directory"; empty for the other codes.
std::string attachErrorText(int code);

constexpr std::string_view kAttachPickerNotice =
    "Illegal filename to attach. Select a file or press [ESC].";

// A netmail subject that is a file name: a drive and colon first ("C:..."), or "\" or "/".
bool subjectNamesFile(std::string_view subject);

struct AttachCheck {
  int code = kAttachOk;
  bool offerPicker = false;  // a wildcard, or no such file, or an empty one: pick one instead
  std::string name;          // kAttachOk: the absolute path; offerPicker: the picker's mask
};

// A file name in a subject must not hold a blank: the tosser takes the subject's first word as
// the file, so the file named would never travel.

// The subject without the "#" or "^" an attach puts in front of its path (as it is when there
// is none).
std::string withoutAttachMark(std::string_view subject);
// The subject starts with "#" or "^" followed by a path: the mailer truncates or deletes the
// file once it has sent it.
bool hasAttachMark(std::string_view subject);

// Checks the subject of a message with File Attach set. A "#" or "^" left in front of a path
// by an earlier attach is not part of the name. DOS-style names ("C:\FILES\X.ZIP") take the
// drive mapping of the configuration paths, and a name not found as typed is looked up
// without regard to case.
AttachCheck checkAttachName(std::string_view subject);

// The name the file picker gave.
AttachCheck acceptPickedFile(std::string_view picked);

// The answers of "How to treat attached file.", numbered as its buttons; 0 (Esc) keeps.
constexpr uint8_t kAttachKeep = 1;      // "   Keep   "
constexpr uint8_t kAttachTruncate = 2;  // " Truncate ": "#" in front
constexpr uint8_t kAttachDelete = 3;    // "  Delete  ": "^" in front
std::string treatedSubject(std::string_view path, uint8_t answer);

}  // namespace kavel
