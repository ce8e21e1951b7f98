// The AKA list (Ctrl-F6): the user picks which own address is the main address from now on,
// and with which system name. Nothing is written to the configuration; the caller redraws the
// bottom bar afterwards.
#pragma once

namespace kavel {

void AkaList();

}  // namespace kavel
