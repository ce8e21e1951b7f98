// The message-base operations of the formats beside *.MSG: JAM bases (read, write, last-read,
// kill and delete through msgbase/jam) and Squish bases (listed, never opened).
//
//   JAM(mbp) - Copyright 1993 Joaquim Homrighausen, Andrew Milner,
//                             Mats Birch, Mats Wallin.
//                             ALL RIGHTS RESERVED.
//
// A JAM message appears to the reader as a *.MSG message would: its header fields from the
// subfields and the fixed header (names, subject, OADDRESS and DADDRESS with zone and point,
// Unix dates as DOS stamps and date texts, the attribute bits with a *.MSG twin), its body as a
// *.MSG body holds it (kludge lines, text, SEEN-BY and PATH lines). ReplyTo is the header's
// replyTo and Reply1st its nextReply. Numbers above 65 535 are not shown.
#pragma once

#include "msgbase/message_base.h"

namespace kavel {

const MessageBase& jamMessageBase();
const MessageBase& squishMessageBase();

}  // namespace kavel
