/*
 * Stats a picture path, then reads the file it names whole, bounded by kPictureMaxFileBytes.
 * identifyPictureFile records the stat fields so a caller can compare them later and tell whether
 * the path still names the same file. readPictureFile takes that identity and decides from it
 * alone whether to skip or refuse, then opens the file and checks with fstat that the device and
 * inode still match before reading. A refusal is a sentence for the player; read false with an
 * empty refusal means there is nothing to show and nothing to say.
 */
#include "picture/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mordavel {

PictureFileIdentity identifyPictureFile(const std::string& path) {
  PictureFileIdentity id;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    id.error = errno;
    return id;
  }
  id.mode = st.st_mode;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.mtimeSec = st.st_mtim.tv_sec;
  id.mtimeNsec = st.st_mtim.tv_nsec;
  return id;
}

PictureFileBytes readPictureFile(const std::string& path, const PictureFileIdentity& id) {
  PictureFileBytes outcome;
  // A missing path, a path through something that is not a folder, or a folder itself gives read
  // false with an empty refusal.
  if (id.error == ENOENT || id.error == ENOTDIR || (id.error == 0 && S_ISDIR(id.mode)))
    return outcome;
  if (id.error != 0) {
    outcome.refusal = std::string("it cannot be read: ") + std::strerror(id.error);
    return outcome;
  }
  if (!S_ISREG(id.mode)) {
    outcome.refusal = "it is not a regular file";
    return outcome;
  }
  // The size from stat is checked before any memory is taken; the read below still catches a file
  // that grew since.
  if (static_cast<unsigned long long>(id.size) > kPictureMaxFileBytes) {
    outcome.refusal = "it is " + std::to_string(id.size) + " bytes, more than the " +
                      std::to_string(kPictureMaxFileBytes >> 20) + " MiB a picture may have";
    return outcome;
  }
  // Non-blocking, in case the path was swapped for a pipe since the stat.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    outcome.refusal = std::string("it cannot be read: ") + std::strerror(errno);
    return outcome;
  }
  std::vector<unsigned char> bytes;
  std::string failure;
  struct stat st {};
  // The open may reach a different file than the stat saw, so a changed device or inode, or a file
  // that is no longer regular, is refused instead of read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != id.device ||
      st.st_ino != id.inode) {
    failure = "it changed while it was being read";
  } else {
    try {
      // One byte more than allowed tells a file that has grown since.
      bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(id.size), kPictureMaxFileBytes) +
                   1);
      std::size_t got = 0;
      // EINTR retries; end of file stops the loop, so a file that shrank since the stat keeps only
      // the bytes it still has.
      while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          failure = std::string("it cannot be read: ") + std::strerror(errno);
          break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
      }
      if (got > kPictureMaxFileBytes) failure = "it grew beyond the size a picture may have";
      bytes.resize(got);
    } catch (...) {
      failure = "there is not enough memory to read it";
    }
  }
  close(fd);
  if (!failure.empty()) {
    outcome.refusal = failure;
    return outcome;
  }
  outcome.read = true;
  outcome.bytes = std::move(bytes);
  return outcome;
}

}  // namespace mordavel
