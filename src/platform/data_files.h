// Where KAVEL's own data files (KAVEL.HLP, KAVEL.TLT) are found: beside the program, as on
// DOS, and else where an installed program keeps them.
#pragma once

#include <string>
#include <string_view>

namespace kavel {

// The data file name in the program directory, then in "../share/kavel/" beside it (bin/kavel
// finds share/kavel/KAVEL.HLP of the same prefix), its name matched without regard to case.
// Only a regular file counts. "" when it is in neither place. baseDir stands in for the
// program directory (tests); empty means programDirectory().
std::string findDataFile(std::string_view name, std::string_view baseDir = {});

// The directories findDataFile looks in, in order, each with its trailing separator (for
// messages and the manual page).
std::string dataFileDirectory(std::string_view baseDir = {});  // the program directory
std::string installedDataDirectory(std::string_view baseDir = {});

}  // namespace kavel
