// How an area's files are really named on disk: the resolved directory, the case of the
// message extension, the message files whose names are not plain "<number>.msg" and the real
// names of the per-area files. The scan fills it in its one directory pass, so naming a file
// later costs no directory listing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/area_pos.h"

namespace kavel {

struct AreaFiles {
  bool listed = false;           // filled by a scan (else only `dir` is known)
  std::string dir;               // the area directory as found on disk, ending in '/'
  std::string fromPath;          // the configured path `dir` was found for
  bool upperExt = false;         // the area's message files are named ".MSG"
  std::unordered_map<uint16_t, std::string> oddNames;  // number -> "042.msg", "42.Msg", ...
  std::string lastreadName;      // the last-read file as found by the scan ("" = none)
  std::string charsetName;       // the CHARSET file as found by the scan or last written
};

// The per-area character set stamp, read at every entry into the area.
constexpr std::string_view kCharsetFileName = "CHARSET";

// The record of an area position (created on first use).
AreaFiles& areaFiles(AreaPos area);
// The area's directory, resolved without regard to case, with its trailing '/'.
const std::string& areaDirectory(AreaPos area);

// The message number of a directory entry name: digits, one '.', "msg" in any case; 1..65535.
// Anything else gives nothing.
std::optional<uint16_t> messageNumberOfName(std::string_view name);

// The canonical name of a message number in the area's case ("42.msg" or "42.MSG").
std::string canonicalMessageName(uint16_t number, bool upperExt);

void resetAreaFiles();

}  // namespace kavel
