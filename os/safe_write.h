// Writing a whole file so that it is either all there or not there at all:
// the text goes to a temporary file beside the target, which is renamed
// into place only once everything has been written and flushed, and the
// folder is flushed after the rename, so that a power cut leaves the old
// file or the new one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace mordavel {

enum class FileRights { Usual, OwnerOnly };

// Writes text to path, and returns only once the new file and its name are
// on disk. On failure returns false, leaves whatever stood at path as it
// was (but on a file system without hard links, where a folder flush that
// fails after the rename leaves the new file), removes the temporary file
// and says why in error. A file the game
// keeps for the player is readable by its owner only.
bool writeWholeFile(const std::string& path, const std::string& text, std::string& error,
                    FileRights rights = FileRights::Usual);

// The folder path names a file in ("." for a bare name).
std::string folderOf(const std::string& path);

// Flushes folder, so that the names made, renamed or removed in it survive
// a power cut. A file system that cannot flush a folder (EINVAL) has no
// more to give, and counts as flushed.
bool syncFolder(const std::string& folder, std::string& error);

// A text given piece by piece, so that it need never be whole in memory.
// Each call sets piece to the next piece, empty at the end (it stays valid
// until the next call), and returns true; or returns false with the reason
// in error when the next piece cannot be had.
using TextPieces = std::function<bool(std::string_view& piece, std::string& error)>;

// Writes a transcript into what the player named, taking its pieces one
// at a time. A regular file, or none, is written whole as above: a piece
// that cannot be had leaves whatever stood there untouched. A terminal,
// /dev/null or another character device, or a FIFO, is opened and written
// as it stands (what went before a failure stays written): a FIFO that
// nobody reads fails at once rather than waiting. A symbolic link writes
// what it leads to and stays a link; a dangling one makes its target. A
// folder, a disk or a socket is refused. On failure returns false and says
// why: the pieces' own reason when one could not be had.
bool writeTranscriptFile(const std::string& path, const TextPieces& pieces, std::string& error);
// The same with the text whole, as its one piece.
bool writeTranscriptFile(const std::string& path, std::string_view text, std::string& error);

}  // namespace mordavel
