// The lines that end every echomail message KAVEL writes: an empty line, the tear line, the
// origin line and the SEEN-BY line. The composing flows hand them to the save, which writes
// them after the body.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/area_pos.h"
#include "core/header.h"

namespace kavel {

constexpr std::string_view kTearLineText = "--- KAVEL 3.00";
constexpr std::string_view kOriginLineStart = " * Origin: ";
constexpr std::string_view kSeenByStart = "SEEN-BY: ";

// Our system as SEEN-BY lines name it: net and node only (points never appear there). A point
// is named by its private net address while that is in force, else by its boss node.
NetAddress seenByAddress();

// The origin text of the area the save is writing into (its ORIGIN file, loaded by the save
// just before), else the system name in force. Control characters become blanks (a NUL would
// end the message before its SEEN-BY line) and blanks at both ends go.
std::string originText();

// Trailer line n: 1 empty, 2 the tear line, 3 the origin line with our full address in
// parentheses at its end, 4 the SEEN-BY line. Any other n gives an empty line. Neither line is
// shortened: a cut origin line would lose the address at its end.
std::string TrailerLine(int n);

// The trailer of a message saved into `area`: lines 1..4 in an echo area (its ORIGIN file loaded
// first), none in any other.
std::vector<std::string> echoTrailer(AreaPos area);

}  // namespace kavel
