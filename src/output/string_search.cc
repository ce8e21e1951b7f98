#include "output/string_search.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include "core/area_table.h"
#include "msgbase/msg_list.h"
#include "msgbase/message_base.h"
#include "msgbase/msgfile.h"
#include "platform/text.h"
#include "reader/reader_screen.h"
#include "reader/reader_state.h"
#include "translate/charset_names.h"
#include "translate/translate.h"
#include "translate/utf8.h"
#include "translate/width.h"
#include "ui/cp437.h"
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

std::u32string foldedAsciiBytes(std::string_view text) {
  std::u32string out;
  for (char c : text) out.push_back(asciiFoldTable()[static_cast<uint8_t>(c)]);
  return out;
}

// The ASCII letters that some other character folds into (a dotted or dotless i, the Kelvin
// sign, the long s): an ASCII text holding one of them can be written with other bytes too.
const std::array<bool, 128>& asciiFoldTargets() {
  static const std::array<bool, 128> targets = [] {
    std::array<bool, 128> out{};
    for (char32_t cp = 0x80; cp <= kLastCodePoint; ++cp) {
      const char32_t f = foldCase(cp);
      if (f < 0x80) out[f] = true;
    }
    return out;
  }();
  return targets;
}

bool anyHighByte(std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  uint64_t all = 0;
  for (; n >= 32; p += 32, n -= 32) {
    uint64_t w[4];
    std::memcpy(w, p, sizeof w);
    all |= w[0] | w[1] | w[2] | w[3];
  }
  for (; n > 0; ++p, --n) all |= static_cast<uint8_t>(*p);
  return (all & 0x8080808080808080ull) != 0;
}

// The text sought, prepared for every way a message can be shown.
struct Needle {
  std::u32string folded;       // the characters, folded
  bool ascii = true;
  // A message shown through the showing table of a translation KAVEL knows no set for: the
  // text as the typing table gives it in the message's bytes, a-z and A-Z alike.
  std::u32string rawFolded;
  bool rawHoldable = true;
  FoldedFinder raw;
  std::array<std::optional<FoldedFinder>, kCharsetCount> sets;

  explicit Needle(std::string_view text) {
    std::u32string cps = decodeUtf8(text);
    if (cps.size() > kSearchTextMax) cps.resize(kSearchTextMax);
    folded = foldCase(cps);
    std::string typed;
    for (char32_t cp : cps) {
      if (cp >= 0x80) ascii = false;
      const int b = unicodeToScreen(cp);
      if (b < 0) rawHoldable = false;
      typed += static_cast<char>(toMessage(static_cast<uint8_t>(b < 0 ? '?' : b)));
    }
    rawFolded = foldedAsciiBytes(typed);
    raw = FoldedFinder(rawFolded, asciiFoldTable());
  }
  // The stored bytes of every message can be searched for the text as they are: where they
  // hold it, the message holds it in whatever set it is shown.
  bool asciiEverywhere() const { return ascii && rawFolded == folded; }
  // And where they do not hold it, no message does, unless its bytes go beyond ASCII.
  bool onlyAsciiWritesIt() const {
    return std::none_of(folded.begin(), folded.end(),
                        [](char32_t cp) { return cp < 0x80 && asciiFoldTargets()[cp]; });
  }

  bool foundIn(std::string_view bytes, const TextDecoding& d) {
    if (!d.decoded) return rawHoldable && raw.find(bytes) != kNotFound;
    if (d.set.isUtf8()) return findFolded(bytes, d.set, folded) != kNotFound;
    if (d.set.id >= kCharsetCount) return false;
    std::optional<FoldedFinder>& f = sets[d.set.id];
    if (!f) f.emplace(folded, foldedByteTable(d.set));
    return f->find(bytes) != kNotFound;
  }
};

}  // namespace

TextMatcher::TextMatcher(std::string_view text)
    : TextMatcher(foldedAsciiBytes(text.substr(0, std::min(text.size(), kSearchTextMax))),
                  asciiFoldTable()) {}

TextMatcher::TextMatcher(std::u32string_view foldedNeedle, const std::array<char32_t, 256>& symbols)
    : finder(foldedNeedle.substr(0, std::min(foldedNeedle.size(), kSearchTextMax)), symbols) {
  const std::u32string_view p = foldedNeedle.substr(0, finder.length());
  length = p.size();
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
    for (size_t b = 0; b < 256; ++b) {
      const char32_t c = symbols[b];
      if (s < length && p[s] == c) {
        next[s][b] = static_cast<uint8_t>(s + 1);
      } else if (s == 0) {
        next[s][b] = 0;
      } else {
        // Where the longest border of the match so far goes with this byte.
        next[s][b] = next[prefix[s - 1]][b];
      }
    }
  }
}

bool TextMatcher::run(const uint8_t* p, const uint8_t* end) {
  uint8_t s = state;
  const auto* table = next.data();
  const uint8_t target = static_cast<uint8_t>(length);
  while (p < end) {
    s = table[s][*p++];
    if (s == target) {
      state = s;
      return true;
    }
  }
  state = s;
  return false;
}

bool TextMatcher::feed(std::string_view block) {
  if (length == 0 || !finder.holdable()) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(block.data());
  const size_t n = block.size(), k = length - 1;
  if (n <= k) return run(p, p + n);
  // A match that began before this block ends within its first k bytes; every other one lies
  // inside the block. What is carried on is the automaton's state after the last k bytes.
  if (state != 0 && run(p, p + k)) return true;
  if (finder.find(block) != kNotFound) return true;
  state = 0;
  return run(p + n - k, p + n);
}

std::string searchTextFromTyped(std::string_view typed) {
  if (isValidUtf8(typed)) return std::string(typed);
  std::string out;
  for (char c : typed) appendUtf8(screenToUnicode(static_cast<uint8_t>(c)), out);
  return out;
}

SearchOutcome searchMessages(AreaPos area, std::string_view text,
                             const std::function<bool(uint16_t)>& beforeFile,
                             const std::function<void(uint16_t, bool)>& afterFile) {
  SearchOutcome out;
  AreaRecord* a = areaAt(area);
  if (a == nullptr || text.empty()) return out;
  std::vector<uint16_t> numbers;
  numbers.reserve(msgList.entries.size());
  for (size_t i = 1; i < msgList.entries.size(); ++i) numbers.push_back(msgList.entries[i].number);

  auto before = [&](size_t i) {
    if (beforeFile && !beforeFile(numbers[i])) {
      out.stopped = true;
      return false;
    }
    return true;
  };
  auto after = [&](size_t i, bool found) {
    if (found) {
      MsgEntry& e = msgList.entries[i + 1];
      if (!e.markedFlag) {
        e.markedFlag = true;
        ++a->marked;
      }
      if (!out.found) {
        out.found = true;
        out.first = numbers[i];
      }
    }
    if (afterFile) afterFile(numbers[i], found);
  };

  // An ASCII text is looked for in the stored bytes as they are. Only a message that does not
  // hold it so, and has bytes beyond ASCII, may still hold it in its set when the text has a
  // letter other characters fold into; that one (and with any other text, every message) is
  // searched in the set the reader shows it in.
  Needle needle(text);
  if (needle.folded.empty()) return out;
  std::optional<TextMatcher> matcher;
  if (needle.asciiEverywhere()) matcher.emplace(needle.folded, asciiFoldTable());
  const bool keep = !matcher || !needle.onlyAsciiWritesIt();
  static char block[kSearchBlockSize];  // one buffer for the whole walk
  bool found = false, high = false;
  std::string head, body;
  BytesWalk walk;
  walk.before = [&](size_t i) {
    if (matcher) matcher->restart();
    found = high = false;
    head.clear();
    body.clear();
    return before(i);
  };
  walk.each = [&](std::string_view bytes, StoredPart part) {
    if (matcher) found = matcher->feed(bytes);
    if (keep && !found) {
      (part == StoredPart::body ? body : head).append(bytes);
      high = high || (part != StoredPart::headerNumbers && anyHighByte(bytes));
    }
    return !found;
  };
  walk.after = [&](size_t i, int rc) {
    if (rc != 0 && !found) return;
    if (!found && keep && (!matcher || high)) {
      head += body;
      found = needle.foundIn(head, bodyDecoding(body));
    }
    after(i, found);
  };
  messageBase(area).walkBlocks(area, numbers, block, sizeof block, walk);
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
  std::string typed;
  bool entered = LineInput(kFieldColumn, kFieldRow, static_cast<int>(kSearchTextMax), fieldFg,
                           fieldBg, false, false, typed);
  const std::string text = searchTextFromTyped(typed);
  std::u32string shown = decodeUtf8(text);
  shown.resize(cutToColumns(shown, kSearchTextMax));
  WriteText(kFieldColumn, kFieldRow, frame, back, std::string(kSearchTextMax, ' '));
  writeUnicode(kFieldColumn, kFieldRow, fieldFg, fieldBg, shown);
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
