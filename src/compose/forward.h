// Forward, re-send and copy: the message on screen saved once more, into an area the user
// picks, with note lines at its top that say where it came from. The editor is not opened.
#pragma once

#include "reader/reader_state.h"

#include <string_view>

#include "compose/compose_state.h"
#include "core/area_pos.h"

namespace kavel {

// The note lines, as the saved body begins with them.
constexpr std::string_view kForwardedByNote = "* Message is Forwarded by ";
constexpr std::string_view kReSentNote = "* Message is Re-Sent";
constexpr std::string_view kCopiedByNote = "* Message is Copied by ";
constexpr std::string_view kOriginallyFromNote = "* Originally from ";
constexpr std::string_view kOriginallyToNote = "* Originally to ";
constexpr std::string_view kFromAreaNote = "* Original message from area ";
constexpr std::string_view kCreatedAtNote = "* Message originally created at ";

// Forwards (kComposeForward), re-sends (kComposeReSend) or copies (kComposeCopy) the message on
// screen (s.currentMsg of `area`, the message s shows). True when the header entry was
// completed; false for another kind, an empty area, or an area choice or header entry given up. A body longer than the reader holds is saved
// whole; when its rest cannot be read nothing is saved. A failed save shows "DOS ERROR".
// *saved (when given) tells whether the whole message was saved: only then may the original
// of a copy be offered for killing. What the reader shows stays as it is. The copy is the
// original's bytes with its own CHRS and CHARSET lines, or, into an area whose CHARSET file
// names another set, encoded into that set (see copy_set.h).
bool ForwardMessage(ReaderState& s, AreaPos area, ComposeKind kind, bool* saved = nullptr);

}  // namespace kavel
