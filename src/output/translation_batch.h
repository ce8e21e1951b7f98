// Marked export, print and store read many messages one after another. The question the
// translation subsystem asks after a read (the message names another character set) is asked
// once for such a batch, and its answer holds until the batch ends.
#pragma once

namespace kavel {

// Begins a batch for its lifetime.
struct TranslationBatch {
  TranslationBatch();
  ~TranslationBatch();
  TranslationBatch(const TranslationBatch&) = delete;
  TranslationBatch& operator=(const TranslationBatch&) = delete;
};

// The translation subsystem's begin and end of a batch; none installed = nothing to do.
using BatchFn = void (*)();
void setTranslationBatchHooks(BatchFn begin, BatchFn end);

}  // namespace kavel
