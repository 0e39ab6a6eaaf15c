// A scratch folder under /tmp (or another) for one test, removed with
// everything in it when the object goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace mordavel::testing {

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
