// File names between the disk and the screen. Linux names are bytes, normally UTF-8; the
// screen holds CP437 characters. A name is shown character by character as its CP437 glyph,
// and typed text becomes a name the same way back, so a typed "Müll/" finds the directory.
#pragma once

#include <string>
#include <string_view>

namespace kavel {

// The screen form of a name: each UTF-8 character that CP437 has becomes its byte, one that it
// lacks becomes "?", and a byte that is not valid UTF-8 (or a control byte) is shown as the
// CP437 glyph of that byte. One screen cell per character, so widths can be counted in bytes,
// and no byte of the name ever reaches the terminal as a control code.
std::string nameToScreen(std::string_view name);

// Typed screen text as a name: ASCII stays, every CP437 character above 127 becomes its UTF-8
// form.
std::string screenToName(std::string_view text);

// True when nameToScreen and screenToName give the name back unchanged (valid UTF-8, every
// character present in CP437, no control bytes): only then may a name be edited as screen text
// without changing what it points to.
bool nameSurvivesScreen(std::string_view name);

// True when a name can be edited in a text field (which holds UTF-8) and come back unchanged:
// valid UTF-8 without control characters.
bool nameIsEditableText(std::string_view name);

}  // namespace kavel
