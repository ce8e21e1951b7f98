// Importing a text file into the message in front of the cursor's line (F2, ^KR).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/msgtext.h"
#include "editor/editor_state.h"

namespace kavel {

// Fills lines from a file's bytes, fed in pieces, in front of line `at`; the text that was
// there follows the imported lines. CR LF, a lone CR and a lone LF each end a line; 0x8D
// followed by LF or 0x8A ends one softly (a soft line break of a message) where a message body
// takes it so (softBreakAfter: always in a file with CR line ends, after a blank in one whose
// lines end in LF alone); any other 0x8D or 0x8A is a character (CP866 and UTF-8 text need
// them). NUL is dropped, Tab fills with blanks up to the next tab stop. A line longer than 77 is
// broken after its last blank, which stays at the end of the line as a soft break needs it.
// Reading stops when the text would need line 301, so no line already in the text is lost;
// the lines of the file that did not fit are counted.
struct TextImporter {
  TextImporter(MsgLines& t, EditorState& s, int at, bool translate);
  // False once the text is full; the bytes are still counted then (linesLeftOut), so a caller
  // that wants the count feeds the rest of the file too.
  bool feed(std::string_view bytes);
  void finish();
  int linesImported() const;
  // The lines of the file that are not in the text, whole or in part.
  int linesLeftOut() const;

  MsgLines& text;
  EditorState& state;
  bool translate;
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
  void append(uint8_t c);
  void take(uint8_t c);
  void character(uint8_t c);
};

// The whole command: the mask asked, the file found or picked, read (with the translation
// question when a translation is in use) and imported at the cursor's line.
Redraw importFile(MsgLines& t, EditorState& s);

}  // namespace kavel
