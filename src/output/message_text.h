// The text of a message as export and print write it: a heading block with the header's
// fields (and, on request, the Extended Message Info), then the text lines, every line ended
// by CR LF; and the text of a block of lines for the editor's block export and print.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/area_pos.h"
#include "output/export_options.h"
#include "reader/reader_screen.h"

namespace kavel {

struct Message;
struct MsgLines;

// A text of a message (a line, a name, the subject) as the options write it, read with the
// message's decoding: its own bytes; with Translate the characters the reader shows, in the
// screen's code page (one the page lacks as a blank, as a showing table gives it); with UTF-8
// those characters in UTF-8. Without a decoding (a translation of the user's own) both go
// through the showing table first, as the reader does.
std::string outputText(std::string_view text, const ExportOptions& options,
                       const TextDecoding& decoding);
// The same appended to out.
void appendOutputText(std::string& out, std::string_view text, const ExportOptions& options,
                      const TextDecoding& decoding);

// Appends message `number` of `area` (m: its header, text, MSGID and REPLY values) in the
// export layout, as the options say. Names and subject are read with the decoding of the text,
// as the reader's header shows them.
void appendMessageText(std::string& out, const Message& m, uint16_t number, AreaPos area,
                       const ExportOptions& options);

// The decoding the options need for m: the message's (messageDecoding), or none when its bytes
// are written as they are.
TextDecoding outputDecoding(const Message& m, const ExportOptions& options);

// The same in three steps, for a text that comes in pieces (a message longer than 300 lines):
// the heading block, the text lines one by one, the end (the form feed); decoding is
// outputDecoding's.
void appendMessageHeading(std::string& out, const Message& m, uint16_t number, AreaPos area,
                          const ExportOptions& options, const TextDecoding& decoding);
class MessageLineWriter {
 public:
  MessageLineWriter(std::string& out, const ExportOptions& options, const TextDecoding& decoding)
      : out_(out), options_(options), decoding_(decoding) {}
  // One text line: a kludge line only with See Kludges (with ^A->@ as "@" and its characters
  // 2 to 78), every line as outputText makes it. Empty lines are held
  // until a line with text follows (a kludge line too, written or not): the empty lines at the
  // end of a text are not written.
  void add(std::string_view text);

 private:
  std::string& out_;
  const ExportOptions& options_;
  TextDecoding decoding_;
  size_t heldEmpty_ = 0;
};
void appendMessageEnd(std::string& out, const ExportOptions& options);

// Appends lines first..last of t (clamped to its 300 lines), the editor's UTF-8 lines as they
// are (cut to 80 columns in whole characters), each ended by CR LF.
void appendBlockText(std::string& out, const MsgLines& t, int first, int last);

}  // namespace kavel
