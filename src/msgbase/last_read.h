// The per-area last-read pointer file (default name "LASTREAD"): a 16-bit little-endian word,
// the number of the last message read. Words after the first belong to other users of a
// multi-user program and are kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/area_pos.h"

namespace kavel {

// The last-read file of `area`: missing, empty or unreadable reads as 0.
uint16_t ReadLastRead(AreaPos area);
// Replaces the last-read file of `area` (atomically) with its lastRead; 0 writes an empty file.
// Skipped when the area was never scanned. Gives 0 or the DOS code of the failed write; a
// failure is remembered until a later write of the same area succeeds.
int WriteLastRead(AreaPos area);

// A pointer that could not be written, at its latest try.
struct UnsavedLastRead {
  AreaPos area;
  std::string label;  // the area's echo tag, or its name
  std::string path;   // the last-read file
  int error = 0;     // DOS code
};
// The outcome of a write of the pointer of `area` into `path` (0 or the DOS code): a failure is
// remembered, a success forgets the earlier one. Every format's writer reports here.
void noteLastReadWrite(AreaPos area, const std::string& path, int rc);
// In area-table order; empty when every pointer written is on disk.
std::vector<UnsavedLastRead> unsavedLastReads();
// One line for each of them, "Last-read pointer of <area> not saved in <path>: <error>", for
// standard error.
std::vector<std::string> unsavedLastReadLines();
void resetLastReadState();

// The pointer in a last-read file at path (0 when missing, short or not a regular file).
uint16_t lastReadFromFile(const std::string& path);
// The first word of a last-read file: the pointer, little-endian.
std::string lastReadBytes(uint16_t number);

}  // namespace kavel
