#include "os/data_files.h"

#include <filesystem>
#include <system_error>

namespace mordavel {

namespace fs = std::filesystem;

// Where the install puts the data and the documents, seen from the
// executable's folder; the build says so when its install folders are not
// the usual ones.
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

namespace {

std::string besideExecutable(const char* relative) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return (exe.parent_path() / relative).lexically_normal().string();
}

std::string locate(const std::string& relativeName, const std::string& installedFolder) {
  std::error_code ec;
  const fs::path here = fs::absolute(relativeName, ec);
  // symlink_status: a dangling link or a folder in the working folder still
  // counts as the player's choice, and is refused later like any bad file.
  if (!ec && fs::exists(fs::symlink_status(here, ec))) return here.string();

  if (!installedFolder.empty() && !relativeName.empty() && relativeName.front() != '/') {
    const fs::path installed = fs::path(installedFolder) / relativeName;
    if (fs::exists(installed, ec)) return installed.string();
  }
  return here.empty() ? relativeName : here.string();
}

}  // namespace

std::string installedDataFolder() { return besideExecutable(kDataFromBin); }

std::string installedDocumentFolder() { return besideExecutable(kDocsFromBin); }

std::string locateDataFile(const std::string& relativeName) {
  return locate(relativeName, installedDataFolder());
}

std::string locateDocument(const std::string& name) {
  return locate(name, installedDocumentFolder());
}

}  // namespace mordavel
