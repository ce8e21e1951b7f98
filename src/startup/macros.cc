#include "startup/macros.h"

#include "platform/text.h"
#include "platform/platform.h"

namespace kavel {

std::vector<Macro> macroTable;

namespace {

struct AltKey {
  char key;
  uint8_t scanCode;
};

// The keys that may carry a macro; X has none (Alt-X quits).
constexpr AltKey kAltKeys[] = {
    {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125}, {'7', 126},
    {'8', 127}, {'9', 128}, {'0', 129}, {'Q', 16},  {'W', 17},  {'E', 18},  {'R', 19},
    {'T', 20},  {'Y', 21},  {'U', 22},  {'I', 23},  {'O', 24},  {'P', 25},  {'A', 30},
    {'S', 31},  {'D', 32},  {'F', 33},  {'G', 34},  {'H', 35},  {'J', 36},  {'K', 37},
    {'L', 38},  {'Z', 44},  {'C', 46},  {'V', 47},  {'B', 48},  {'N', 49},  {'M', 50},
};

constexpr uint32_t kSmallListReserve = 200;

// "^M" is Enter, "^k" is ^K; a caret that ends the text stays. Removing a caret in front of a
// caret leaves that caret to take the next character, so a run of carets acts as one (done in
// one pass: a line of 100 000 carets must not cost a quadratic loop).
std::string expandCarets(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '^') {
      out.push_back(text[i++]);
      continue;
    }
    size_t j = i;
    while (j < text.size() && text[j] == '^') ++j;
    if (j == text.size()) {
      out.push_back('^');
      break;
    }
    char c = upperChar(text[j]);
    out.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 1) : c);
    i = j + 1;
  }
  return out;
}

}  // namespace

uint8_t altScanCode(char c) {
  for (const AltKey& a : kAltKeys) {
    if (a.key == c) return a.scanCode;
  }
  return 0;
}

void addMacro(char c, std::string_view text) {
  uint8_t scan = altScanCode(c);
  if (scan == 0 || macroTable.size() >= kMaxMacros) return;
  if (freeMemoryBytes() <= kSmallListReserve) return;
  Macro m;
  m.key = c;
  m.scanCode = scan;
  assignCut(m.text, expandCarets(text), kMacroTextMax);
  macroTable.push_back(std::move(m));
}

std::string macroFor(uint8_t scanCode) {
  for (const Macro& m : macroTable) {
    if (m.scanCode == scanCode) return m.text;
  }
  return "";
}

void resetMacroState() { macroTable.clear(); }

}  // namespace kavel
