// The flows that turn a reader command into saved messages: a reply to the message on screen
// (in its area, privately by netmail, or in another area), and a new message (to anybody, or
// to the addressee of the message on screen). Each prepares the compose header, runs the
// header entry, prepares the text (quoted or empty), runs the editor, then saves the message
// with its cross-posts and carbon copies.
#pragma once

#include "reader/reader_state.h"

#include <cstdint>

#include "compose/compose_state.h"
#include "compose/save_series.h"
#include "core/area_pos.h"
#include "core/msgtext.h"
#include "core/header.h"

namespace kavel {

// What a flow wrote, for the command that ran it.
struct ComposeOutcome {
  bool saved = false;  // the message itself was saved (its copies are in series)
  Message draft;       // the message composed, as it stood when the flow ended (saved or not)
  MsgHeader header;    // the message's header as it stood when the flow ended, saved or not
  SaveSeries series;
};

// Reply (kComposeReply) or Cross-Reply (kComposeCrossReply) to message `number` of `area`,
// the message the reader shows (s.shown). True when the flow went past
// the quoting question (the screen must be redrawn and the message read again), false when it
// was given up before.
bool ReplyMessage(ReaderState& s, ComposeKind kind, AreaPos area, uint16_t number,
                  ComposeOutcome* outcome = nullptr);

// New Message (another false) or Another Message to the addressee of the message on screen
// (another true) in `area`. True when the flow went past the header entry.
bool NewMessage(ReaderState& s, AreaPos area, bool another, ComposeOutcome* outcome = nullptr);

}  // namespace kavel
