// Message files: one *.MSG file per message in its area's directory, named by its number.
// Reading a message into a Message the caller owns, saving new messages under a free
// number, rewriting the current one, the 190-byte header patches (received bit, reply links),
// deleting files and the texts of file errors.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/area_pos.h"
#include "core/msgtext.h"
#include "msgbase/message_base.h"
#include "platform/platform.h"

namespace kavel {

struct AreaRecord;
struct MsgHeader;
struct StoredMsgHeader;
enum LogAction : uint8_t;

// Result of readMessage.
enum class ReadResult : uint8_t {
  ok = 0,           // read (also at once when the area holds no messages)
  cannotOpen = 1,   // the file cannot be opened
  shortHeader = 2,  // the file is shorter than 190 bytes
};

// Save error of an area whose highest number is 65 535 (or whose numbers above the highest are
// all taken): numbers never wrap to 0.
constexpr int kAreaFullError = kDosAreaFull;

// The area's directory + the number in decimal + the extension in the case the area's files use
// (".msg" unless the area's names are upper case). A file found under another spelling of the
// same number (42.Msg, 042.msg) by the last scan of the area is given by its real name.
std::string messageFileName(AreaPos area, uint16_t number);

// Reads only the 190-byte stored header of message `number` of `area` (no status box, the
// fewest system calls: the next-to-sysop walk reads thousands); false when the file does not
// open or is shorter than a header.
bool readMessageHeader(AreaPos area, uint16_t number, StoredMsgHeader& out);
// The same as the header in memory (loadHeader), and as its numeric fields.
bool readMessageHeader(AreaPos area, uint16_t number, MsgHeader& out);
bool readHeaderWords(AreaPos area, uint16_t number, HeaderWords& out);
// Replaces the numeric fields of message `number`'s stored header, the rest of it as the file
// holds it now, in one write of its 190 bytes (writeMessageHeader). Gives 0, the DOS code of a
// file that cannot be opened (kDosAccessDenied for a link of another user), kDosDiskReadError
// for one shorter than a header, or the code of the write.
int patchHeaderWords(AreaPos area, uint16_t number, const HeaderWords& words);
// 0 when message `number` has a file with a whole stored header, else the DOS code that says
// why not (a file shorter than a header reads as a read error).
int messageReadProblem(AreaPos area, uint16_t number);
// A file of message `number` is in the area's directory (under any spelling the scan knows).
bool messageExists(AreaPos area, uint16_t number);

// Reads a body from the file's current offset in 1024-byte blocks into m's text (cleared
// first), applying kludge lines to m. A body that fits in 300 lines is read whole, a longer one is held
// as its first 297 lines whatever the file size (BodyParser); `stop`, when
// given, tells where. Gives 0, or the DOS code of a read error (what was read before it stays).
int loadBody(int fd, Message& m, BodyReadStop* stop = nullptr);

// The bytes of the message file from stop.restOffset to its end (at most kBodyRestMax): the
// text the message could not hold. Gives 0, the DOS code of the failed open or read, or
// kDosDiskReadError when the file changed size since it was read or the rest is too large
// (never a part of it).
constexpr size_t kBodyRestMax = 16u << 20;
int readMessageRest(const BodyReadStop& stop, std::string& rest);

// The lines of the body that the message could not hold (from stop.restOffset to the end of the
// file), wrapped as the reader wraps them, each handed to `each`: the file is read in blocks,
// never held whole, and no kludge line is applied. Nothing when the body was not cut. Gives 0,
// the DOS code of a failed open or read, or kDosDiskReadError when the file's size changed
// since it was read (then no line is handed over, or the lines up to the change).
int readRestLines(const BodyReadStop& stop, const BodyLineFn& each);

// Why message `number` of `area` cannot be opened for reading: 0 when it can, else the DOS
// code (kDosAccessDenied for a link another user put there, see openTrustedFile).
int messageOpenError(AreaPos area, uint16_t number);

// Reads message `number` of `area` into `out` (header, text, MSGID, REPLY, the charset it names
// or the area's, where a long body was cut), with the received check, the netmail zone
// completion and the echomail origin rule. Results 1 and 2 leave `out` as it was. Asks
// nothing: a caller that shows the text puts out.charset in force (or asks) itself.
ReadResult readMessage(AreaPos area, uint16_t number, Message& out);

// What every format does after reading a message: the netmail zone completion and the
// echomail origin rule applied to out.header; true when the message should get its received
// bit in the base (to the sysop, private, not received yet).
bool completeReadMessage(const AreaRecord& a, Message& out);

// The body bytes of a new message as saveNewMessage stores them (kludge lines, notes, text,
// bodyTail, trailer, the closing NUL), after the header's route and in-transit bit are set.
std::string newMessageBody(MsgHeader& header, AreaKind kind, MsgLines& text,
                           std::span<const std::string> notes, std::string_view replyToId,
                           std::string_view bodyTail, std::span<const std::string> trailer);
// After a new message `n` is in the base: the log entry, the message list or the counters
// (`recount`: the area is scanned afresh), the area written, *savedNumber.
void noteNewMessage(AreaPos area, uint16_t n, const MsgHeader& logged, LogAction action,
                    bool isCurrent, bool recount, uint16_t* savedNumber, AreaPos sourceArea);

// The number a new message of the area tries first (the composing flows show it in the header
// panel before the save): above the highest, and never 1 in netmail and echomail.
uint16_t firstNewNumber(const AreaRecord& a);

// Saves `header` with `text` (after its kludge lines and the `notes` lines, and followed
// by `bodyTail` and the `trailer` lines, each ended by CR LF: the echomail trailer the caller
// made for an echo area) as a new message of `area`. `action` is the LogAction of the log
// entry, `sourceArea` the area read, which the entry of a copy or forward names. `replyToId`: the MSGID of the message answered (a REPLY line
// names it), empty for none. `isCurrent`: the area is the one being read (its message list
// grows). `bodyTail`: body bytes (lines ended by CR LF) that follow the text, the rest of a
// message too long for 300 lines.
// The file is complete before it appears under its number; a number taken meanwhile by another
// program is skipped. Netmail and echomail areas never get number 1 (tossers keep their
// high-water mark in 1.msg and never export it), and a new file is always named "<n>.msg" in
// lower case, whatever the area's other files use: Linux tossers export nothing else.
// Gives 0 or the DOS error code (kAreaFullError when no number is left); the number saved goes
// to *savedNumber on success.
int saveNewMessage(const MsgHeader& header, MsgLines& text, std::span<const std::string> notes,
                   AreaPos area, LogAction action,
                   std::string_view replyToId, bool isCurrent, uint16_t* savedNumber = nullptr,
                   std::string_view bodyTail = {}, std::span<const std::string> trailer = {},
                   AreaPos sourceArea = {});

// Saves a message whose body bytes are made already: storeHeader(header) as it is, then body
// as given (no kludge or note lines, no routing, no trailer; the caller ends the body with its NUL).
// The number is claimed, the log entry written and the counters updated as by saveNewMessage;
// statusText is the status box's text before the number. Gives 0 or the DOS error code.
int saveNewMessageBytes(const MsgHeader& header, std::string_view body, AreaPos area,
                        LogAction action, bool isCurrent, std::string_view statusText,
                        uint16_t* savedNumber = nullptr, AreaPos sourceArea = {});

// The bytes of message `number` of `area` as the file holds them, header included, handed to
// each in blocks of up to size bytes (the caller's buffer, so a walk over many files allocates
// nothing) until each gives false or the file ends. No status box. Gives 0, or the DOS code
// when the file cannot be opened or read.
int readMessageBlocks(AreaPos area, uint16_t number, char* buffer, size_t size,
                      const std::function<bool(std::string_view)>& each);

// Every byte of message `number` after its 190-byte header, as the file holds it: the whole
// body however long, with its NULs, soft breaks and closing NUL. Gives 0, the DOS code when the
// file cannot be read, or kDosDiskReadError when it is shorter than a header.
int readMessageBody(AreaPos area, uint16_t number, std::string& body);

// Replaces the file of message `number` of `area` with `header` and `text` (no kludge lines made:
// kludge lines are among the text lines). The old file stays intact when the
// new one cannot be written completely. Gives 0 or the DOS error code.
int saveCurrentMessage(AreaPos area, uint16_t number, const MsgHeader& header, MsgLines& text);

// Flips the received bit of the stored header of message `number` in place (one write).
// A file that cannot be opened is left alone.
void markReceived(uint16_t number, AreaPos area);

// Stores newReply as nextReply at the end of the reply chain that starts at message `number`;
// `number` comes back as the message that now points to the reply (0 when none does). A link
// to a message that is gone, shorter than a header or already walked (a loop) ends the chain
// there, and the new reply takes its place; one that may not be read (a link of another user)
// ends the walk with kDosAccessDenied, nothing written. When message `number` is gone, the new reply's
// replyTo, which names it, is cleared (a later message may take that number). Gives 0 or the
// DOS code of the failed read or write.
int linkReply(AreaPos area, uint16_t& number, uint16_t newReply);

// One reply link word of a stored header: changed to `to` only while it still holds `from`
// (`from` == `to` leaves it alone).
struct LinkChange {
  uint16_t from = 0, to = 0;
};
// Rewrites the replyTo and nextReply words of message `number` as given, in one write of its
// 190 header bytes (nothing is written when neither changes; a file shorter than a header is
// left alone). Gives 0 or the DOS code.
int patchLinkWords(AreaPos area, uint16_t number, LinkChange replyTo, LinkChange nextReply);

}  // namespace kavel
