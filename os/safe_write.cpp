#include "os/safe_write.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "os/system_calls.h"

namespace mordavel {

namespace {

bool failed(const std::string& what, const std::string& path, std::string& error) {
  error = what + " " + path + ": " + std::strerror(errno);
  return false;
}

// Writes all of text to fd: 0, or the errno of the first failure.
int writeAll(int fd, std::string_view text) {
  const char* at = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = systemCalls().write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;  // a write of nothing: no room left
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

// What a piece that could not be had makes writePieces return.
constexpr int kNoPiece = -1;

// Writes the pieces to fd, one after another, to the empty one: 0, the
// errno of the first failed write, or kNoPiece when a piece could not be
// had (the pieces' reason is then in error).
int writePieces(int fd, const TextPieces& pieces, std::string& error) {
  for (;;) {
    std::string_view piece;
    if (!pieces(piece, error)) return kNoPiece;
    if (piece.empty()) return 0;
    if (const int failure = writeAll(fd, piece); failure != 0) return failure;
  }
}

// The text whole, as one piece.
TextPieces onePiece(std::string_view text) {
  return [text, given = false](std::string_view& piece, std::string&) mutable {
    piece = given ? std::string_view() : text;
    given = true;
    return true;
  };
}

// What the symbolic links at path lead to, link after link; path itself
// when it is no link.
bool followLinks(std::string& path, std::string& error) {
  const std::string named = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (systemCalls().lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::vector<char> target(PATH_MAX);
    const ssize_t n = systemCalls().readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return failed("cannot read the link", path, error);
    if (static_cast<std::size_t>(n) == target.size()) {
      errno = ENAMETOOLONG;
      return failed("cannot read the link", path, error);
    }
    const std::string to(target.data(), static_cast<std::size_t>(n));
    // A relative target is seen from the link's own folder.
    path = !to.empty() && to.front() == '/' ? to : folderOf(path) + "/" + to;
  }
  errno = ELOOP;
  return failed("cannot follow the links at", named, error);
}

// SIGPIPE held back on this thread while it writes to a FIFO, so that a
// reader who goes away makes the write fail (EPIPE) instead of ending the
// program; a SIGPIPE the write raised is taken before the mask is put back.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    wasPending_ = pending();
    pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
  }
  ~PipeSignalHeld() {
    const int saved = errno;
    const timespec now{};
    if (!wasPending_ && pending()) sigtimedwait(&pipe_, nullptr, &now);
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    errno = saved;
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  static bool pending() {
    sigset_t set;
    sigpending(&set);
    return sigismember(&set, SIGPIPE) == 1;
  }
  sigset_t pipe_{}, before_{};
  bool wasPending_ = false;
};

// Writes text into a character device or a FIFO as it stands: there is
// nothing to rename over it, and renaming would put a file in its place.
bool writeInto(const std::string& path, bool fifo, const TextPieces& pieces, std::string& error) {
  // Not waiting: a FIFO that nobody reads fails at once (ENXIO).
  const SystemCalls& sys = systemCalls();
  const int fd = sys.open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) {
    if (fifo && errno == ENXIO) {
      error = "nobody reads the FIFO " + path + ", so nothing was written to it";
      return false;
    }
    return failed("cannot open", path, error);
  }
  // Swapped for something else since it was looked at: not written into.
  struct stat st {};
  if (sys.fstat(fd, &st) != 0 || (fifo ? !S_ISFIFO(st.st_mode) : !S_ISCHR(st.st_mode))) {
    sys.close(fd);
    error = path + " changed before it could be written";
    return false;
  }
  // A reader who is there is waited for, however slowly it reads.
  int failure = 0;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) failure = errno;
  if (failure == 0) {
    const PipeSignalHeld held;
    failure = writePieces(fd, pieces, error);
  }
  if (sys.close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
  if (failure == 0) return true;
  if (failure == kNoPiece) return false;
  errno = failure;
  return failed("cannot write", path, error);
}

// The folder, opened to be flushed; -1 with the reason in error.
int openFolder(const std::string& folder, std::string& error) {
  const int fd = systemCalls().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) failed("cannot flush the folder", folder, error);
  return fd;
}

// Flushes the folder open at fd, and closes it.
bool flushFolder(int fd, const std::string& folder, std::string& error) {
  const SystemCalls& sys = systemCalls();
  const bool synced = sys.fsync(fd) == 0 || errno == EINVAL;
  const int why = errno;
  sys.close(fd);
  errno = why;
  return synced || failed("cannot flush the folder", folder, error);
}

// Renames the written temp over path and flushes their folder. Should that
// flush fail, what stood at path is put back (a second name was made for it
// first), so that a write told failed leaves what was there; the temporary
// file is removed.
bool putInPlace(const std::string& temp, const std::string& path, std::string& error) {
  const SystemCalls& sys = systemCalls();
  const std::string folder = folderOf(path), old = temp + "-old";
  // The folder is opened first: what cannot be flushed is found before
  // anything changes.
  const int folderFd = openFolder(folder, error);
  // Nothing there (ENOENT), or a file system without second names: then
  // nothing can be put back.
  const int linked = folderFd < 0 ? -1 : sys.link(path.c_str(), old.c_str()) == 0 ? 0 : errno;
  if (folderFd < 0 || sys.rename(temp.c_str(), path.c_str()) != 0) {
    if (folderFd >= 0) {
      failed("cannot save", path, error);
      sys.close(folderFd);
    }
    if (linked == 0) sys.unlink(old.c_str());
    sys.unlink(temp.c_str());
    return false;
  }
  // The file is on disk, but until its folder is, a power cut may leave
  // the old one or none under its name.
  const bool flushed = flushFolder(folderFd, folder, error);
  if (linked == 0) {
    if (flushed)
      sys.unlink(old.c_str());
    else
      sys.rename(old.c_str(), path.c_str());
  } else if (!flushed && linked == ENOENT) {
    sys.unlink(path.c_str());
  }
  return flushed;
}

// writeWholeFile, of the text given in pieces.
bool writeWhole(const std::string& path, const TextPieces& pieces, std::string& error,
                FileRights rights) {
  if (path.empty()) {
    error = "no file name given";
    return false;
  }
  const SystemCalls& sys = systemCalls();
  struct stat st {};
  if (sys.stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = path + " is a folder";
    return false;
  }

  std::string pattern = folderOf(path) + "/.mordavel-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // Close-on-exec: an opener started meanwhile must not hold it.
  const int fd = sys.mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return failed("cannot write in the folder of", path, error);
  const std::string temp(name.data());

  // mkstemp makes the file private; a saved file gets the usual rights
  // (or stays private, should that fail).
  if (rights == FileRights::Usual) {
    const mode_t mask = umask(0);
    umask(mask);
    sys.fchmod(fd, 0666 & ~mask);
  }

  // The first failure's errno (or kNoPiece), or 0 while all is well.
  int failure = writePieces(fd, pieces, error);
  if (failure == 0 && sys.fsync(fd) != 0) failure = errno;
  if (sys.close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    if (failure != kNoPiece) {
      errno = failure;
      failed("cannot write", path, error);
    }
    sys.unlink(temp.c_str());
    return false;
  }
  return putInPlace(temp, path, error);
}

}  // namespace

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool syncFolder(const std::string& folder, std::string& error) {
  const int fd = openFolder(folder, error);
  return fd >= 0 && flushFolder(fd, folder, error);
}

bool writeWholeFile(const std::string& path, const std::string& text, std::string& error,
                    FileRights rights) {
  return writeWhole(path, onePiece(text), error, rights);
}

bool writeTranscriptFile(const std::string& path, const TextPieces& pieces, std::string& error) {
  if (path.empty()) {
    error = "no file name given";
    return false;
  }
  // A piece that could not be had is its own reason, wherever a link led.
  bool noPiece = false;
  const TextPieces noted = [&](std::string_view& piece, std::string& why) {
    noPiece = !pieces(piece, why);
    return !noPiece;
  };
  std::string target = path;
  if (!followLinks(target, error)) return false;
  struct stat st {};
  bool written = false;
  if (systemCalls().lstat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode) ||
      S_ISDIR(st.st_mode)) {
    written = writeWhole(target, noted, error, FileRights::Usual);
  } else if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
    written = writeInto(target, S_ISFIFO(st.st_mode), noted, error);
  } else {
    // A story written over a disk would destroy what is on it.
    error = target + (S_ISBLK(st.st_mode) ? " is a disk" : " is a socket") + ", not a file";
  }
  if (!written && !noPiece && target != path) error += " (where the link " + path + " leads)";
  return written;
}

bool writeTranscriptFile(const std::string& path, std::string_view text, std::string& error) {
  return writeTranscriptFile(path, onePiece(text), error);
}

}  // namespace mordavel
