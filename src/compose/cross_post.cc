#include "compose/cross_post.h"

#include "compose/compose_state.h"
#include "compose/copy_set.h"
#include "compose/list_lines.h"
#include "compose/text_lines.h"
#include "compose/text_set.h"
#include "core/area_table.h"
#include "core/msgtext.h"
#include "msgbase/activity_log.h"

namespace kavel {

CrossPostResult ProcessCrossPostLines(AreaPos writtenIn, Message& draft) {
  MsgLines& t = draft.text;
  CrossPostResult result;
  CrossPostList& list = composeState.crossPosts;
  list.areas.clear();
  const AreaRecord* from = areaAt(writtenIn);
  if (from == nullptr) return result;
  bool noted = false;
  for (int i = 1; i <= lastLine(t);) {
    if (!isListLine(t.lines[i], kCrossPostKey)) {
      ++i;
      continue;
    }
    if (from->kind != kAreaEcho) {
      result.refused = true;
      return result;
    }
    int span = 1;
    std::string text = listLineText(t, i, kCrossPostKey, &span);
    for (int k = 0; k < span; ++k) bufferDeleteLine(t, i);
    for (const std::string& tag : listEntries(text)) {
      AreaPos area = findAreaByTag(tag);
      if (!area) {
        result.unknownTags.push_back(tag);
        continue;
      }
      if (area == writtenIn || crossPostHolds(list, area)) continue;
      if (!addCrossPost(list, area)) continue;
      if (!noted) addNoteLine(draft, std::string(kCrossPostFromNote) + from->echoTag);
      noted = true;
      addNoteLine(draft, std::string(kCrossPostInNote) + areaAt(area)->echoTag);
    }
  }
  return result;
}

int saveCrossPost(SaveSeries& series, Message& draft, AreaPos area, std::string_view replyToId,
                  AreaPos readArea) {
  // An ASCII text, or the bytes of a translation of the user's own, name no set: it goes as it is.
  const SavedTextSet written = savedTextSet;
  const TextSet from{false, written.set};
  TextSet to = targetSet(area, from);
  if (!written.active || !written.named || to == from)
    return saveInSeries(series, draft, area, kLogCrossPost, replyToId, readArea);
  Message copy = draft;
  decodeHeader(copy.header, from);
  for (std::string& n : copy.notes) n = toUtf8(n, from);
  std::string noRest;
  bool same = false;
  if (!encodeCopy(copy, noRest, 0, from, to, area, same)) return kCrossPostGivenUp;
  WritingSet naming(to, isAsciiOnly(copy));
  return saveInSeries(series, copy, area, kLogCrossPost, replyToId, readArea);
}

}  // namespace kavel
