#include "compose/carbon_copy_lookup.h"

#include <string>

#include "address/user_list.h"
#include "compose/header_entry.h"
#include "core/config.h"
#include "platform/text.h"
#include "ui/dialog_box.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

constexpr std::string_view kSearching = "Searching for carbon copy name";
constexpr std::string_view kNoUserList = "The Fidouser List file isn't used.";
constexpr std::string_view kCantExpand = "Can't expand ";
constexpr std::string_view kNoExpandEnd = "to a name and nodenumber.";
constexpr std::string_view kNotFound = "Can't find a nodenumber for";
constexpr std::string_view kSkipButton = "   Skip   ";
constexpr std::string_view kReEnterButton = " Re-Enter ";

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// The name and address typed for an entry the search could not resolve.
bool typeCarbonCopy(std::string_view name, CarbonCopy& out) {
  CarbonCopy typed;
  typed.name = cutTo(name, kNameMax);
  if (!EnterCarbonCopyAddress(typed.name, typed.address)) return false;
  out = typed;
  return true;
}

bool lookUp(std::string_view name, CarbonCopy& out) {
  if (config.userListPath.empty()) {
    const uint8_t answer = AskDialog({kNoUserList, std::string(kCantExpand) + quoted(name),
                                      kNoExpandEnd},
                                     {kSkipButton, kReEnterButton});
    return answer == 2 && typeCarbonCopy(name, out);
  }
  std::string found = std::string(name);
  NetAddress address;
  if (SearchUserByName(found, address)) {
    out = CarbonCopy{cutTo(found, kNameMax), address};
    return true;
  }
  const uint8_t answer =
      AskDialog({kNotFound, quoted(name) + " !"}, {kReEnterButton, kSkipButton});
  return answer == 1 && typeCarbonCopy(name, out);
}

}  // namespace

bool LookUpCarbonCopyName(std::string_view name, CarbonCopy& out) {
  StatusBox(kSearching);
  const bool use = lookUp(name, out);
  CloseStatusBox();
  return use;
}

}  // namespace kavel
