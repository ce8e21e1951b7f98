// The set a copy of a message is written in (forward, re-send, copy, cross-posts): the
// original's bytes and its own CHRS and CHARSET lines where the target is in the same set, the
// text encoded into the target's set otherwise, with the question every save asks.
#pragma once

#include <string>
#include <vector>

#include "compose/text_set.h"
#include "core/area_pos.h"
#include "core/msgtext.h"

namespace kavel {

// The lines of a text that name its set (CHRS, CHARSET), as it holds them.
std::vector<std::string> charsetLinesOf(const MsgLines& t);

// The original's charset lines, written by the saves made while one of these lives (instead of
// the ones made for the set in force).
class CarriedLines {
 public:
  explicit CarriedLines(std::vector<std::string> lines) { carriedCharsetLines = std::move(lines); }
  ~CarriedLines() { carriedCharsetLines.clear(); }
  CarriedLines(const CarriedLines&) = delete;
  CarriedLines& operator=(const CarriedLines&) = delete;
};

// The set a copy into `target` is written in: the one the area's CHARSET file names, else the
// original's. The bytes of a translation of the user's own go on as they are.
TextSet targetSet(AreaPos target, const TextSet& from);

// The names and subject of the original as stored and as decoded for the header entry.
struct OriginalFields {
  MsgHeader stored, shown;
};

// The copy written in `to` (names, subject and notes UTF-8 by now, the text the original's
// bytes in `from`). Its text and the rest of a long body (`tail`, lines from restLine on) stay
// the original's bytes when `to` is the original's set and names, subject and notes fit in it;
// otherwise they are decoded from `from` and everything is encoded into `to`, with the
// question every save asks about a character `to` cannot hold (`to` may become UTF-8). False
// when the user answers "edit" instead: nothing is to be saved. `same` tells whether the text
// stayed the original's bytes. With `original`, a name or subject left as it was decoded
// keeps its stored bytes when the text does.
bool encodeCopy(Message& copy, std::string& tail, int restLine, const TextSet& from, TextSet& to,
                AreaPos target, bool& same, const OriginalFields* original = nullptr);

}  // namespace kavel
