// The control line that names a message's character set. FTS-5003 writes it as
// "^ACHRS: NAME LEVEL"; older software writes "^ACHARSET: NAME". Both are read the same way,
// the level is ignored; new messages still get CHARSET lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "translate/charsets.h"

namespace kavel {

// Whether a line (0x01 first) is a CHARSET or CHRS line. Only the start of the name is
// compared, as for every kludge.
bool isCharsetKludge(std::string_view line);
// The set a CHARSET or CHRS line names: the word after the colon ("CHRS:CP866" without a
// blank too). Empty when the line is no such line or names nothing.
std::string_view charsetKludgeName(std::string_view line);
// The loaded translation the line names (see findTranslation), kTranslationNotFound when it
// names none, or is no CHARSET or CHRS line.
uint8_t charsetKludgeTranslation(std::string_view line);
// The set of charsets.h the line names (by name, alias or iconv's name, without regard to
// case); nothing when it names none KAVEL knows, or is no CHARSET or CHRS line.
std::optional<Charset> charsetKludgeSet(std::string_view line);

}  // namespace kavel
