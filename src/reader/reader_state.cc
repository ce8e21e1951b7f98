#include "reader/reader_state.h"

namespace kavel {

ReaderState readerState;

void resetReaderState() { readerState = ReaderState{}; }

}  // namespace kavel
