// Writing an area's CHARSET file: one line, the name of the translation that belongs to the
// area. Reading it on entering the area is LoadAreaCharset (area_scan.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace kavel {

// Replaces the area's CHARSET file (whatever the case of its name) with the one line name, as
// a whole: a crash or a full disk leaves the old file. Gives 0 or the DOS code.
int WriteAreaCharset(uint16_t area, std::string_view name);

}  // namespace kavel
