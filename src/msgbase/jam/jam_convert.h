// JAM messages beside *.MSG messages: attribute bits each way, Unix times as the DOS stamps and
// date texts of the *.MSG header, and the message text with its kludge, SEEN-BY and PATH lines
// as a *.MSG body holds it, built from a JAM header's subfields and split back into them.
//
//   JAM(mbp) - Copyright 1993 Joaquim Homrighausen, Andrew Milner,
//                             Mats Birch, Mats Wallin.
//                             ALL RIGHTS RESERVED.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/jam/jam_format.h"
#include "platform/platform.h"

namespace kavel::jam {

// ---- Attributes -----------------------------------------------------------------------------

// The *.MSG attribute word of a JAM attribute (bits without a *.MSG twin are dropped).
uint16_t msgAttributesFromJam(uint32_t jam);
// The JAM attribute for a *.MSG attribute word: the bits with a twin follow msg, every other
// bit of `keep` (the message's JAM attribute so far: Deleted, the message type, ...) stays.
uint32_t jamAttributesFromMsg(uint16_t msg, uint32_t keep = 0);

// ---- Dates ----------------------------------------------------------------------------------

// JAM times count seconds since 1970-01-01 00:00 of the writer's own clock (no time zone), the
// way the *.MSG dates are local times too.
LocalTime timeFromUnix(uint32_t seconds);
// Gives false (and leaves *seconds alone) for a time before 1970 or after 2106-02-07 06:28:15.
bool unixFromTime(const LocalTime& t, uint32_t* seconds);
// "DD Mon YY HH:MM:SS" with its two NULs, as the *.MSG header stores it; empty for 0.
std::string dateTextFromUnix(uint32_t seconds);
// The DOS packed stamp (date high word, time low word, two-second steps); 0 for 0 or for a time
// a stamp cannot hold (before 1980, after 2107).
uint32_t dosStampFromUnix(uint32_t seconds);
// Back from a DOS stamp; 0 for one that names no real day and time.
uint32_t unixFromDosStamp(uint32_t stamp);

// ---- Text -----------------------------------------------------------------------------------

// The whole text as a *.MSG body holds it, each line ended by CR: the kludge lines (MSGID,
// REPLY, PID, FLAGS, TZUTC and every other FTS kludge, in their stored order), the text
// (stored text is kept byte for byte; a last line without CR gets one), then the SEEN-BY lines
// and the PATH lines.
std::string bodyFromJam(const MessageHeader& h, std::string_view text);
// The same appended to out (a walk over many messages reuses one string).
void appendBodyFromJam(const MessageHeader& h, std::string_view text, std::string& out);

// The reverse, for a message about to be stored: kludge lines anywhere in body become
// subfields (INTL, FMPT and TOPT are dropped: their addresses belong in OADDRESS and
// DADDRESS), SEEN-BY and PATH lines become SEEN-BY and PATH subfields, and the other lines
// are the text. The subfields are appended to h.
std::string textToJam(std::string_view body, MessageHeader& h);

}  // namespace kavel::jam
