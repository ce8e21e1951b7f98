// The reader screen: the area bar (row 1), the header panel (rows 2-5), the status bar with the
// counters (row 6), the message text (rows 7 to ScreenRows-1) and the bottom bar (last row).
// The read loop decides when each part is drawn; the editor reuses DrawTextLine for its text.
#pragma once

#include "reader/reader_state.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "core/area_pos.h"
#include "core/msgtext.h"
#include "translate/charsets.h"

namespace kavel {

struct MsgHeader;

// How a message's text and names are shown: decoded from a set straight to Unicode, or (a
// translation of the user's own that names no set KAVEL knows, or none at all) through the
// showing table of the translation in force onto the screen code page. The Translate field
// says UTF-8 while a text shows as UTF-8.
struct TextDecoding {
  bool decoded = false;
  Charset set;
  bool detected = false;  // UTF-8 found by looking at a body that names no set
};
// The decoding of a text: a CHRS or CHARSET line naming UTF-8 gives UTF-8, and so does a body
// that names no set and is well-formed UTF-8 with characters of more than one byte; otherwise
// the set the translation in force is named after, or with no translation loaded the set the
// charset line names; otherwise the showing table.
TextDecoding messageDecoding(const MsgLines& t);
// The same for a body as stored (up to its first NUL), for a message not read into a text: its
// lines as the reader would make them, and the set READCHARSET FORCE would switch to on showing
// it.
TextDecoding bodyDecoding(std::string_view body);
// The decoding of a header read without its text (the message list): its names and subject as
// UTF-8 when they are well-formed UTF-8 with characters of more than one byte, else as the set
// the translation in force is named after, else through the showing table.
TextDecoding headerDecoding(const MsgHeader& h);
// The same for names that come without a message (an area's name and echo tag).
TextDecoding namesDecoding(std::initializer_list<std::string_view> names);
// A message's text or name from (column, row) in the colours given: decoded and cut to
// `columns` columns, or through the showing table and cut to `columns` bytes. Gives the
// columns it took.
size_t WriteMessageText(int column, int row, int fg, int bg, size_t columns, std::string_view text,
                        const TextDecoding& decoding);

// Clears the screen, colours the bars and the panel, writes the fixed labels, then the bottom bar.
void DrawFrame();
// Translation name on row 1; own address, system name and point net on the last row.
void DrawBottomBar();
// Area number, name and kind of the current area on row 1.
void DrawAreaLine(ReaderState& s);
// Closes the status box, DrawAreaLine, then High/Total/Unread/Mark of the current area on row 6.
void DrawCounters(ReaderState& s);
// The same with the decoding of the message shown already known.
void DrawCounters(ReaderState& s, const TextDecoding& decoding);
// Clears the panel's value fields; with a number other than 0 writes the header's values, the
// names and the subject in the decoding given.
void DrawHeader(const MsgHeader& header, AreaPos area, uint16_t number,
                const TextDecoding& decoding = {});
// "*MARKED*" on row 2 when the message with that number is marked in the message list.
void DrawMarkedIndicator(uint16_t number);
// The body view from topLine on (clamped to 1..300 - text rows); the empty-area text when the
// current area has no message. The message shown, or text t (Change Message's own copy).
void DrawBody(ReaderState& s, int16_t& topLine);
void DrawBody(ReaderState& s, const MsgLines& t, int16_t& topLine);
// The same with the decoding of t already known (messageDecoding(t)).
void DrawBody(ReaderState& s, const MsgLines& t, int16_t& topLine, const TextDecoding& decoding);
// One text line of MsgLines on a screen row; lines blockFirst..blockLast in the block colour,
// kludge lines in the kludge colour when kludgeColour is set; in the decoding given, laid out
// by columns and never past column 80.
void DrawTextLine(const MsgLines& t, int line, int row, int blockFirst, int blockLast,
                  bool kludgeColour, const TextDecoding& decoding = {});

// Number of text rows of the body view (ScreenRows - 7).
int bodyRows();
// Frame, bottom bar, counters, header panel and body of the current message.
void redrawReaderScreen(ReaderState& s);

// A hidden line: non-empty and beginning with 0x01, shown only with kludges on.
bool isHiddenLine(const MsgLines& t, int line);
// Steps topLine over hidden lines downwards; stays put if every line below is hidden.
void skipHiddenDown(ReaderState& s, int16_t& topLine);
// Steps topLine over hidden lines upwards; if all above are hidden, downwards instead.
void skipHiddenUp(ReaderState& s, int16_t& topLine);

// Ctrl-F3: 25 <-> 43/50 rows where the terminal allows it, then the whole screen again.
void toggleRowCount(ReaderState& s);
// Ctrl-F4: kludge lines shown or hidden, view back to the first (visible) line, body redrawn.
void toggleKludges(ReaderState& s);

}  // namespace kavel
