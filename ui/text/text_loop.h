// The terminal's game from start to end: the kept game goes on or a new one
// begins, then each line read is a choice, until the player leaves.
#pragma once

#include "ui/text/text_options.h"

namespace mordavel {

// Plays in the terminal on standard input and output until q, the end of
// the input or a signal. Returns the exit status.
int playInTerminal(const TextOptions& options);

}  // namespace mordavel
