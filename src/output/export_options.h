// The Export Handle options that export and print share: six flags, all off at start-up and
// kept for the whole run, changed only in their dialog.
#pragma once

#include <cstdint>

namespace kavel {

struct ExportOptions {
  bool addFormFeed = false;    // a form feed (0x0C) after each message
  bool seeKludges = false;     // kludge lines are written
  bool kludgeAt = false;       // a written kludge line starts with "@" instead of 0x01
  bool extendedInfo = false;   // the Extended Message Info block is written
  bool translateText = false;  // the text in the screen's code page, as the reader shows it
  bool utf8Text = false;       // the text, names and subject as the reader shows them, in UTF-8
};
extern ExportOptions exportOptions;

// The "Export Handle" window: Up/Down choose an item (both wrap), Enter flips a flag or leaves
// on Abort or Ok, F1..F6 flip the flags directly, Esc leaves. Translate and UTF-8 exclude each
// other: turning one on turns the other off. True for Ok. The flags keep what
// they were flipped to also when the dialog is left with Abort or Esc.
// Print writes the characters as the reader shows them, so its dialog offers neither
// Translate nor UTF-8 (F5 and F6 do nothing there) and leaves both flags as they are.
enum class OptionsFor : uint8_t { kExport, kPrint };
bool exportOptionsDialog(OptionsFor what = OptionsFor::kExport);

// The options back to start-up (all off).
void resetOutputState();

}  // namespace kavel
