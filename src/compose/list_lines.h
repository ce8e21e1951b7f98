// The "CP:" and "CC:" lines of a message text: which lines they are, the text they carry
// (with the lines the editor wrapped it into) and the comma-separated entries of that text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/msgtext.h"

namespace kavel {

constexpr std::string_view kCrossPostKey = "CP:";
constexpr std::string_view kCarbonCopyKey = "CC:";
constexpr size_t kListEntryMax = 50;

// The line begins with the key in any case.
bool isListLine(std::string_view line, std::string_view key);

// The text after the key on text line i, with the lines it was wrapped into (soft breaks)
// appended: a long list of tags or names is one list. *lines gets how many lines it spans.
std::string listLineText(const MsgLines& t, int i, std::string_view key, int* lines);

// The entries between commas, each cut to 50 characters and without blanks at its ends; empty
// entries are left out.
std::vector<std::string> listEntries(std::string_view text);

}  // namespace kavel
