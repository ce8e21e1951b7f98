// The sources of the area table: the AREA lines of KAVEL.CFG, the mailer's BINKLEY.CFG and the
// echomail list AREAS.BBS (and STOREAREA, through addArea).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/area_table.h"

namespace kavel {

// Adds an area from BINKLEY.CFG, AREAS.BBS or STOREAREA. The directory gets its trailing
// separator and the ASSIGN mapping; empty directories and a full table or heap add nothing.
// Gives the new position, kNoArea when nothing was added.
AreaPos addArea(std::string_view directory, std::string_view name, AreaKind kind);

// The value of an AREA keyword: number,kind,name,tag,path. An AREA line with a path is
// always appended (only the area counter depends on its number).
void addAreaLine(std::string_view value);

// The mailer's configuration and the echomail list; false when the file cannot be opened.
// Both write their "Reading" line to the console.
bool readBinkleyCfg(const std::string& fileName);
bool readAreasBbs(const std::string& fileName);

}  // namespace kavel
