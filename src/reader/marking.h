// Marks on messages of the current area: one at a time (F9), by range (Ctrl-F9) and the walk to
// the next marked message (Ctrl-F7). Marks live only in the markedFlag of the message list; the
// area's `marked` counter is kept in step with them.
#pragma once

#include "reader/reader_state.h"

#include <cstdint>

#include "core/area_pos.h"

namespace kavel {

enum class GroupMarkAction : uint8_t { Mark, UnMark, Invert };

// F9: inverts the mark of message `number` of the current area; 0 or a number not in the list
// does nothing.
void ToggleMark(ReaderState& s, uint16_t number);

// Ctrl-F9: asks for the action ("Mark or UnMark messages?") and the first and last number, then
// applies it to every message of `area` (the current area) whose number lies in the range.
void GroupMark(AreaPos area);

// The range step of GroupMark without the questions: sets, clears or inverts the marks of the
// numbers first..last, then recounts `marked` of `area` from the flags of the whole list.
void applyGroupMark(AreaPos area, GroupMarkAction action, uint16_t first, uint16_t last);

// Ctrl-F7: the next marked message after `number`, wrapping once to the lowest; `number` itself
// when nothing else is marked or the area counts no marks.
uint16_t NextMarked(AreaPos area, uint16_t number);

// The marked flag of message `number` in the current list (false for 0 or an unknown number).
bool IsMarked(uint16_t number);

}  // namespace kavel
