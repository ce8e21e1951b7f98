// Reply links under the commands that change an area: new messages, replies, Kill, every choice
// of Delete Messages and Change Message, in the order the input bytes give, on a small area.
// After every step every replyTo and nextReply names a message that is there, no chain loops,
// and a new message's number, however often it was used before, inherits no link. With the
// first byte odd, steps that damage the stored links (loops, links to nothing or to the
// message itself, empty files) are mixed in: then Kill and Delete must still end, and in every
// case they write nothing but the link words of the messages that named what went.
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "compose/change_message.h"
#include "compose/kill_delete.h"
#include "core/area_table.h"
#include "core/config.h"
#include "core/header.h"
#include "core/msgtext.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "msgbase/activity_log.h"
#include "msgbase/area_scan.h"
#include "msgbase/msg_list.h"
#include "msgbase/msg_maintenance.h"
#include "msgbase/msgfile.h"
#include "platform/platform.h"
#include "reader/reader_state.h"
#include "startup/area_sources.h"
#include "ui/headless.h"
#include "ui/screen.h"
#include "ui/status_box.h"

namespace kavel::fuzz {

namespace {

constexpr int kMaxSteps = 64;
constexpr size_t kMaxMessages = 40;

// The stored header of every message file of the area that holds one, by number.
using Headers = std::map<uint16_t, StoredMsgHeader>;

struct Area {
  AreaPos pos;
  std::string dir;
  bool damaged = false;  // links were written that no command would write
};

// Every message number with a file in the area (an empty file too).
std::set<uint16_t> numbersThere(const Area& a) {
  std::set<uint16_t> numbers;
  listDirectory(a.dir, [&](std::string_view name, bool isFile) {
    const size_t dot = name.find('.');
    if (!isFile || dot == 0 || dot == std::string_view::npos || name.substr(dot) != ".msg") {
      return;
    }
    uint32_t n = 0;
    for (char c : name.substr(0, dot)) {
      if (c < '0' || c > '9' || n > 65535) return;
      n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    if (n >= 1 && n <= 65535) numbers.insert(static_cast<uint16_t>(n));
  });
  return numbers;
}

Headers headersOf(const Area& a) {
  Headers h;
  for (uint16_t n : numbersThere(a)) {
    StoredMsgHeader s;
    if (readMessageHeader(a.pos, n, s)) h[n] = s;
  }
  return h;
}

uint16_t replyOf(const StoredMsgHeader& s) { return storedWord(s, kOffReplyTo); }
uint16_t nextOf(const StoredMsgHeader& s) { return storedWord(s, kOffNextReply); }

// The header with both link words 0: what must not change when the links are repaired.
std::string withoutLinks(StoredMsgHeader s) {
  setStoredWord(s, kOffReplyTo, 0);
  setStoredWord(s, kOffNextReply, 0);
  return std::string(storedHeaderBytes(s));
}

void requireConsistent(const Area& a, const Headers& h) {
  const std::set<uint16_t> there = numbersThere(a);
  for (const auto& [n, s] : h) {
    require(replyOf(s) == 0 || there.count(replyOf(s)) != 0, "every replyTo names a message");
    require(nextOf(s) == 0 || there.count(nextOf(s)) != 0, "every nextReply names a message");
  }
  // No chain loops: from every message the walk along nextReply ends.
  std::set<uint16_t> ends;  // messages whose walk is known to end
  for (const auto& [start, s] : h) {
    std::vector<uint16_t> path;
    std::set<uint16_t> onPath;
    uint16_t n = start;
    while (n != 0 && ends.count(n) == 0) {
      require(onPath.insert(n).second, "no chain loops");
      path.push_back(n);
      auto it = h.find(n);
      n = it == h.end() ? 0 : nextOf(it->second);
    }
    ends.insert(path.begin(), path.end());
  }
}

// A message just saved under `n`: it names `answered` (0 for a new message) and nothing else,
// and only the end of the chain of `answered` leads to it: a number used before brings none of
// its old links along.
void requireFreshLinks(const Headers& h, uint16_t n, uint16_t answered) {
  auto it = h.find(n);
  require(it != h.end(), "the new message is there");
  require(replyOf(it->second) == answered && nextOf(it->second) == 0,
          "a new message names only the message it answers");
  size_t leading = 0;
  for (const auto& [m, s] : h) {
    require(replyOf(s) != n, "no message answers a new one");
    if (nextOf(s) == n) ++leading;
  }
  require(leading == (answered != 0 ? 1u : 0u), "only the chain answered leads to a new message");
  if (answered == 0) return;
  std::set<uint16_t> seen;
  for (uint16_t x = answered; x != 0 && x != n && seen.insert(x).second;) {
    auto next = h.find(x);
    x = next == h.end() ? 0 : nextOf(next->second);
    if (x == n) return;
  }
  require(false, "the reply hangs in the chain of the message it answers");
}

// Kill and Delete: what went is gone, and a message left was written only when one of its links
// named what went, and then only in its link words, which no longer name it.
void requireOnlyLinksRepaired(const Area& a, const std::set<uint16_t>& thereBefore,
                              const Headers& before, const Headers& after) {
  const std::set<uint16_t> there = numbersThere(a);
  std::set<uint16_t> gone;
  for (uint16_t n : thereBefore) {
    if (there.count(n) == 0) gone.insert(n);
  }
  for (const auto& [n, s] : after) {
    auto old = before.find(n);
    if (old == before.end()) continue;  // not readable before (an empty file): not written
    const bool named = gone.count(replyOf(old->second)) != 0 || gone.count(nextOf(old->second)) != 0;
    if (!named) {
      require(storedHeaderBytes(s) == storedHeaderBytes(old->second),
              "a message not linked to what went is not written");
      continue;
    }
    require(withoutLinks(s) == withoutLinks(old->second), "only the link words are repaired");
    require(gone.count(replyOf(s)) == 0 && gone.count(nextOf(s)) == 0,
            "no link names a message that went");
  }
}

MsgHeader newHeader(uint16_t serial) {
  MsgHeader h;
  h.fromName = "Link Writer";
  h.toName = "Link Reader";
  h.subject = "Message " + std::to_string(serial);
  h.dateText = std::string("05 Mar 01 09:07:03") + std::string(2, '\0');
  h.origAddr = h.destAddr = h.routeTo = NetAddress{2, 280, 1, 0};
  return h;
}

// Saves a message as the composing flows do: the new file, then (for a reply) its link at the
// end of the answered message's chain.
void save(const Area& a, uint16_t serial, uint16_t answered) {
  MsgHeader h = newHeader(serial);
  h.replyTo = answered;
  clearMsgLines(readerState.shown.text);
  readerState.shown.text.lines[1] = "Text " + std::to_string(serial);
  uint16_t n = 0;
  if (saveNewMessage(h, readerState.shown.text, {}, a.pos, answered != 0 ? kLogReply : kLogNew, {}, true, &n) != 0) return;
  if (answered != 0) {
    uint16_t end = answered;
    require(linkReply(a.pos, end, n) == 0 || a.damaged, "a reply is linked");
  }
  if (!a.damaged) requireFreshLinks(headersOf(a), n, answered);
}

// Runs a command as the reader runs it on message `current`, answering with `keys`.
// With damaged files an error box may come first (an empty file cannot be changed): Enter
// answers it, and keys left over are dropped.
template <typename Fn>
void asTheReader(const Area& a, uint16_t current, const std::string& keys, Fn&& command) {
  ScanArea(a.pos, true);
  readerState.currentArea = a.pos;
  readerState.currentMsg = current;
  clearScript();
  scriptText(a.damaged ? keys + "<Enter><Enter><Esc><Esc>" : keys);
  try {
    command();
  } catch (const ScriptExhausted&) {
    require(false, "every question is answered by the keys given");
  }
  clearScript();
  CloseStatusBox();
  require(openWindowCount() == 0, "every window is closed again");
}

std::string numberKeys(uint16_t n) { return "<CtrlBackspace>" + std::to_string(n) + "<Enter>"; }

// Links no command writes: a loop, a link to nothing or to the message itself, an empty file.
void damage(const Area& a, uint16_t n, InputCursor& in) {
  StoredMsgHeader s;
  const uint8_t how = in.byte();
  if (how % 4 == 3) {
    writeFileOrDie(messageFileName(a.pos, n), std::string_view());
    return;
  }
  if (!readMessageHeader(a.pos, n, s)) return;
  const uint16_t to = how % 4 == 0 ? n : static_cast<uint16_t>(in.byte() % 48);
  setStoredWord(s, how & 4 ? kOffReplyTo : kOffNextReply, to);
  writeMessageHeader(a.pos, n, s);
}

}  // namespace

void runLinks(const uint8_t* data, size_t size) {
  resetAll();
  headlessStart();
  config.sysopName = "Link Reader";
  config.mainAddress = NetAddress{2, 280, 1, 0};
  InputCursor in(data, size);
  const bool damaging = (in.byte() & 1) != 0;

  Area a;
  a.dir = scratchPath("links/");
  // A fresh area each time: an input never depends on the ones before it.
  std::vector<std::string> old;
  listDirectory(a.dir, [&](std::string_view name, bool) { old.emplace_back(name); });
  for (const std::string& name : old) removeFile(a.dir + name);
  ::mkdir(a.dir.c_str(), 0755);
  a.pos = addArea(a.dir, "Links", kAreaLocal);
  require(static_cast<bool>(a.pos), "the area is configured");
  ScanArea(a.pos, true);

  uint16_t serial = 0;
  for (int step = 0; step < kMaxSteps && !in.rest.empty(); ++step) {
    const std::set<uint16_t> there = numbersThere(a);
    const std::vector<uint16_t> numbers(there.begin(), there.end());
    auto pick = [&] { return numbers.empty() ? uint16_t{0} : numbers[in.byte() % numbers.size()]; };
    const Headers before = headersOf(a);
    // Messages are written more often than removed, so that the area holds chains to cut.
    constexpr uint8_t kOps[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t op = kOps[in.byte() % (damaging ? sizeof kOps : sizeof kOps - 1)];
    const uint16_t current = pick();
    bool removes = false;
    switch (op) {
      case 0:  // a new message
        if (numbers.size() < kMaxMessages) save(a, ++serial, 0);
        break;
      case 1:  // a reply to the message shown
        if (numbers.size() < kMaxMessages && current != 0) save(a, ++serial, current);
        break;
      case 2:  // F2: the message before the killed one takes over its nextReply
        if (current == 0) break;
        removes = true;
        asTheReader(a, current, "Y", [&] { KillMessage(readerState, a.pos, current); });
        if (auto killed = before.find(current); !a.damaged && killed != before.end()) {
          const Headers after = headersOf(a);
          const uint16_t takeOver = nextOf(killed->second);
          for (const auto& [m, s] : before) {
            if (m == current || nextOf(s) != current) continue;
            auto now = after.find(m);
            require(now != after.end() && nextOf(now->second) == takeOver,
                    "kill splices the chain");
          }
        }
        break;
      case 3: {  // Alt-F2 X->Y, with numbers that may name no message
        if (current == 0) break;
        const uint16_t first = static_cast<uint16_t>(in.byte() % 50 + 1);
        const uint16_t last = static_cast<uint16_t>(first + in.byte() % 8);
        removes = true;
        asTheReader(a, current, "X" + numberKeys(first) + numberKeys(last) + "C",
                    [&] { DeleteMessages(a.pos, current); });
        break;
      }
      case 4:  // Alt-F2 First->X
        if (current == 0) break;
        removes = true;
        asTheReader(a, current, "F" + numberKeys(pick()) + "C",
                    [&] { DeleteMessages(a.pos, current); });
        break;
      case 5:  // Alt-F2 Keep #: a number at or above the limit deletes nothing
        if (current == 0) break;
        removes = true;
        asTheReader(a, current, "K" + numberKeys(in.byte() % 8) + "C",
                    [&] { DeleteMessages(a.pos, current); });
        break;
      case 6: {  // Alt-F2 Marked: the marks from the next byte, spread over the list
        if (current == 0) break;
        const uint8_t marks = in.byte();
        removes = true;
        asTheReader(a, current, "", [] {});
        uint16_t marked = 0;
        for (size_t i = 1; i < msgList.entries.size(); ++i) {
          msgList.entries[i].markedFlag = ((marks >> (i % 8)) & 1) != 0;
          marked = static_cast<uint16_t>(marked + (msgList.entries[i].markedFlag ? 1 : 0));
        }
        areaAt(a.pos)->marked = marked;
        clearScript();
        scriptText(marked != 0 ? "MC" : "M<Space>");
        DeleteMessages(a.pos, current);
        clearScript();
        require(openWindowCount() == 0, "every window is closed again");
        break;
      }
      case 7:  // Alt-F3: a new subject saved; the links stay as they are
        if (current == 0) break;
        asTheReader(a, current, "<F6><CtrlBackspace>Changed<Enter><Enter>", [] { changeMessageCommand(readerState); });
        if (auto old = before.find(current); old != before.end()) {
          const Headers after = headersOf(a);
          auto now = after.find(current);
          require(now != after.end(), "a changed message stays");
          require(replyOf(now->second) == replyOf(old->second) &&
                      nextOf(now->second) == nextOf(old->second),
                  "a change keeps the links");
        }
        break;
      case 8:  // links no command would write
        if (current == 0) break;
        damage(a, current, in);
        a.damaged = true;
        break;
    }
    const Headers after = headersOf(a);
    if (removes) requireOnlyLinksRepaired(a, there, before, after);
    if (!a.damaged) requireConsistent(a, after);
  }
}

}  // namespace kavel::fuzz
