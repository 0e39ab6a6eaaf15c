// Reading a file the game kept, without trusting it: it may have been
// truncated, flipped, replaced by a folder, a FIFO, a device, a link or a
// huge sparse file. Nothing here follows a link, blocks on a FIFO or reads
// more than it was asked to bound itself to. And moving a bad file aside
// under a name that says so, never deleting it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace mordavel {

struct KeptRead {
  enum class Outcome { Read, Missing, Refused };
  Outcome outcome = Outcome::Missing;
  std::string bytes;
  std::string why;          // for Refused: one short phrase ("it is a folder")
  std::time_t modified = 0;  // the file's time of last change
};

// Reads the whole file at path when it is a regular file of at most
// maxBytes.
KeptRead readKeptFile(const std::string& path, std::size_t maxBytes);
// Reads the length bytes from offset at of the regular file at path,
// whatever follows them; refuses a file shorter than that.
KeptRead readKeptRange(const std::string& path, std::uint64_t at, std::size_t length);

// The local time as 20250312-142501, for the names of files moved aside.
std::string fileTimestamp(std::time_t when);

// The names in folder, but . and ..; false when it cannot be read whole.
bool folderNames(const std::string& folder, std::vector<std::string>& names);

// Removes path and, when it is a folder, all it holds; a link is removed,
// never where it leads. False when something could not be removed.
bool removeAll(const std::string& path);

// Renames path (whatever it is: file, folder, link, FIFO) to
// path.broken-TIMESTAMP, or with -2, -3 ... added when that is taken.
// Returns the new name, or empty with the reason in error. Three broken
// copies of path are kept at most: the new one and the two newest before
// it (by their names); older ones are removed. The folder is flushed after
// the rename; should that fail, the next write in the folder flushes it
// again before anything is told kept.
std::string moveAside(const std::string& path, std::string& error);

}  // namespace mordavel
