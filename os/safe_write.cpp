#include "os/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace mordavel {

namespace {

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool failed(const std::string& what, const std::string& path, std::string& error) {
  error = what + " " + path + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool writeWholeFile(const std::string& path, const std::string& text, std::string& error,
                    FileRights rights) {
  if (path.empty()) {
    error = "no file name given";
    return false;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = path + " is a folder";
    return false;
  }

  std::string pattern = folderOf(path) + "/.mordavel-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // Close-on-exec: an opener started meanwhile must not hold it.
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return failed("cannot write in the folder of", path, error);
  const std::string temp(name.data());

  // mkstemp makes the file private; a saved file gets the usual rights.
  if (rights == FileRights::Usual) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }

  // The first failure's errno, or 0 while all is well.
  int failure = 0;
  const char* at = text.data();
  std::size_t left = text.size();
  while (failure == 0 && left > 0) {
    const ssize_t n = write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = n < 0 ? errno : ENOSPC;  // a write of nothing: no room left
      break;
    }
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  if (failure == 0 && fsync(fd) != 0) failure = errno;
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    errno = failure;
    failed("cannot write", path, error);
    unlink(temp.c_str());
    return false;
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    failed("cannot save", path, error);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace mordavel
