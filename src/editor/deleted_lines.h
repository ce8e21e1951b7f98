// DeletedLines: the stack of the last 100 lines deleted in the editor, which ^QL brings back
// one by one, the latest first. Texts only; the flags are not kept.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kavel {

constexpr int kDeletedLinesMax = 100;

struct DeletedLines {
  std::array<std::string, kDeletedLinesMax> entries;  // a ring: top is the latest
  int top = 0;    // index of the latest entry
  int count = 0;  // 0..100
};
extern DeletedLines deletedLines;

// The latest entry becomes t; with 100 held the oldest is lost.
void pushDeletedLine(std::string_view t);
// The latest entry, removed; empty when there is none.
std::string popDeletedLine();
void clearDeletedLines();

}  // namespace kavel
