// "CP:" lines: further echo areas an echomail message is posted into. They are taken out of
// the text after the editor, before the first save.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

}  // namespace kavel
