// The two line operations on a message text that quoting and the CP: lines share: opening a
// line and removing one, never touching anything beyond line 300.
#pragma once

#include "core/msgtext.h"

namespace kavel {

// Opens an empty line (hard break) at n (1..300): the lines from n on move down and the old
// line 300 is lost. `count` (the caller's line count) grows by one only while it is below 297,
// the most the reader holds. Nothing happens for an n outside 1..300.
void bufferInsertLine(MsgLines& t, int n, int& count);

// Removes line n (1..300): the lines after it move up and line 300 becomes empty. The caller
// recounts.
void bufferDeleteLine(MsgLines& t, int n);

}  // namespace kavel
