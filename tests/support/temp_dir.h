// A scratch folder under /tmp (or another) for one test, removed with
// everything in it when the object goes.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace mordavel::testing {

// Where many scratch homes go: in memory when the system has a folder
// there, for a disk's fsyncs over hundreds of them would take minutes.
inline std::string memoryScratch() {
  struct stat st {};
  return stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0
             ? "/dev/shm"
             : "/tmp";
}

class TempDir {
 public:
  // The folder's name starts with prefix, so a leftover says whose it was.
  // under names another folder to make it in (one in memory, say).
  explicit TempDir(const std::string& prefix = "mordavel", const std::string& under = "/tmp") {
    std::string pattern = under + "/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace mordavel::testing
