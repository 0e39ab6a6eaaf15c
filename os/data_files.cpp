#include "os/data_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace mordavel {

namespace fs = std::filesystem;

// Where the install puts the data and the documents, seen from the
// executable's folder; the build says so when its install folders are not
// the usual ones. The build also records where it is and where its sources
// are, for a program started from the build folder before any install.
#ifdef MORDAVEL_DATA_FROM_BIN
constexpr const char* kDataFromBin = MORDAVEL_DATA_FROM_BIN;
#else
constexpr const char* kDataFromBin = "../share/mordavel";
#endif
#ifdef MORDAVEL_DOCS_FROM_BIN
constexpr const char* kDocsFromBin = MORDAVEL_DOCS_FROM_BIN;
#else
constexpr const char* kDocsFromBin = "../share/doc/mordavel";
#endif
#ifdef MORDAVEL_BUILD_TREE
constexpr const char* kBuildTree = MORDAVEL_BUILD_TREE;
constexpr const char* kSourceTree = MORDAVEL_SOURCE_TREE;
#else
constexpr const char* kBuildTree = "";
constexpr const char* kSourceTree = "";
#endif

namespace {

std::string executable() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

// Whether `path` lies inside `folder`, both as the file system has them.
bool inside(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  const fs::path f = fs::weakly_canonical(folder, ec);
  if (ec || f.empty()) return false;
  const fs::path p = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const auto [end, _] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
  return end == f.end();
}

}  // namespace

std::string folderAfterWorkingFolder(const std::string& exe, const std::string& buildTree,
                                     const std::string& sourceTree, const std::string& fromBin) {
  if (exe.empty()) return {};
  // A program in its build folder was never installed: the folder beside it
  // where an install would put its files cannot exist.
  if (!buildTree.empty() && !sourceTree.empty() && inside(exe, buildTree))
    return fs::path(sourceTree).lexically_normal().string();
  return (fs::path(exe).parent_path() / fromBin).lexically_normal().string();
}

FoundFile findIn(const std::string& relativeName, const std::vector<std::string>& folders) {
  FoundFile file;
  std::error_code ec;
  const fs::path here = fs::absolute(relativeName, ec);
  file.path = ec ? relativeName : here.string();
  file.looked.push_back(file.path);
  // symlink_status: a dangling link or a folder in the working folder still
  // counts as the player's choice, and is refused later like any bad file.
  if (!ec && fs::exists(fs::symlink_status(here, ec))) {
    file.found = true;
    return file;
  }
  if (relativeName.empty() || relativeName.front() == '/') return file;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const fs::path there = fs::path(folder) / relativeName;
    file.looked.push_back(there.string());
    if (fs::exists(there, ec)) {
      file.path = there.string();
      file.found = true;
      return file;
    }
  }
  return file;
}

std::string installedDataFolder() {
  return folderAfterWorkingFolder(executable(), kBuildTree, kSourceTree, kDataFromBin);
}

std::string installedDocumentFolder() {
  return folderAfterWorkingFolder(executable(), kBuildTree, kSourceTree, kDocsFromBin);
}

FoundFile findDataFile(const std::string& relativeName) {
  return findIn(relativeName, {installedDataFolder()});
}

FoundFile findDocument(const std::string& name) {
  return findIn(name, {installedDocumentFolder()});
}

std::string notFoundText(const std::string& name, const FoundFile& file) {
  std::string places;
  for (std::size_t i = 0; i < file.looked.size(); ++i)
    places += (i == 0 ? "" : i + 1 == file.looked.size() ? " and " : ", ") + file.looked[i];
  return name + " was not found; looked for it as " + places + ".";
}

}  // namespace mordavel
