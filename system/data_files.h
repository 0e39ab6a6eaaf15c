// Where the game's own files are found: the working folder first, then the
// copies installed beside the executable (<prefix>/bin/../share/mordavel).
// Every front end asks here; the game itself keeps the relative names.
#pragma once

#include <string>

namespace mordavel {

// The path to open for one of the game's files, given by its relative name
// ("Mordavel_Readme.pdf", "data/media/img/castle_entrance.jpg"). Anything
// standing at that name in the working folder wins, as it always has; only
// when nothing is there and the installed copy exists is the installed copy
// used. The answer is absolute whenever the working folder can be known.
std::string locateDataFile(const std::string& relativeName);

// The folder the installed copies live in, found from the executable's own
// location; empty when that cannot be read.
std::string installedDataFolder();

}  // namespace mordavel
