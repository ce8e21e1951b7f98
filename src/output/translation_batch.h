// Marked export, print and store read many messages one after another. The question the
// translation subsystem asks after a read (the message names another character set) is asked
// once for such a batch, and its answer holds until the batch ends.
#pragma once

namespace kavel {

// A batch for the lifetime of the object.
struct TranslationBatch {
  TranslationBatch();
  ~TranslationBatch();
  TranslationBatch(const TranslationBatch&) = delete;
  TranslationBatch& operator=(const TranslationBatch&) = delete;
};

}  // namespace kavel
