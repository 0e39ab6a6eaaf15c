// Writing a whole file so that it is either all there or not there at all:
// the text goes to a temporary file beside the target, which is renamed
// into place only once everything has been written and flushed.
#pragma once

#include <string>

namespace mordavel {

enum class FileRights { Usual, OwnerOnly };

// Writes text to path. On failure returns false, leaves whatever stood at
// path untouched, removes the temporary file and says why in error. A file
// the game keeps for the player is readable by its owner only.
bool writeWholeFile(const std::string& path, const std::string& text, std::string& error,
                    FileRights rights = FileRights::Usual);

// Writes a transcript into what the player named. A regular file, or none,
// is written whole as above. A terminal, /dev/null or another character
// device, or a FIFO, is opened and written as it stands: a FIFO that nobody
// reads fails at once rather than waiting. A symbolic link writes what it
// leads to and stays a link; a dangling one makes its target. A folder, a
// disk or a socket is refused. On failure returns false and says why.
bool writeTranscriptFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace mordavel
