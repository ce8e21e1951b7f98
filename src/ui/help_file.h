// KAVEL.HLP, the help file: fixed records of 1021 bytes, record k (from 1) being page k. A
// page is a title and 20 items placed at fixed positions of the help window: text lines,
// links to other pages, and the pages PgUp and PgDn lead to. The viewer reads one page at a
// time; the help compiler (tools/hlp) writes whole files with encodeHelpPage.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavel {

constexpr size_t kHelpPageBytes = 1021;
constexpr size_t kHelpItemBytes = 49;
constexpr size_t kHelpItemsOffset = 41;
constexpr int kHelpItemsPerPage = 20;
constexpr size_t kHelpTitleMax = 40;
constexpr size_t kHelpTextMax = 44;
// Link targets are one byte, so no page beyond 255 can be reached.
constexpr int kHelpMaxPages = 255;

enum HelpItemKind : uint8_t {
  kHelpItemNone = 0,  // any value but 1..4: the item is not shown
  kHelpItemText = 1,
  kHelpItemLink = 2,
  kHelpItemPgUp = 3,
  kHelpItemPgDn = 4,
};

struct HelpItem {
  std::string text;    // at most 44 characters, screen code page
  uint8_t kind = kHelpItemNone;
  uint8_t target = 0;  // page number, 0 = none
  uint8_t column = 0;  // relative to the window origin
  uint8_t row = 0;
  friend bool operator==(const HelpItem&, const HelpItem&) = default;
};

struct HelpPage {
  std::string title;                                 // at most 40 characters
  std::array<HelpItem, kHelpItemsPerPage> items{};   // item i is items[i - 1]
  friend bool operator==(const HelpPage&, const HelpPage&) = default;
};

// ---- The help window: where the viewer draws and what the compiler checks against ----
constexpr int kHelpWindowLeft = 15, kHelpWindowTop = 6, kHelpWindowRight = 65,
              kHelpWindowBottom = 22;
constexpr int kHelpInsideLeft = 16, kHelpInsideTop = 7, kHelpInsideRight = 64,
              kHelpInsideBottom = 21;
constexpr int kHelpOriginColumn = 18, kHelpOriginRow = 9;
constexpr int kHelpTitleRow = 7;
constexpr int kHelpPgUpColumn = 53, kHelpPgDnColumn = 58;  // on the bottom frame row

// The screen cells an item of kind 1 or 2 covers: a text from (column + 18, row + 9), a link
// one column further left with a blank on each side of its text.
struct HelpItemSpan {
  int firstColumn, lastColumn, row;  // lastColumn < firstColumn for an empty text item
};
HelpItemSpan helpItemSpan(const HelpItem& item);
// True when every cell of a text or link item lies inside the window (columns 16 to 64,
// rows 7 to 21); items of the other kinds have no place of their own and always fit.
bool helpItemInsideWindow(const HelpItem& item);

// ---- Bytes ----
// A record into a page; a record shorter than 1021 bytes reads as if filled with zeros. Length
// bytes above the field size are cut to the field.
HelpPage decodeHelpPage(std::string_view record);
// A page into exactly 1021 bytes; texts longer than their field are cut.
std::string encodeHelpPage(const HelpPage& page);
// Whole pages in a file of that size (a partial record at the end does not count).
size_t helpPageCount(uint64_t fileSize);
// Every whole page of a help file held in memory.
std::vector<HelpPage> parseHelpFile(std::string_view bytes);

// ---- The file ----
// Reads page n (from 1) of the help file at path. pageCount gets the number of whole pages
// whenever the file opens (-1 when it does not). False, with page untouched, when the file
// cannot be opened or holds no whole record n. Never waits on a pipe or device under the name.
bool readHelpPage(const std::string& path, int n, HelpPage& page, int& pageCount);

}  // namespace kavel
