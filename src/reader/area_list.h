// The area list: every configured area with its number, kind, name, echo tag and, once scanned,
// its counters. One list serves changing the area being read and choosing the target area of
// forward, re-send, copy and cross-reply; the modes differ only in their title.
#pragma once

#include <cstdint>

#include "core/area_pos.h"

namespace kavel {

using AreaListMode = uint8_t;
constexpr AreaListMode kAreaListChange = 1;       // " Change Area " (F5 in the read loop)
constexpr AreaListMode kAreaListForward = 2;      // " Forward message in area "
constexpr AreaListMode kAreaListReSend = 3;       // " Re-Send message in area "
constexpr AreaListMode kAreaListCopy = 4;         // " Copy message into area "
constexpr AreaListMode kAreaListCrossReply = 6;   // " Cross-Reply in area "

// area in: the area position (from 1) the bar starts on; out: the chosen area, or 0 when the user
// left with Esc or the right mouse button (also 0 at once when there are no areas).
void AreaList(AreaPos& area, AreaListMode mode);

// The "Goto Area : " field inside the list, opened by a digit key (firstDigit is the KeyCode
// '0'..'9'). True when the typed number (5 digits, unsigned 16-bit) is the configured number of an
// area; `area` then holds its position. Otherwise false and `area` is unchanged.
bool GotoAreaPrompt(uint8_t firstDigit, AreaPos& area);

// The title a mode writes on the list's top frame ("" for a mode without one).
const char* areaListTitle(AreaListMode mode);

// First area shown when the bar starts on `area` with `visible` rows among `count` areas.
uint16_t areaListFirstVisible(uint16_t area, uint16_t visible, uint16_t count);

}  // namespace kavel
