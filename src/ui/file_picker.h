// The file picker: one file chosen from a ten-row directory list with size, date, time and a
// read-only mark. Enter on a directory enters it, Enter on a file picks it, F1 asks for a new
// directory and mask, Esc leaves. The header entry's attach check and the editor's import use it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavel {

// Result codes.
constexpr uint8_t kPickFilePicked = 0;        // result holds the directory and the file name
constexpr uint8_t kPickFileEscaped = 1;
constexpr uint8_t kPickFileNoMemory = 2;      // "Not enough memory for that directory"
constexpr uint8_t kPickFileEmpty = 3;         // no subdirectory and no matching file
constexpr uint8_t kPickFileNoDirectory = 99;  // "Unknown error while reading directory"

// pathOrMask is a mask ("*.TXT"), a file name, or a directory with a mask, spelt as the file
// system spells names (callers turn typed text into a name with screenToName). "\" counts as
// "/", and a drive "X:" in front follows normalizePath (KAVEL_DRIVE_X, else the root). Without a
// directory the current one is listed; one ending in "/" lists that directory with "*.*".
// The mask has the DOS meaning: "*" any run of characters, "?" exactly one, letters without
// regard to case, and a mask ending in ".*" also takes names without an extension ("*.*" is
// every file).
//
// The list holds every subdirectory (".." first, except at the root), then the matching
// regular files, each group sorted without regard to case; names starting with "." are not
// listed. result gets the whole path of the file picked (long names are shown cut to 12
// columns but come back whole); for every other code it is empty. The screen and cursor are
// as before when it returns.
//
// Codes: 0 picked; 1 Esc; 2 not enough memory for the screen or the list; 3 an empty list;
// 99 the current directory cannot be determined, or the directory named cannot be read
// (one that does not exist is an empty list).
uint8_t PickFile(std::string_view pathOrMask, std::string& result);

// Whether a name matches a mask as the list does it (exposed for the callers' own checks).
bool matchesDosMask(std::string_view name, std::string_view mask);

}  // namespace kavel
