#include "output/translation_batch.h"

namespace kavel {

namespace {
BatchFn gBegin = nullptr;
BatchFn gEnd = nullptr;
}  // namespace

TranslationBatch::TranslationBatch() {
  if (gBegin != nullptr) gBegin();
}

TranslationBatch::~TranslationBatch() {
  if (gEnd != nullptr) gEnd();
}

void setTranslationBatchHooks(BatchFn begin, BatchFn end) {
  gBegin = begin;
  gEnd = end;
}

}  // namespace kavel
