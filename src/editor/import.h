// Importing a text file into the message in front of the cursor's line (F2, ^KR).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/msgtext.h"
#include "editor/editor_state.h"
#include "reader/reader_screen.h"
#include "translate/utf8.h"

namespace kavel {

// How a file's bytes become characters: UTF-8 as it is, or each byte through a table of a
// single-byte set (bytes below 128 are themselves).
struct FileSet {
  bool utf8 = true;
  std::array<char32_t, 256> bytes{};
};
// A single-byte set's table for FileSet (the table's control bytes and ASCII as themselves).
FileSet byteFileSet(const std::array<char32_t, 256>& table);
// What a byte of a text in no known set shows on the screen: ASCII and control bytes as
// themselves, the others through the showing table as the screen's characters.
char32_t shownCharOf(uint8_t b);
// Text as UTF-8: as it is when it is UTF-8 already (the editor's lines), else decoded in the
// decoding given (a header field, a text given back in its message's set), or shown.
std::string asUtf8(std::string_view bytes, const TextDecoding& d);

// What the first bytes of a file say about its set: a UTF-16 byte order mark, UTF-8's own
// mark, or none.
enum class FileMark : uint8_t { kNone, kUtf8, kUtf16Le, kUtf16Be };
FileMark fileMarkOf(std::string_view start);

// UTF-16 fed in pieces, given back as UTF-8 (a pair of surrogates may be split between
// pieces; a lone surrogate gives U+FFFD).
class Utf16ToUtf8 {
 public:
  explicit Utf16ToUtf8(bool bigEndian) : bigEndian_(bigEndian) {}
  std::string feed(std::string_view bytes);
  std::string finish();

 private:
  bool bigEndian_;
  std::string carry_;      // an odd byte left from the last piece
  char16_t high_ = 0;      // a high surrogate waiting for its low one
};

// Whether bytes fed in pieces are well-formed UTF-8 throughout (a sequence may be split
// between pieces).
class Utf8Check {
 public:
  void feed(std::string_view bytes);
  // Well-formed, and no sequence is left unfinished.
  bool valid() const;
  // Well-formed as far as it went (an unfinished sequence at the end allowed).
  bool validSoFar() const { return !bad_; }

 private:
  std::string carry_;  // the start of a sequence the last piece ended in
  bool bad_ = false;
};

// Fills lines from a file's bytes, fed in pieces, in front of line `at`; the text that was
// there follows the imported lines. The lines get UTF-8: the file's characters as its set
// gives them. CR LF, a lone CR and a lone LF each end a line; 0x8D
// followed by LF or 0x8A ends one softly in a file of a single-byte set (a soft line break of a
// message) where a message body takes it so (softBreakAfter: always in a file with CR line
// ends, after a blank in one whose lines end in LF alone); any other 0x8D or 0x8A is a
// character (CP866 needs them), and in UTF-8 both are only parts of characters. NUL is
// dropped, Tab fills with blanks up to the next tab stop. A line longer than 77 columns is
// broken after its last blank, which stays at the end of the line as a soft break needs it.
// A character takes at most kMarksPerCharMax combining marks; more are left out and counted.
// Reading stops when the text would need line 301, so no line already in the text is lost;
// the lines of the file that did not fit are counted.
struct TextImporter {
  TextImporter(MsgLines& t, EditorState& s, int at, FileSet set);
  // False once the text is full; the bytes are still counted then (linesLeftOut), so a caller
  // that wants the count feeds the rest of the file too.
  bool feed(std::string_view bytes);
  void finish();
  int linesImported() const;
  // The lines of the file that are not in the text, whole or in part.
  int linesLeftOut() const;

  MsgLines& text;
  EditorState& state;
  FileSet set;
  size_t marksLeftOut = 0;
  bool lfEndsLines = false;  // the file holds no CR: its lines end in LF alone
  int first;           // the first imported line
  int current;         // the line being filled
  int tailEnd;         // the last non-empty line of the text after the import point, 0 = none
  bool full = false;
  bool afterCr = false;      // a CR was last: an LF now belongs to it
  bool pendingSoftCr = false;  // 0x8D was last: what follows decides what it is
  uint8_t before = 0;        // the byte taken last

 private:
  // The file's lines as counted for the notice: ended ones, and whether one is begun.
  int linesEnded = 0;
  bool lineBegun = false;
  bool countAfterCr = false;
  int endedWhenFull = 0;
  bool fullNoted = false;
  void count(uint8_t c);
  bool room() const;
  bool newLine(uint8_t endFlag);
  void breakLongLine();
  void append(char32_t c);
  void take(uint8_t c);
  void character(char32_t c);
  Utf8Decoder decoder_;
  std::u32string decoded_;
};

// The whole command: the mask asked, the file found or picked, read and imported at the
// cursor's line. A file with a UTF-16 mark is converted, a UTF-8 one (by its mark, or being
// well-formed UTF-8) taken as it is; any other is in the message's set, or with a translation
// in use in the screen's set when the user says it needs translating.
Redraw importFile(MsgLines& t, EditorState& s);

}  // namespace kavel
