// The read loop's ways of choosing the next message beyond previous/next/first/last: the reply
// chain, next unread and next to the sysop (on into the following areas), a typed number and the
// scrolling list of headers. They only set the reader's state they are handed (currentMsg,
// direction, reloadMsg and, when they move on to another area, currentArea, enterArea and
// pendingKey); the loop does the rest.
#pragma once

#include "reader/reader_state.h"

#include <cstdint>

#include "core/area_pos.h"
#include <string_view>

namespace kavel {

// F7 / Ctrl-Left: the message this one answers (replyTo of the header on screen), snapped
// backward onto an existing message.
void ReadOriginal(ReaderState& s);
// F8 / Ctrl-Right: the first reply (nextReply of the header on screen), snapped forward.
void ReadReply(ReaderState& s);

// Alt-F7: the first unread message of the current area, else (after asking) on through the
// areas from the current one, continuing through pendingKey after the area is entered.
void NextUnread(ReaderState& s);
// Alt-F8: the next message above the current one addressed to the sysop, else (after asking)
// the next area, continuing through pendingKey.
void NextToSysop(ReaderState& s);

// True when message `number` of `area` is addressed to the sysop: its file's 190-byte header
// has an own destination address and the addressee is the sysop name or "SYSOP". Reads only
// the header; a file that cannot be opened gives false.
bool IsToSysop(uint16_t number, AreaPos area);

// The first unread message of the current list of `area`, the last one when none is flagged,
// or 0 when the area counts no message or no unread one.
uint16_t FirstUnread(AreaPos area);

// The "Goto Message : " field. number in: 0 for an empty field, else the digit typed to start it;
// number out: the number typed, 0 when left with Esc or not a number. Takes 5 digits, read as
// unsigned 16-bit (messages reach 65 535; a larger value reads as 0).
void GotoPrompt(uint16_t& number);

// Alt-F6: the message list of `area` starting at the message `number` (the current one).
// True with a chosen number (1..highest) in `number`; false on Esc, or at once when the area
// holds at most one message.
bool MessageList(AreaPos area, uint16_t& number);

// Entries of three rows that fit on one page of the message list: (ScreenRows - 4) div 3.
int messageListPageSize();

// Reads a decimal field as an unsigned 16-bit message or area number: blanks around it are
// allowed, anything else (empty, a sign, a letter, a value above 65 535) gives 0.
uint16_t parseNumberField(std::string_view text);

}  // namespace kavel
