// The transcript: the whole story, saved to a file the player chooses.
#pragma once

#include <string>

#include "os/safe_write.h"

namespace mordavel {

// Asks the player for a file with the desktop's file chooser, starting at a
// dated name in the home folder, and writes the story there from its
// pieces, taken one at a time once the file is chosen (a regular file
// through a temporary file renamed into place). Returns false, with the
// reason in error, when the chooser, a piece or the writing failed; a
// cancelled chooser writes nothing and is no failure.
bool saveTranscript(const TextPieces& story, std::string& error);

}  // namespace mordavel
