#include "os/untrusted_read.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "formats/time_text.h"

namespace mordavel {

namespace {

constexpr int kMostAside = 100000;

KeptRead refused(const std::string& why) {
  KeptRead result;
  result.outcome = KeptRead::Outcome::Refused;
  result.why = why;
  return result;
}

// Opens path for reading when it is a regular file, reading none of it.
KeptRead openRegular(const std::string& path, int& fd, off_t& size) {
  // O_NOFOLLOW: a link (to /dev/zero, or in a loop) is refused, not read;
  // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer.
  fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return KeptRead{};
    if (errno == ELOOP) return refused("it is a link");
    return refused(std::strerror(errno));
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) return refused(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return refused("it is a folder");
  if (!S_ISREG(st.st_mode)) return refused("it is not a plain file");
  size = st.st_size;
  KeptRead ok;
  ok.outcome = KeptRead::Outcome::Read;
  ok.modified = st.st_mtime;
  return ok;
}

// Reads exactly count bytes of fd from offset at into out.
bool readExactly(int fd, std::uint64_t at, std::size_t count, std::string& out, std::string& why) {
  out.resize(count);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = pread(fd, out.data() + done, count - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      return false;
    }
    if (n == 0) {
      why = "it is shorter than it says";
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// With range, the maxBytes bytes from offset at; else the whole file, when
// it holds at most maxBytes.
KeptRead readBounded(const std::string& path, std::uint64_t at, std::size_t maxBytes, bool range) {
  int fd = -1;
  off_t size = 0;
  KeptRead result = openRegular(path, fd, size);
  if (result.outcome == KeptRead::Outcome::Read) {
    const auto have = static_cast<unsigned long long>(size);
    std::size_t count = static_cast<std::size_t>(have);
    if (range) {
      count = maxBytes;
      if (have < at || have - at < maxBytes) result = refused("it is shorter than it should be");
    } else if (have > maxBytes) {
      result = refused("it is too large");
    }
    if (result.outcome == KeptRead::Outcome::Read && !readExactly(fd, range ? at : 0, count, result.bytes, result.why))
      result = refused(result.why);
  }
  if (fd >= 0) close(fd);
  return result;
}

}  // namespace

KeptRead readKeptFile(const std::string& path, std::size_t maxBytes) {
  return readBounded(path, 0, maxBytes, false);
}

KeptRead readKeptRange(const std::string& path, std::uint64_t at, std::size_t length) {
  return readBounded(path, at, length, true);
}

std::string fileTimestamp(std::time_t when) { return localTimeText(when, "%Y%m%d-%H%M%S"); }

std::string moveAside(const std::string& path, std::string& error) {
  const std::string stem = path + ".broken-" + fileTimestamp(std::time(nullptr));
  // However many names of this second are taken, a free one is found.
  for (int n = 1; n <= kMostAside; ++n) {
    const std::string target = n == 1 ? stem : stem + "-" + std::to_string(n);
    // Never over another file moved aside before.
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
      return target;
    int why = errno;
    if (why == EINVAL) {  // a file system without RENAME_NOREPLACE: look, then rename
      struct stat st {};
      if (lstat(target.c_str(), &st) == 0) continue;
      if (rename(path.c_str(), target.c_str()) == 0) return target;
      why = errno;
    }
    if (why == EEXIST) continue;
    error = std::strerror(why);
    return "";
  }
  error = "too many files moved aside already";
  return "";
}

}  // namespace mordavel
