#include "app/data_files.h"

#include <filesystem>
#include <system_error>

namespace mordavel {

namespace fs = std::filesystem;

std::string installedDataFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return (exe.parent_path().parent_path() / "share" / "mordavel").string();
}

std::string locateDataFile(const std::string& relativeName) {
  std::error_code ec;
  const fs::path here = fs::absolute(relativeName, ec);
  // symlink_status: a dangling link or a folder in the working folder still
  // counts as the player's choice, and is refused later like any bad file.
  if (!ec && fs::exists(fs::symlink_status(here, ec))) return here.string();

  const std::string folder = installedDataFolder();
  if (!folder.empty() && !relativeName.empty() && relativeName.front() != '/') {
    const fs::path installed = fs::path(folder) / relativeName;
    if (fs::exists(installed, ec)) return installed.string();
  }
  return here.empty() ? relativeName : here.string();
}

}  // namespace mordavel
