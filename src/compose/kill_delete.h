// Removing message files from the area being read: Kill (the message on screen, after a yes/no
// question, with its neighbours' reply links repaired) and Delete (a range, everything up to a
// number, all but the newest N, the marked or the unmarked messages).
#pragma once

#include "reader/reader_state.h"

#include <cstdint>

#include "core/area_pos.h"

namespace kavel {

// Kills message `number` of `area` (the area being read) after asking. True when its file was
// deleted; then the message it answers no longer names it as its reply, its reply no longer
// names it as its original, and it has left the message list. A delete that fails is reported
// in the "DOS ERROR" box and changes nothing else. 0 gives false at once.
bool KillMessage(ReaderState& s, AreaPos area, uint16_t number);

// Asks what to delete in `area` (the area being read; `current` is the message on screen, the
// preset of the range fields), confirms, deletes with a progress window and rescans. Only
// numbers in the message list the user confirmed against are deleted; in an echo area
// message 1 (the tosser's high-water mark) is spared by every choice but an explicit X->Y.
// Marks of the messages that remain are kept. True when the area changed (the list was
// rebuilt); false when nothing was done. 0 gives false at once.
bool DeleteMessages(AreaPos area, uint16_t current);

}  // namespace kavel
