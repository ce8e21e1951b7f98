#include "compose/carbon_copy.h"

#include "compose/list_lines.h"
#include "compose/routing.h"
#include "compose/text_set.h"
#include "core/area_table.h"
#include "core/config.h"
#include "core/msgtext.h"
#include "platform/text.h"

namespace kavel {

bool ResolveCarbonCopy(std::string_view entry, AreaKind kind, CarbonCopyLookupFn lookup,
                       CarbonCopy& out) {
  const size_t words = wordCount(entry);
  if (words == 0) return false;
  std::string_view last = wordAt(entry, words);
  CarbonCopy cc;
  if (last.find('/') != std::string_view::npos) {
    cc.address = parseAddress(last, true);
    cc.name = words == 1 ? std::string(kCarbonCopyAddressee)
                         : trimBlanks(entry.substr(0, wordPosition(entry, words) - 1));
  } else {
    cc.name = trimBlanks(entry);
    if (kind == kAreaLocal) {
      cc.address = config.mainAddress;
    } else if (lookup == nullptr || !lookup(cc.name, cc)) {
      return false;
    }
  }
  if (!usableDestination(cc.address)) return false;
  cc.name = cutSavedName(cc.name);
  out = cc;
  return true;
}

CarbonCopyResult ProcessCarbonCopyLines(AreaPos writtenIn, Message& draft,
                                        CarbonCopyLookupFn lookup) {
  const MsgLines& t = draft.text;
  CarbonCopyResult result;
  CarbonCopyList& list = composeState.carbonCopies;
  list = CarbonCopyList{};
  const AreaRecord* area = areaAt(writtenIn);
  if (area == nullptr) return result;
  const int last = lastLine(t);
  for (int i = 1; i <= last;) {
    if (!isListLine(t.lines[i], kCarbonCopyKey)) {
      ++i;
      continue;
    }
    if (area->kind == kAreaEcho) {
      result.refused = true;
      return result;
    }
    int span = 1;
    std::string text = listLineText(t, i, kCarbonCopyKey, &span);
    i += span;
    for (const std::string& entry : listEntries(text)) {
      // A full list takes no more: no lookup, no question, for an entry that cannot be sent.
      if (list.entries.size() >= kCarbonCopyMax) {
        ++result.beyondList;
        continue;
      }
      CarbonCopy cc;
      if (!ResolveCarbonCopy(entry, area->kind, lookup, cc)) {
        result.skipped.push_back(entry);
        continue;
      }
      const bool first = list.entries.empty();
      if (!addCarbonCopy(list, cc)) {
        ++result.beyondList;
        continue;
      }
      if (first) addNoteLine(draft, std::string(kCarbonCopyNote) + draft.header.toName);
    }
  }
  return result;
}

}  // namespace kavel
