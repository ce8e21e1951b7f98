#include "compose/save_series.h"

#include <string_view>

#include "compose/text_set.h"
#include "compose/trailer.h"
#include "core/area_table.h"
#include "editor/recovery.h"
#include "msgbase/message_base.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui/buttons.h"
#include "ui/dialog_box.h"
#include "ui/dos_error.h"
#include "translate/utf8.h"

namespace kavel {

namespace {

constexpr std::string_view kDosErrorTitle = "DOS ERROR";
constexpr std::string_view kWrittenLabel = "Written: ";
constexpr std::string_view kNotWrittenLabel = "Not written: ";
constexpr std::string_view kContinued = "  ";
constexpr size_t kListLines = 2;
constexpr std::string_view kTextKeptIn = "The text is kept in";

// A box of up to six lines with the one button Ok.
void showOkBox(const std::vector<std::string>& lines) {
  for (size_t i = 1; i <= kDialogLines; ++i)
    setDialogText(static_cast<int>(i), i <= lines.size() ? lines[i - 1] : std::string());
  setDialogButton(1, kOkButton);
  setDialogButton(2, "");
  DialogBox();
}

std::string moreText(size_t n) { return "+" + numberToText(static_cast<int64_t>(n)) + " more"; }

// The first k items after the label, greedily in at most kListLines lines of a dialog, and
// "+N more" for the rest; false when they do not fit.
bool packFirst(std::string_view label, const std::vector<std::string>& items, size_t k,
               std::vector<std::string>& lines) {
  lines.assign(1, std::string(label));
  bool lineHasItem = false;
  for (size_t i = 0; i < k; ++i) {
    const std::string sep = lineHasItem ? ", " : "";
    if (lines.back().size() + sep.size() + items[i].size() <= kDialogTextMax) {
      lines.back() += sep + items[i];
    } else {
      if (lines.size() == kListLines) return false;
      lines.push_back(std::string(kContinued) +
                      cutTo(items[i], kDialogTextMax - kContinued.size()));
    }
    lineHasItem = true;
  }
  if (k == items.size()) return true;
  const std::string tail = (lineHasItem ? ", " : "") + moreText(items.size() - k);
  if (lines.back().size() + tail.size() > kDialogTextMax) return false;
  lines.back() += tail;
  return true;
}

// As many of the items as fit; the ones that do not are counted at the end ("+3 more"), so the
// user knows the list goes on.
std::vector<std::string> packList(std::string_view label, const std::vector<std::string>& items) {
  std::vector<std::string> lines;
  if (items.empty()) return lines;
  for (size_t k = items.size(); k > 0; --k)
    if (packFirst(label, items, k, lines)) return lines;
  packFirst(label, items, 0, lines);
  return lines;
}

}  // namespace

int saveInSeries(SaveSeries& series, Message& draft, AreaPos area, LogAction action,
                 std::string_view replyToId, AreaPos readArea) {
  uint16_t number = 0;
  std::vector<std::string> trailer = echoTrailer(area);
  // The origin line (its text from the area's ORIGIN file or the system name) goes in the set
  // the message is written in: as UTF-8 when it is, else read in the area's own set.
  if (savedTextSet.active && savedTextSet.named) {
    const TextSet from = composeSet();
    for (std::string& line : trailer) {
      if (isAsciiText(line)) continue;
      const std::string utf8 = isValidUtf8(line) || from.bytes ? line : toUtf8(line, from);
      line = encodeField(utf8, TextSet{false, savedTextSet.set}, utf8.size() * 3);
    }
  }
  const int rc = messageBase(area).saveNew(draft.header, draft.text, draft.notes, area, action,
                                           replyToId, area == readArea, &number, {}, trailer,
                                           readArea);
  if (rc != 0) {
    series.error = rc;
    return rc;
  }
  series.written.push_back(
      SavedMessage{area, number, action, draft.header.toName, draft.header.destAddr});
  return 0;
}

std::string areaLabel(AreaPos area) {
  const AreaRecord* a = areaAt(area);
  if (a == nullptr) return {};
  return a->echoTag.empty() ? a->name : a->echoTag;
}

std::string carbonCopyLabel(const std::string& name, const NetAddress& address) {
  return name + " " + formatAddress(address);
}

std::vector<std::string> seriesErrorLines(const SaveSeries& series) {
  std::vector<std::string> written;
  for (const SavedMessage& m : series.written) {
    const std::string where =
        m.action == kLogCarbonCopy ? m.toName : areaLabel(m.area);
    written.push_back(where + " #" + numberToText(m.number));
  }
  std::vector<std::string> lines = packList(kWrittenLabel, written);
  for (std::string& l : packList(kNotWrittenLabel, series.notWritten)) lines.push_back(l);
  return lines;
}

void showSeriesError(const SaveSeries& series) {
  if (series.error == 0) return;
  if (series.written.empty() && series.notWritten.size() <= 1) {
    showDosError(series.error);
    return;
  }
  // The box holds six lines: the title, the error and two lines for each list.
  std::vector<std::string> lines{std::string(kDosErrorTitle), fileErrorText(series.error)};
  for (std::string& l : seriesErrorLines(series)) lines.push_back(std::move(l));
  showOkBox(lines);
}

std::vector<std::string> pathDialogLines(std::string_view path) {
  std::vector<std::string> lines;
  while (path.size() > kDialogTextMax) {
    size_t cut = path.rfind('/', kDialogTextMax - 1);
    cut = cut == std::string_view::npos || cut == 0 ? kDialogTextMax : cut + 1;
    lines.emplace_back(path.substr(0, cut));
    path.remove_prefix(cut);
  }
  lines.emplace_back(path);
  // The end names the file: a path too long for the box loses its start.
  constexpr size_t kMost = kDialogLines - 1;
  if (lines.size() > kMost) lines.erase(lines.begin(), lines.end() - kMost);
  return lines;
}

void keepUnsavedText(const std::string& fallbackDir) {
  const std::string path = saveRecoveryText(fallbackDir);
  if (path.empty()) return;
  std::vector<std::string> lines{std::string(kTextKeptIn)};
  for (std::string& l : pathDialogLines(path)) lines.push_back(std::move(l));
  showOkBox(lines);
}

}  // namespace kavel
