// The translation commands of the reader: putting a translation in force with its notice,
// the translation menu (Ctrl-F2), stamping the translation into the area (Shift-F6), the
// question after reading a message that names another character set, and re-translating a
// block of the text being edited (the editor's Shift-F9 / ^KT). They work on the translations
// loaded at start-up (translate/tlt_file.h) and do nothing unless two or more are loaded.
#pragma once

#include "reader/reader_state.h"

#include <cstdint>

#include "core/area_pos.h"
#include "core/msgtext.h"

namespace kavel {

// Puts translation index in force. With notice, "Switching to translation NAME" shows in a
// window for 500 ms first (not during a batch, see below). Gives 0, or the error of the
// switch when there is no such translation: then nothing is shown and the tables stay.
// activeIndex is the caller's business. The area scan's switch hook (LoadAreaCharset).
int switchTranslation(uint8_t index, bool notice);

// The menu of the loaded translations, starting on index. Enter stores the choice in index and
// gives true; Esc leaves index alone and gives false, as it does with fewer than two
// translations (then the menu does not open).
bool translationMenu(uint8_t& index);

// On entering an area: its CHARSET file read (LoadAreaCharset) and the translation it names put
// in force with the notice. A switch that fails leaves the old tables in force, and their index.
void useAreaTranslation(AreaPos area);

// Ctrl-F2: the menu on the translation in use; the choice becomes the translation in use and
// the area's, and the whole reader screen is redrawn with it.
void changeTranslation(ReaderState& s);

// Shift-F6: asks, then writes the name of the translation in use into the current area's
// CHARSET file, so entering the area switches to it. It is then the area's translation.
void stampTranslation(ReaderState& s);

// After a message was read to be shown or written out: when it names another loaded
// translation than the one in use (`wanted`, the Message's charset), switches to it
// (READCHARSET FORCE) or asks which one to use. A message without CHARSET line names the area's.
void checkMessageTranslation(uint8_t wanted);

// A batch (marked export, store) reads many messages: the question is asked once, its
// answer holds until the batch ends, and switches show no notice.
void beginTranslationBatch();
void endTranslationBatch();
// A batch for the lifetime of the object (ended however the batch ends).
struct TranslationBatch {
  TranslationBatch() { beginTranslationBatch(); }
  ~TranslationBatch() { endTranslationBatch(); }
  TranslationBatch(const TranslationBatch&) = delete;
  TranslationBatch& operator=(const TranslationBatch&) = delete;
};

// Lines first..last of text t, written while the wrong translation was in use: the
// menu (starting on the area's translation) asks which one they really are in; they are read
// as that one and written again in the one in use. Esc changes nothing, nor does choosing the
// one in use. The lines are the editor's UTF-8: each character the screen's code page has is
// re-translated as its byte there, the others stay.
void retranslateLines(MsgLines& t, int first, int last);

// No batch running.
void resetTranslationCommands();

}  // namespace kavel
