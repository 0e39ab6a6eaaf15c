// The transcript: the whole story, saved to a file the player chooses.
#pragma once

#include <string>

namespace mordavel {

// Asks the player for a file with the desktop's file chooser, starting at a
// dated name in the home folder, and writes text there whole (a temporary
// file renamed into place). Returns false, with the reason in error, when
// the chooser or the writing failed; a cancelled chooser writes nothing and
// is no failure.
bool saveTranscript(const std::string& text, std::string& error);

}  // namespace mordavel
