// Where the game's own files are found: the working folder first, then the
// copies installed beside the executable: the picture under
// <prefix>/share/mordavel, the instructions with the other documents under
// <prefix>/share/doc/mordavel. Every front end asks here; the game itself
// keeps the relative names.
#pragma once

#include <string>

namespace mordavel {

// The path to open for one of the game's data files, given by its relative
// name ("data/media/img/castle_entrance.jpg"). Anything standing at that
// name in the working folder wins, as it always has; only when nothing is
// there and the installed copy exists is the installed copy used. The
// answer is absolute whenever the working folder can be known.
std::string locateDataFile(const std::string& relativeName);

// The same for a document ("Mordavel_Readme.pdf"), whose installed copy
// is among the documentation.
std::string locateDocument(const std::string& name);

// The folders the installed copies live in, found from the executable's own
// location; empty when that cannot be read.
std::string installedDataFolder();
std::string installedDocumentFolder();

}  // namespace mordavel
