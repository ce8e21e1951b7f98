// The text property shared by the fixed-seed test and the fuzz target: a text of hard lines
// that reaches the buffer by an import (CR, LF or CR LF line ends) or by typing, is saved and
// read back twice, and must keep the same words in the same order and the same hard line
// ends. The lines hold words, over-long words and URLs, CP866 bytes and 0x8D; a chooser (a
// random generator or the fuzzer's bytes) decides which. The text is CP866: the editor gets
// its characters (typed, or imported as a CP866 file) and the save encodes them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/header.h"
#include "core/msgtext.h"
#include "editor/editing.h"
#include "editor/editor_state.h"
#include "editor/import.h"
#include "editor/line_ops.h"
#include "translate/charsets.h"
#include "translate/utf8.h"

namespace kavel::testing {

enum class LineEnds : uint8_t { kCr, kCrLf, kLf, kMixed };
enum class TextPath : uint8_t { kImport, kTyping };

struct TextCase {
  std::vector<std::string> lines;  // hard lines: no CR, LF or NUL in them
  LineEnds ends = LineEnds::kCrLf;
  TextPath path = TextPath::kImport;
};

// A text drawn by `below(n)`, which gives a number in 0..n-1 (anything past the end of a
// fuzzer's input may give 0). At most 40 lines of at most about 250 bytes: the text stays far
// from line 300.
template <class Below>
TextCase randomTextCase(Below&& below) {
  TextCase c;
  c.ends = static_cast<LineEnds>(below(4));
  c.path = below(2) == 0 ? TextPath::kImport : TextPath::kTyping;
  const uint32_t count = below(41);
  for (uint32_t i = 0; i < count; ++i) {
    std::string line;
    const uint32_t pieces = below(6) == 0 ? 0 : 1 + below(30);  // some lines stay empty
    for (uint32_t p = 0; p < pieces && line.size() < 250; ++p) {
      if (!line.empty()) line.append(1 + (below(5) == 0 ? below(3) : 0), ' ');
      switch (below(8)) {
        case 0: line += "https://example.org/" + std::string(40 + below(120), 'a'); break;  // a URL
        case 1: line += std::string(79 + below(120), 'w'); break;                 // over-long
        case 2: line += "\x8E\x8D"; break;                                          // CP866 "ON"
        case 3: line += "Toky\xC5\x8D"; break;                                      // UTF-8
        case 4:
          for (uint32_t k = 1 + below(8); k > 0; --k) line += static_cast<char>(0x80 + below(128));
          break;
        default:
          for (uint32_t k = 1 + below(9); k > 0; --k) line += static_cast<char>('a' + below(26));
      }
    }
    if (!line.empty() && below(8) == 0) line += ' ';  // a blank at the end now and then
    c.lines.push_back(line);
  }
  return c;
}

inline std::vector<std::string> wordsOf(const std::string& s) {
  std::vector<std::string> words;
  std::string w;
  for (char ch : s) {
    if (ch == ' ') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += ch;
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

// The words of each hard line of a text; empty lines at the end are no part of it.
inline std::vector<std::vector<std::string>> wordsPerHardLine(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> out;
  for (const std::string& l : lines) out.push_back(wordsOf(l));
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

inline std::vector<std::vector<std::string>> wordsPerHardLine(const MsgLines& t) {
  std::vector<std::string> hard;
  std::string current;
  const int last = lastLineOf(t);
  for (int k = 1; k <= last; ++k) {
    current += t.lines[static_cast<size_t>(k)];
    if (t.lineFlags[static_cast<size_t>(k)] == kHardBreak || k == last) {
      hard.push_back(current);
      current.clear();
    }
  }
  return wordsPerHardLine(hard);
}

// The file an import reads: each line with its end. Where a message body would take the end
// for a soft break (0x8D before an LF in a file with CR line ends, or blank 0x8D before an LF
// in one without), the case is not the text it looks like: such ends are written CR LF, or
// the line gets a letter at its end in a file of LF alone. 0x8D 0x8A is kept apart the same way.
inline std::string importedFile(TextCase& c) {
  auto lfFor = [&](size_t i) {
    switch (c.ends) {
      case LineEnds::kCr: return false;
      case LineEnds::kCrLf: return false;
      case LineEnds::kLf: return true;
      case LineEnds::kMixed: return i % 3 == 2;
    }
    return false;
  };
  std::string file;
  for (size_t i = 0; i < c.lines.size(); ++i) {
    std::string& l = c.lines[i];
    for (size_t k = 0; k + 1 < l.size(); ++k)
      if (l[k] == '\x8D' && l[k + 1] == '\x8A') l.insert(k + 1, 1, 'x');
    bool lf = lfFor(i);
    if (lf && !l.empty() && l.back() == '\x8D') {
      if (c.ends != LineEnds::kLf) lf = false;
      else if (l.size() >= 2 && l[l.size() - 2] == ' ') l += 'x';
    }
    file += l;
    if (lf) file += '\n';
    else if (c.ends == LineEnds::kCr || (c.ends == LineEnds::kMixed && i % 3 == 0)) file += '\r';
    else file += "\r\n";
  }
  return file;
}

inline Charset textCaseSet() { return *charsetByName("CP866"); }

// The editor's UTF-8 lines encoded into the case's set, as the save path does; false when a
// character has no byte there.
inline bool encodeLines(MsgLines& t) {
  for (std::string& l : t.lines) {
    Encoded e = encodeText(decodeUtf8(l), textCaseSet());
    if (!e.ok()) return false;
    l = std::move(e.bytes);
  }
  return true;
}

// Empty when the property holds, else what broke.
inline std::string textRoundTripFault(TextCase c) {
  Message m;  // the text typed or imported, saved and read back
  MsgLines& t = m.text;
  EditorState s;
  s.rows = 18;
  if (c.path == TextPath::kImport) {
    const std::string file = importedFile(c);
    TextImporter importer(t, s, 1, byteFileSet(byteTable(textCaseSet())));
    importer.lfEndsLines = file.find('\r') == std::string::npos;
    importer.feed(file);
    importer.finish();
    if (importer.full) return "the import filled the text";
  } else {
    for (size_t i = 0; i < c.lines.size(); ++i) {
      for (char32_t ch : decodeText(c.lines[i], textCaseSet())) {
        typeCharacter(t, s, ch);
        settleWindow(s, t);
      }
      if (i + 1 < c.lines.size()) splitLine(t, s);
      settleWindow(s, t);
    }
    if (!s.refusal.empty()) return "typing was refused";
  }
  const auto want = wordsPerHardLine(c.lines);
  if (!encodeLines(t)) return "a character of the text has no byte in its set";
  if (wordsPerHardLine(t) != want) return "the buffer lost or moved words before the save";
  for (int round = 1; round <= 2; ++round) {
    std::string body;
    writeBody(t, body, true);
    m.header = MsgHeader{};
    loadBodyFromBytes(body, m);
    if (wordsPerHardLine(t) != want)
      return round == 1 ? "saved and read back, the words or hard line ends differ"
                        : "saved a second time, the words or hard line ends differ";
  }
  return "";
}

}  // namespace kavel::testing
