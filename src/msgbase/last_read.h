// The per-area last-read pointer file (default name "LASTREAD"): a 16-bit little-endian word,
// the number of the last message read. Words after the first belong to other users of a
// multi-user program and are kept.
#pragma once

#include <cstdint>
#include <string>

#include "core/area_pos.h"

namespace kavel {

// The last-read file of `area`: missing, empty or unreadable reads as 0.
uint16_t ReadLastRead(AreaPos area);
// Replaces the last-read file of `area` (atomically) with its lastRead; 0 writes an empty file.
// Silently skipped when it cannot be written or when the area was never scanned.
void WriteLastRead(AreaPos area);

// The pointer in a last-read file at path (0 when missing, short or not a regular file).
uint16_t lastReadFromFile(const std::string& path);

}  // namespace kavel
