// String search (Alt-F9): every message of the current area is searched for a text typed once,
// in the character set the reader shows that message in, without regard to case (Latin with
// accents, Cyrillic, Greek); every message that holds it is marked and the first of them is
// shown. A text of ASCII alone is the same bytes in every set: each message's stored bytes are
// searched for it as they are, from the first header byte to the last, the case of a-z ignored.
#pragma once

#include "reader/reader_state.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/area_pos.h"
#include "translate/fold.h"

namespace kavel {

constexpr size_t kSearchTextMax = 76;

// The text sought in bytes handed over in blocks: inside a block with a FoldedFinder, across
// the boundary of two with an automaton built from the text's prefix function
// (Knuth-Morris-Pratt): after any byte its state is the longest start of the text that the bytes
// so far end with, so every occurrence is seen, also one that begins inside an earlier partial
// match ("aab" in "aaab"), and one that straddles blocks. Bytes compare by the symbols they
// stand for.
struct TextMatcher {
  // Bytes as they are, a-z and A-Z alike.
  explicit TextMatcher(std::string_view text);
  // Folded code points sought in bytes that stand for the symbols given (fold.h).
  TextMatcher(std::u32string_view foldedNeedle, const std::array<char32_t, 256>& symbols);
  // A new file: nothing matched so far.
  void restart() { state = 0; }
  // Feeds the next bytes; true once the text has been seen since the restart (the rest of the
  // block is not looked at).
  bool feed(std::string_view block);

  size_t length = 0;
  uint8_t state = 0;
  std::vector<std::array<uint8_t, 256>> next;  // state x byte -> state; length+1 rows
  // Inside a block longer than the text the text is looked for with this (most bytes are
  // passed over); the automaton runs only over the bytes at the block's two ends.
  FoldedFinder finder;

 private:
  bool run(const uint8_t* p, const uint8_t* end);
};

// The text typed into the field as UTF-8: UTF-8 stays as it is; anything else is the bytes of
// the screen code page, each decoded to its character.
std::string searchTextFromTyped(std::string_view typed);

// What the search did.
struct SearchOutcome {
  bool found = false;
  uint16_t first = 0;     // first message in list order holding the text
  bool stopped = false;   // beforeFile asked to stop
};

// Searches every message of area (the area being read; its message list) in list order for
// text (UTF-8; at most kSearchTextMax characters are sought).
// beforeFile(number) comes before each file, false stops the search there; afterFile(number,
// found) after each file that could be opened. Each message holding the text is marked (once:
// `marked` grows only for messages not marked before).
SearchOutcome searchMessages(AreaPos area, std::string_view text,
                             const std::function<bool(uint16_t)>& beforeFile,
                             const std::function<void(uint16_t, bool)>& afterFile);

// The dialog and the search with its progress: "Enter string to search for.", then
// "Searching message :" with the number and "Found"; Esc between files stops it, with the
// marks made so far kept. True when a message holds the text, and its number in number;
// false leaves number as it was.
bool stringSearch(AreaPos area, uint16_t& number);

// Alt-F9 in the reader: the first message found becomes the current one.
void searchCommand(ReaderState& s);

}  // namespace kavel
