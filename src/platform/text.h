// String services shared by every subsystem. Texts are raw bytes (CP437); case conversion
// touches only the ASCII letters, so high-bit characters pass through unchanged.
// Positions given to and returned by these functions count from 1, 0 meaning "none".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavel {

// Length-prefixed text with a maximum: dst becomes src cut to max bytes.
void assignCut(std::string& dst, std::string_view src, size_t max);
// src cut to max bytes.
std::string cutTo(std::string_view src, size_t max);

// A signed 16-bit decimal from configuration or kludge text. The rule: blanks at both ends
// are ignored; then an optional "+" or "-" and one or more digits 0-9, nothing else; the value
// must lie in -32768..32767. Anything else (empty, letters, "12x", "1 2", 99999) reads as 0.
int16_t parseInt16(std::string_view text);

// A decimal number without sign (digits only, no blanks) up to max; false when the text is
// empty, holds another character or exceeds max (value is then untouched).
bool parseUnsigned(std::string_view text, uint32_t max, uint32_t& value);

// Text to number: like parseInt16 but over the range of int32_t; 0 when not a number.
int32_t textToNumber(std::string_view text);
// Number to text, decimal, "-" for negatives.
std::string numberToText(int64_t value);

// ASCII case conversion.
char upperChar(char c);
char lowerChar(char c);
std::string upperCase(std::string_view s);
std::string lowerCase(std::string_view s);
// All letters lower case, then the first letter (a to z) of each blank-separated word upper
// case: "jOHN   smith" gives "John   Smith".
std::string capitalizeWords(std::string_view s);

// Removes every c from both ends / the start / the end.
std::string trimChar(std::string_view s, char c = ' ');
std::string trimLeftChar(std::string_view s, char c = ' ');
std::string trimRightChar(std::string_view s, char c = ' ');
// Blanks at both ends removed (same as trimChar(s, ' ')).
std::string trimBlanks(std::string_view s);

// Exactly width characters: longer texts keep their first width characters, shorter ones are
// filled with fill on the right (padRight), on the left (padLeft) or on both sides, the extra
// one on the right (padCentre).
std::string padRight(std::string_view s, size_t width, char fill = ' ');
std::string padLeft(std::string_view s, size_t width, char fill = ' ');
std::string padCentre(std::string_view s, size_t width, char fill = ' ');
// A text of count copies of c.
std::string repeatChar(char c, size_t count);

// Words are runs of non-blank characters separated by one or more blanks (' ').
size_t wordCount(std::string_view s);
// Word n counting from 1; empty when there are fewer words.
std::string_view wordAt(std::string_view s, size_t n);
// Position of the first character of word n (from 1); 0 when there are fewer words.
size_t wordPosition(std::string_view s, size_t n);

// Position (from 1) of the last / first c in s; 0 when there is none.
size_t lastPosOf(std::string_view s, char c);
size_t firstPosOf(std::string_view s, char c);

// Exactly eight lower-case hexadecimal digits, most significant first.
std::string hex8(uint32_t value);

}  // namespace kavel
