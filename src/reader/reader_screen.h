// The reader screen: the area bar (row 1), the header panel (rows 2-5), the status bar with the
// counters (row 6), the message text (rows 7 to ScreenRows-1) and the bottom bar (last row).
// The read loop decides when each part is drawn; the editor reuses DrawTextLine for its text.
#pragma once

#include "reader/reader_state.h"

#include <cstdint>

#include "core/area_pos.h"
#include "core/msgtext.h"

namespace kavel {

struct MsgHeader;

// Clears the screen, colours the bars and the panel, writes the fixed labels, then the bottom bar.
void DrawFrame();
// Translation name on row 1; own address, system name and point net on the last row.
void DrawBottomBar();
// Area number, name and kind of the current area on row 1.
void DrawAreaLine(ReaderState& s);
// Closes the status box, DrawAreaLine, then High/Total/Unread/Mark of the current area on row 6.
void DrawCounters(ReaderState& s);
// Clears the panel's value fields; with a number other than 0 writes the header's values.
void DrawHeader(const MsgHeader& header, AreaPos area, uint16_t number);
// "*MARKED*" on row 2 when the message with that number is marked in the message list.
void DrawMarkedIndicator(uint16_t number);
// The body view from topLine on (clamped to 1..300 - text rows); the empty-area text when the
// current area has no message. The message shown, or text t (Change Message's own copy).
void DrawBody(ReaderState& s, int16_t& topLine);
void DrawBody(ReaderState& s, const MsgLines& t, int16_t& topLine);
// One text line of MsgLines on a screen row; lines blockFirst..blockLast in the block colour,
// kludge lines in the kludge colour when kludgeColour is set.
void DrawTextLine(const MsgLines& t, int line, int row, int blockFirst, int blockLast,
                  bool kludgeColour);

// Number of text rows of the body view (ScreenRows - 7).
int BodyRows();
// Frame, bottom bar, counters, header panel and body of the current message.
void RedrawReaderScreen(ReaderState& s);

// A hidden line: non-empty and beginning with 0x01, shown only with kludges on.
bool IsHiddenLine(const MsgLines& t, int line);
// Steps topLine over hidden lines downwards; stays put if every line below is hidden.
void SkipHiddenDown(ReaderState& s, int16_t& topLine);
// Steps topLine over hidden lines upwards; if all above are hidden, downwards instead.
void SkipHiddenUp(ReaderState& s, int16_t& topLine);

// Ctrl-F3: 25 <-> 43/50 rows where the terminal allows it, then the whole screen again.
void ToggleRowCount(ReaderState& s);
// Ctrl-F4: kludge lines shown or hidden, view back to the first (visible) line, body redrawn.
void ToggleKludges(ReaderState& s);

}  // namespace kavel
