#include "output/string_search.h"

#include <chrono>
#include <string>

#include "core/area_table.h"
#include "msgbase/msg_list.h"
#include "msgbase/msgfile.h"
#include "platform/text.h"
#include "reader/reader_state.h"
#include "translate/translate.h"
#include "ui/colors.h"
#include "ui/keys.h"
#include "ui/line_input.h"
#include "ui/screen.h"
#include "ui/status_box.h"

namespace kavel {

namespace {

constexpr std::string_view kSearchStatus = "String Search";
constexpr std::string_view kPrompt = "Enter string to search for.";
constexpr std::string_view kSearching = "Searching message :";
constexpr std::string_view kFound = "Found";
constexpr int kWinLeft = 1, kWinTop = 11, kWinRight = 80, kWinBottom = 14;
constexpr int kFieldColumn = 3, kFieldRow = 12;
constexpr int kProgressRow = 13, kNumberColumn = 23, kFoundColumn = 29;
// Files are read in blocks this large (one read for nearly every message).
constexpr size_t kSearchBlockSize = 32 * 1024;
// The progress line and the key poll at most this often: a search over tens of thousands of
// small files would otherwise spend its time drawing and asking the terminal.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);
constexpr auto kKeyPollInterval = std::chrono::milliseconds(10);

using Clock = std::chrono::steady_clock;

uint8_t fold(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

}  // namespace

TextMatcher::TextMatcher(std::string_view text) {
  if (text.size() > kSearchTextMax) text = text.substr(0, kSearchTextMax);
  length = text.size();
  std::string p;
  for (char c : text) p += static_cast<char>(fold(static_cast<uint8_t>(c)));
  // prefix[i]: the longest proper start of p[0..i] that is also its end.
  std::vector<size_t> prefix(length, 0);
  for (size_t i = 1; i < length; ++i) {
    size_t k = prefix[i - 1];
    while (k > 0 && p[i] != p[k]) k = prefix[k - 1];
    if (p[i] == p[k]) ++k;
    prefix[i] = k;
  }
  next.assign(length + 1, {});
  for (size_t s = 0; s <= length; ++s) {
    for (int b = 0; b < 256; ++b) {
      const uint8_t c = fold(static_cast<uint8_t>(b));
      if (s < length && static_cast<uint8_t>(p[s]) == c) {
        next[s][static_cast<size_t>(b)] = static_cast<uint8_t>(s + 1);
      } else if (s == 0) {
        next[s][static_cast<size_t>(b)] = 0;
      } else {
        // Where the longest border of the match so far goes with this byte.
        next[s][static_cast<size_t>(b)] = next[prefix[s - 1]][static_cast<size_t>(b)];
      }
    }
  }
  if (length > 0) {
    for (int b = 0; b < 256; ++b) starts[static_cast<size_t>(b)] = next[0][static_cast<size_t>(b)] != 0;
  }
}

bool TextMatcher::feed(std::string_view block) {
  if (length == 0) return false;
  uint8_t s = state;
  const auto* table = next.data();
  const uint8_t target = static_cast<uint8_t>(length);
  const auto* p = reinterpret_cast<const uint8_t*>(block.data());
  const auto* end = p + block.size();
  while (p < end) {
    // Outside a partial match most bytes cannot start one: they are passed over without the
    // automaton's chain of dependent look-ups.
    if (s == 0) {
      while (p < end && starts[*p] == 0) ++p;
      if (p == end) break;
    }
    s = table[s][*p++];
    if (s == target) {
      state = s;
      return true;
    }
  }
  state = s;
  return false;
}

SearchOutcome searchMessages(AreaPos area, std::string_view text,
                             const std::function<bool(uint16_t)>& beforeFile,
                             const std::function<void(uint16_t, bool)>& afterFile) {
  SearchOutcome out;
  AreaRecord* a = areaAt(area);
  if (a == nullptr || text.empty()) return out;
  TextMatcher matcher(text);
  static char block[kSearchBlockSize];  // one buffer for the whole walk
  bool found = false;
  auto feed = [&](std::string_view bytes) {
    found = matcher.feed(bytes);
    return !found;
  };
  for (size_t i = 1; i < msgList.entries.size(); ++i) {
    const uint16_t n = msgList.entries[i].number;
    if (beforeFile && !beforeFile(n)) {
      out.stopped = true;
      break;
    }
    matcher.restart();
    found = false;
    if (messageBase(area).readBlocks(area, n, block, sizeof block, feed) != 0 && !found) continue;
    if (found) {
      MsgEntry& e = msgList.entries[i];
      if (!e.markedFlag) {
        e.markedFlag = true;
        ++a->marked;
      }
      if (!out.found) {
        out.found = true;
        out.first = n;
      }
    }
    if (afterFile) afterFile(n, found);
  }
  return out;
}

bool stringSearch(AreaPos area, uint16_t& number) {
  StatusText(kSearchStatus);
  const AreaRecord* a = areaAt(area);
  if (a == nullptr || a->total == 0) return false;

  const int frame = colorSlot(kSlotFrame), back = colorSlot(kSlotWindowBack);
  const int fieldFg = colorSlot(kSlotSelectedText), fieldBg = colorSlot(kSlotSelectedBack);
  const int heading = colorSlot(kSlotHeading);
  OpenWindow(kWinLeft, kWinTop, kWinRight, kWinBottom, frame, back, kFrameSingle);
  WriteCentred(kWinTop, frame, back, kPrompt);
  std::string text;
  bool entered = LineInput(kFieldColumn, kFieldRow, static_cast<int>(kSearchTextMax), fieldFg,
                           fieldBg, true, false, text);
  text = toMessage(screenBytesOf(text));  // the characters as the message bytes searched for
  WriteText(kFieldColumn, kFieldRow, frame, back, std::string(kSearchTextMax, ' '));
  WriteText(kFieldColumn, kFieldRow, fieldFg, fieldBg, toScreen(text));
  if (!entered || text.empty()) {
    CloseWindow();
    return false;
  }
  WriteText(kFieldColumn, kProgressRow, heading, back, kSearching);

  // The first file polls at once (a key typed ahead stops the search before it starts) and
  // draws; after that both happen at a bounded rate, and the last file is always drawn.
  Clock::time_point lastPoll{}, lastDraw{};
  uint16_t shownNumber = 0;
  bool shownFound = false;
  auto draw = [&](uint16_t n, bool found) {
    WriteText(kNumberColumn, kProgressRow, heading, back, padRight(numberToText(n), 5));
    WriteText(kFoundColumn, kProgressRow, heading, back, found ? kFound : "     ");
    updateScreenSoon();
  };
  auto beforeFile = [&](uint16_t n) {
    const auto now = Clock::now();
    if (now - lastPoll >= kKeyPollInterval) {
      lastPoll = now;
      while (keyPressed()) {
        if (ReadKeyCode() == kEsc) return false;  // other keys are dropped
      }
    }
    shownNumber = n;
    return true;
  };
  auto afterFile = [&](uint16_t n, bool found) {
    shownFound = found;
    const auto now = Clock::now();
    if (now - lastDraw >= kProgressInterval) {
      lastDraw = now;
      draw(n, found);
    }
  };
  SearchOutcome r = searchMessages(area, text, beforeFile, afterFile);
  if (shownNumber != 0) draw(shownNumber, shownFound);
  CloseWindow();
  if (!r.found) return false;
  number = r.first;
  return true;
}

void searchCommand(ReaderState& s) {
  if (s.currentMsg == 0) return;
  uint16_t number = s.currentMsg;
  const bool found = stringSearch(s.currentArea, number);
  // New marks show in the counters and, for the message on screen, in its header.
  s.redrawCounters = true;
  if (found) {
    moveToMessage(s, number, Direction::forward);
    s.redrawHeader = true;
  }
}

}  // namespace kavel
