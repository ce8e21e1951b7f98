// "CP:" lines: further echo areas an echomail message is posted into. They are taken out of
// the text after the editor, before the first save.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compose/save_series.h"
#include "core/area_pos.h"
#include "core/msgtext.h"

namespace kavel {

constexpr std::string_view kCrossPostRefused1 = "Can't Crosspost from";
constexpr std::string_view kCrossPostRefused2 = "a Matrix or Local area!";
constexpr std::string_view kCrossPostFromNote = "* A Crosspost from area ";
constexpr std::string_view kCrossPostInNote = "* Crosspost in area ";

struct CrossPostResult {
  bool refused = false;                  // "CP:" outside an echo area: the lines stay, no copy
  std::vector<std::string> unknownTags;  // named, but no area has the tag: no copy there
};

// Fills composeState.crossPosts and the draft's note lines from the "CP:" lines of its text,
// and removes those lines. `writtenIn` is the area the message is written in. A tag naming that
// area, or an area already listed, makes no further copy and no further note.
CrossPostResult ProcessCrossPostLines(AreaPos writtenIn, Message& draft);

// What saveCrossPost gives for a copy the user gave up at the question (no DOS error).
constexpr int kCrossPostGivenUp = -1;

// Saves a cross-post of `draft` (the message as written, in the set the saves name) into `area`
// through saveInSeries. Into an area whose CHARSET file names another set, the copy is made in
// that set: text, names, subject and notes encoded into it, with the question every save asks
// about a character the set cannot hold; its third answer gives this copy up (the message is
// saved already: there is no editor to go back to). Otherwise the copy is the message's bytes
// with its CHRS and CHARSET lines. Gives saveInSeries's code, or kCrossPostGivenUp.
int saveCrossPost(SaveSeries& series, Message& draft, AreaPos area, std::string_view replyToId,
                  AreaPos readArea);

}  // namespace kavel
