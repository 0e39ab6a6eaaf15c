// Where the game's own files are found: the working folder first, then the
// copies installed beside the executable: the picture under
// <prefix>/share/mordavel, the instructions with the other documents under
// <prefix>/share/doc/mordavel. A program run from the build folder it was
// built in has no install beside it: it finds them in the source tree it
// was built from instead. Every front end asks here; the game itself keeps
// the relative names.
#pragma once

#include <string>
#include <vector>

namespace mordavel {

// One of the game's files, looked for.
struct FoundFile {
  // Where it is; when it is nowhere, its place in the working folder.
  std::string path;
  bool found = false;
  // Every place it was looked for, in order.
  std::vector<std::string> looked;
};

// Looks for one of the game's data files by its relative name
// ("data/media/img/castle_entrance.jpg"). Anything standing at that name in
// the working folder wins, as it always has; only when nothing is there is
// the copy in the folder after it used. Paths are absolute whenever the
// working folder can be known.
FoundFile findDataFile(const std::string& relativeName);

// The same for a document ("Mordavel_Readme.pdf").
FoundFile findDocument(const std::string& name);

// The folder looked in after the working folder: the installed copies
// found from the executable's own location, or the source tree for a
// program in its build folder; empty when the executable cannot be found.
std::string installedDataFolder();
std::string installedDocumentFolder();

// What to tell of a file found nowhere: its name and every place looked.
std::string notFoundText(const std::string& name, const FoundFile& file);

// The lookup itself, in the folders given after the working folder.
FoundFile findIn(const std::string& relativeName, const std::vector<std::string>& folders);

// The folder after the working folder for an executable at `executable`,
// built in `buildTree` from `sourceTree`, whose install puts its files at
// `fromBin` from its own folder.
std::string folderAfterWorkingFolder(const std::string& executable, const std::string& buildTree,
                                     const std::string& sourceTree, const std::string& fromBin);

}  // namespace mordavel
