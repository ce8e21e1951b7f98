// The optional per-area settings files: ORIGIN (the origin line of the area's echomail) and
// CHARSET (the translation the area's messages are written in).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/area_pos.h"

namespace kavel {

// The ORIGIN line of the area last asked for (LoadAreaOrigin); the echomail trailer uses it.
struct AreaOriginState {
  std::string areaOrigin;  // at most 80 characters; empty = none
  AreaPos originArea;      // the area whose ORIGIN file areaOrigin holds; kNoArea = none
};
extern AreaOriginState originState;

// True when originState.areaOrigin holds the first line of the area's ORIGIN file.
bool LoadAreaOrigin(AreaPos area);

// Applies the area's CHARSET file on entering it. Does nothing unless more than one
// translation is loaded.
void LoadAreaCharset(AreaPos area);
// Replaces the area's CHARSET file (whatever the case of its name) with the one line name, as
// a whole: a crash or a full disk leaves the old file. The question before it is the reader's.
// Gives 0 or the DOS code.
int WriteAreaCharset(AreaPos area, std::string_view name);

// Putting a translation in force (reading its tables, the notice window when asked) belongs to
// the translation subsystem; it installs it here. Gives 0 or an error code; without it an
// area's CHARSET file cannot change the translation in force.
using SwitchTranslationFn = int (*)(uint8_t index, bool notice);
void setSwitchTranslationHook(SwitchTranslationFn fn);

// The real name of a per-area file: as the scan found it, else looked up in the directory;
// "" when the area has no directory.
std::string perAreaFile(AreaPos area, std::string_view name);

void resetAreaSettings();

}  // namespace kavel
