// "CC:" lines: further recipients of a netmail or local message. Each entry is a name and an
// address, an address alone (to "Sysop"), or a name whose address is looked up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compose/compose_state.h"
#include "core/area_pos.h"
#include "core/msgtext.h"
#include "core/header.h"

namespace kavel {

constexpr std::string_view kCarbonCopyRefused1 = "Can't send Carbon copies";
constexpr std::string_view kCarbonCopyRefused2 = "in an Echomail area!";
constexpr std::string_view kCarbonCopyNote = "* Carbon Copy originally to : ";
constexpr std::string_view kCarbonCopyAddressee = "Sysop";

// Finds the address of a name given alone (the user-list search with its questions, or the
// name and address typed instead); true when the entry is to be used.
using CarbonCopyLookupFn = bool (*)(std::string_view name, CarbonCopy& out);

// One entry of a "CC:" line. Its last word holding "/" is the address (the net default applied)
// and the words before it the name ("Sysop" when there are none). A name alone gets our main
// address in a local area and is looked up otherwise (no lookup: not used). An entry whose
// address no netmail can go to is never used, so no copy goes to Z:0/0.
bool ResolveCarbonCopy(std::string_view entry, AreaKind kind, CarbonCopyLookupFn lookup,
                       CarbonCopy& out);

struct CarbonCopyResult {
  bool refused = false;              // "CC:" in an echo area: no copy
  std::vector<std::string> skipped;  // entries that found no usable address: no copy
  size_t beyondList = 0;             // entries left over when the list held its 100
};

// Fills composeState.carbonCopies and the draft's note lines from the "CC:" lines of its text;
// the lines stay in the text. The draft's To name goes into the note.
CarbonCopyResult ProcessCarbonCopyLines(AreaPos writtenIn, Message& draft,
                                        CarbonCopyLookupFn lookup);

}  // namespace kavel
