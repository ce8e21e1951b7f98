#include "output/translation_batch.h"

#include "reader/translation_commands.h"

namespace kavel {

TranslationBatch::TranslationBatch() { BeginTranslationBatch(); }
TranslationBatch::~TranslationBatch() { EndTranslationBatch(); }

}  // namespace kavel
