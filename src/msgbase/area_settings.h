// The optional per-area settings files: ORIGIN (the origin line of the area's echomail) and
// CHARSET (the translation the area's messages are written in).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/area_pos.h"
#include "translate/charsets.h"

namespace kavel {

// The ORIGIN line of the area last asked for (LoadAreaOrigin); the echomail trailer uses it.
struct AreaOriginState {
  std::string areaOrigin;  // at most 80 characters; empty = none
  AreaPos originArea;      // the area whose ORIGIN file areaOrigin holds; kNoArea = none
};
extern AreaOriginState originState;

// True when originState.areaOrigin holds the first line of the area's ORIGIN file.
bool LoadAreaOrigin(AreaPos area);

// Reads the area's CHARSET file on entering it: translateState.areaIndex becomes the
// translation it names (else the configured one). Putting that one in force is the caller's
// (the reader's, with its notice). False, doing nothing, unless more than one translation is
// loaded and the area exists.
bool LoadAreaCharset(AreaPos area);
// The set the area's CHARSET file names (its first word, a set KAVEL knows by name); nothing
// when the area has no such file or it names no set (a translation of the user's own). Read
// afresh, whatever translations are loaded: a copy into the area is written in it.
std::optional<Charset> areaCharsetSet(AreaPos area);
// Replaces the area's CHARSET file (whatever the case of its name) with the one line name, as
// a whole: a crash or a full disk leaves the old file. The question before it is the reader's.
// Gives 0 or the DOS code.
int writeAreaCharset(AreaPos area, std::string_view name);

// The real name of a per-area file: as the scan found it, else looked up in the directory;
// "" when the area has no directory.
std::string perAreaFile(AreaPos area, std::string_view name);

void resetAreaSettings();

}  // namespace kavel
