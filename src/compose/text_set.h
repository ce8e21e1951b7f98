// The character set a composed message is written in; its text decoded into UTF-8 for the
// editor and encoded into that set for the save, never losing a character without the user's
// word; and the control lines that name the set in the message written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/area_pos.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "reader/reader_screen.h"
#include "translate/charsets.h"

namespace kavel {

// What a message is written in. `bytes`: the translation in force is one of the user's own
// whose name is no set KAVEL knows; its bytes are read through its showing table as the
// screen's code page and written back through its typing table, as that translation always
// worked, and no CHRS line names them. Otherwise the text is in `set`.
struct TextSet {
  bool bytes = false;
  Charset set;
  bool operator==(const TextSet&) const = default;
};

// The set of a message read (a reply goes in it, Change Message keeps it): the decoding the
// reader shows it with (messageDecoding).
TextSet messageSet(const MsgLines& text);
// The set a new message in the current area is written in: the translation in force (the
// area's CHARSET file, TRANSLATE, or the one chosen), when its name is a set; UTF-8 in an area
// whose CHARSET file names UTF-8; with no translation loaded, the screen's code page.
TextSet composeSet();

// Bytes of a set as UTF-8, and UTF-8 as bytes of a set (each character it cannot hold as "?");
// for `bytes` through the translation's tables and the screen's code page.
std::string toUtf8(std::string_view text, const TextSet& ts);
std::string fromUtf8(std::string_view utf8, const TextSet& ts);
// UTF-8 encoded into a set and cut to a header field of maxBytes in whole characters.
std::string encodeField(std::string_view utf8, const TextSet& ts, size_t maxBytes);

// Before the editor: every line of the text, and the names and subject of the header, from
// the set into UTF-8.
void decodeText(MsgLines& text, const TextSet& ts);
void decodeHeader(MsgHeader& h, const TextSet& ts);

// How a text and header are shown while composing: UTF-8, whatever the set (the editor and
// the header window hold UTF-8 for every set, the byte path included).
TextDecoding editorDecoding(const TextSet& ts = TextSet{});
// A name from KAVEL.CFG (the sysop's) in UTF-8: as it is when it is UTF-8, else read in the
// screen's code page. Cut to kNameMax characters.
std::string configTextUtf8(std::string_view text);

// A name or subject as LineInput edits it (UTF-8), and what it gives back as the field: as
// they are while the fields are UTF-8 (headerFieldsUtf8); else the field holds bytes of the
// translation in force, shown through its showing table in the screen's code page and typed
// back through its typing table (the ...BytePath pair, for every caller of such bytes).
std::string fieldForInput(std::string_view field);
std::string fieldFromInput(std::string_view typed);
std::string bytePathForInput(std::string_view field);
std::string bytePathFromInput(std::string_view typed);

// The first character of a UTF-8 text (or of the names and subject) that a set cannot hold.
struct Unencodable {
  bool found = false;
  int line = 0;       // line of the text, 1..300; 0: in the header
  size_t column = 0;  // screen column in its line, from 1 (a wide character takes two)
  char32_t ch = 0;
};
// Nothing found for UTF-8. On the byte path, a character the screen's code page lacks or the
// typing table cannot type. Cheap: the save runs it every time.
Unencodable findUnencodable(const MsgLines& text, const TextSet& ts);
// The same for a UTF-8 text of any length whose lines each end with CR (an LF beside it is
// ignored): the notes of a message, the rest of a long body.
Unencodable findUnencodable(std::string_view lines, const TextSet& ts);
Unencodable findUnencodable(const MsgHeader& h, const MsgLines& text, const TextSet& ts);

// One character written as its nearest characters.
struct TextChange {
  int line = 0;  // 0: in the header
  char32_t from = 0;
  std::string to;  // bytes of the set ("?" when there is nothing near)
};
// After the editor: the UTF-8 lines encoded into the set in place, each character it cannot
// hold as its nearest characters (encodeNearest); the changes made, in text order.
std::vector<TextChange> encodeText(MsgLines& text, const TextSet& ts);
// The names and subject, encoded and cut to their fields in whole characters.
std::vector<TextChange> encodeHeader(MsgHeader& h, const TextSet& ts);

// What to do with a text holding characters its set cannot hold.
enum class SetChoice : uint8_t {
  kAsk = 0,   // ask the user (the configured default)
  kUtf8,      // write this message in UTF-8
  kReplace,   // replace them with the nearest characters, and say what changed
  kEdit,      // go back to the editor, the cursor on the first one
};
// The choice configured for an area (UNENCODABLE in KAVEL.CFG), kAsk when none is.
SetChoice configuredSetChoice(AreaPos area);
// The question naming the first character the set cannot hold and its line; its three
// answers (Escape is kEdit).
SetChoice askSetChoice(const Unencodable& first, const TextSet& ts);
// The box that lists what the replacement changed (the first few, and how many more).
void showTextChanges(const std::vector<TextChange>& changes);

// The lines (and names and subject) of a stored text that its set does not give back once
// decoded: a byte the set leaves undefined, bad UTF-8. Each by its decoded form, with its
// bytes, so that one left as it was is written back byte for byte. Taken before decoding.
using KeptLines = std::unordered_map<std::string, std::string>;
KeptLines lossyLines(const Message& stored, const TextSet& ts);

// After the editor and before anything is stored: the draft (UTF-8 text, names and subject)
// checked against ts; when it holds a character ts cannot hold, the configured choice or the
// question decides (ts becomes UTF-8, or the nearest characters replace). Gives false for
// "back to the editor", with `at` naming the character. Otherwise the draft is encoded in ts.
// A line or field found in `kept` is neither checked nor encoded while ts stays: it gets its
// stored bytes back.
bool encodeDraft(Message& draft, TextSet& ts, AreaPos area, Unencodable* at = nullptr,
                 const KeptLines* kept = nullptr);

// The control lines naming the set of a text written: "\x01CHRS: NAME 2" (a single-byte
// set) or "\x01CHRS: UTF-8 4" when the text holds a byte above 0x7F; then the CHARSET line
// SETCHARSET asks for (the translation's name, or the set's when the text is in another).
// `bytes` gives only the CHARSET line, as always.
std::string chrsLine(Charset cs);
std::vector<std::string> charsetLines(const TextSet& ts, bool asciiOnly, AreaKind kind);

// The set the saves being made name in their control lines (kludgeLinesForSave asks for it);
// set for the time of one composed message's saves.
class WritingSet {
 public:
  WritingSet(const TextSet& ts, bool asciiOnly);
  ~WritingSet();
  WritingSet(const WritingSet&) = delete;
  WritingSet& operator=(const WritingSet&) = delete;

 private:
  SavedTextSet previous_;
};

// A name of the message being saved (a carbon copy's, from its CC: line) cut to its field:
// in whole characters while the saves write UTF-8 (savedTextSet), else by bytes.
std::string cutSavedName(std::string_view name);

// Whether a text holds ASCII alone.
bool isAsciiText(std::string_view s);
// Whether the names, subject, notes and text of a message hold ASCII alone (no set to name).
bool isAsciiOnly(const Message& m);

}  // namespace kavel
