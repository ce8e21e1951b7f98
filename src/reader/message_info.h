// Alt-F5: the Message Info window (every address of the header with what the nodelist says of
// it, the attributes, the three dates, MSGID and REPLY), and from there the nodes the message
// travelled through: its PATH lines (Path Info) or its Via lines (Via Info). Display only.
#pragma once

#include "reader/reader_state.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/area_pos.h"
#include "core/header.h"

namespace kavel {

constexpr size_t kRouteEntriesMax = 16;
constexpr size_t kRouteEntryMax = 20;

// The Message Info window for a header in an area (its kind decides the labels and buttons).
void MessageInfo(ReaderState& s, const MsgHeader& header, AreaPos area);
// Alt-F5 in the read loop: MessageInfo for the message on screen; nothing in an empty area.
void messageInfoCommand(ReaderState& s);

// The entries of the PATH lines (echomail) and Via lines (netmail) of the message shown, at most
// 16 of at most 20 characters.
std::vector<std::string> pathEntries(ReaderState& s);
std::vector<std::string> viaEntries(ReaderState& s);
// The windows that list them.
void PathInfo(ReaderState& s);
void ViaInfo(ReaderState& s);

// formatAddress, a blank and the nodelist text, cut to 53 characters.
std::string infoNodeText(const NetAddress& a);

}  // namespace kavel
