// The reader's command table: every key of the read loop with the command it runs, and the rows
// of the Available Commands menu (F1) in their order. The loop is handed this table; the
// commands of every subsystem meet here, so none of them needs to know another.
#pragma once

#include "reader/read_loop.h"

namespace kavel {

// The 47 menu rows first (labels, separators), then the further keys without a label.
CommandTable readerCommands();

}  // namespace kavel
