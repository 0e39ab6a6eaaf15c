#include "stores/kept_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "os/untrusted_read.h"
#include "os/safe_write.h"
#include "os/xdg_dirs.h"

namespace mordavel {

namespace {

std::string because(const std::string& what) { return what + ": " + std::strerror(errno); }

void syncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool isPlainFile(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Writes all of text at offset; false with errno set when it could not.
bool writeAt(int fd, std::string_view text, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = pwrite(fd, text.data() + done, text.size() - done,
                             static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

KeptStore::KeptStore(std::string folder) : folder_(std::move(folder)) {
  if (!makeFolder(folder_, problem_)) return;
  const std::string lock = path("lock");
  // A lock that is not a plain file (a folder, a FIFO, a link) is moved
  // aside once and made again.
  for (int attempt = 0; attempt < 2 && lockFd_ < 0; ++attempt) {
    lockFd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                   0600);
    if (lockFd_ >= 0 && isPlainFile(lockFd_)) break;
    if (lockFd_ < 0 && errno != ELOOP && errno != EISDIR && errno != ENXIO) {
      problem_ = because("cannot open " + lock);
      return;
    }
    if (lockFd_ >= 0) close(lockFd_);
    lockFd_ = -1;
    std::string error;
    if (mordavel::moveAside(lock, error).empty()) {
      problem_ = "cannot move " + lock + " aside: " + error;
      return;
    }
  }
  if (lockFd_ < 0) {
    problem_ = "cannot make " + lock;
    return;
  }
  if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK)
      access_ = Access::Elsewhere;
    else
      problem_ = because("cannot lock " + lock);
    close(lockFd_);
    lockFd_ = -1;
    return;
  }
  access_ = Access::Keeping;
  clearLeftovers();
}

KeptStore::~KeptStore() {
  closeStory();
  if (lockFd_ >= 0) close(lockFd_);  // and with it the lock
}

void KeptStore::clearLeftovers() {
  // What a crash in the middle of a write or of a new game can leave: the
  // older backup being replaced, temporary snapshots never renamed.
  std::error_code ec;
  std::filesystem::remove_all(path("backup.old"), ec);
  DIR* game = opendir(path("game").c_str());
  if (!game) return;
  while (const dirent* entry = readdir(game)) {
    if (std::strncmp(entry->d_name, ".mordavel-", 10) == 0)
      unlinkat(dirfd(game), entry->d_name, 0);
  }
  closedir(game);
}

KeptStore::Loaded KeptStore::load(const MarkReader& mark, const Checksum& checksum) {
  Loaded out;
  if (access_ != Access::Keeping) return out;
  const auto broken = [&](const std::string& why) {
    out = Loaded{};
    out.found = Loaded::Found::Broken;
    out.why = why;
    std::string error;
    out.movedTo = moveAside(error);
    return out;
  };

  struct stat st {};
  if (lstat(path("game").c_str(), &st) != 0) {
    if (errno == ENOENT) return out;
    return broken(std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode)) return broken("it is not a folder");

  KeptRead snapshot = readKeptFile(path("game/state"), kMaxSnapshot);
  // A story without a snapshot is what a finished game leaves.
  if (snapshot.outcome == KeptRead::Outcome::Missing) return out;
  if (snapshot.outcome == KeptRead::Outcome::Refused) return broken(snapshot.why);
  std::string why;
  const std::optional<StoryMark> storyMark = mark(snapshot.bytes, why);
  if (!storyMark) return broken(why);
  if (storyMark->length > kMaxStory) return broken("its story is too long");

  const auto length = static_cast<std::size_t>(storyMark->length);
  KeptRead story = readKeptPrefix(path("game/story"), length);
  if (story.outcome == KeptRead::Outcome::Missing && length > 0)
    return broken("its story is missing");
  if (story.outcome == KeptRead::Outcome::Refused) return broken("its story: " + story.why);
  if (checksum(story.bytes) != storyMark->crc)
    return broken("its story does not belong to it");

  out.found = Loaded::Found::Game;
  out.snapshot = std::move(snapshot.bytes);
  out.story = std::move(story.bytes);  // megabytes, after a long evening
  out.keptAt = snapshot.modified;
  storyKept_ = storyMark->length;
  storyWhole_ = true;
  return out;
}

std::string KeptStore::moveAside(std::string& error) {
  closeStory();
  storyWhole_ = false;
  const std::string moved = mordavel::moveAside(path("game"), error);
  if (moved.empty()) {
    // Nothing can be kept while the bad game is in the way.
    access_ = Access::Unusable;
    problem_ = "cannot move " + path("game") + " aside: " + error;
  } else {
    syncFolder(folder_);
  }
  return moved;
}

void KeptStore::closeStory() {
  if (storyFd_ >= 0) close(storyFd_);
  storyFd_ = -1;
}

bool KeptStore::failed(const std::string& what, std::string& error) {
  error = because(what);
  // What lies at the end of the story is no longer known: the next keep
  // writes it whole.
  closeStory();
  storyWhole_ = false;
  return false;
}

bool KeptStore::openStory(std::string& error) {
  const std::string story = path("game/story");
  storyFd_ = open(story.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (storyFd_ < 0) return failed("cannot write " + story, error);
  if (!isPlainFile(storyFd_)) {
    errno = EINVAL;
    return failed(story + " is not a plain file", error);
  }
  // Whatever a crash left after the kept story (a torn append) goes.
  if (ftruncate(storyFd_, static_cast<off_t>(storyKept_)) != 0)
    return failed("cannot write " + story, error);
  return true;
}

bool KeptStore::keep(std::string_view snapshot, std::string_view story, StoryWrite how,
                     std::string& error) {
  if (access_ != Access::Keeping) {
    error = problem_.empty() ? "another copy of the game keeps it" : problem_;
    return false;
  }
  const std::string storyPath = path("game/story");
  // The story first, then the snapshot that counts it: whatever stops in
  // between, the snapshot on disk counts a story that is there.
  if (how == StoryWrite::Whole) {
    closeStory();
    storyWhole_ = false;
    if (mkdir(path("game").c_str(), 0700) != 0 && errno != EEXIST)
      return failed("cannot make " + path("game"), error);
    if (!writeWholeFile(storyPath, std::string(story), error, FileRights::OwnerOnly)) return false;
    storyKept_ = story.size();
    storyWhole_ = true;
  } else {
    if (!storyWhole_) {
      error = "the story on disk is not whole";
      return false;
    }
    if (storyFd_ < 0 && !openStory(error)) return false;
    if (!writeAt(storyFd_, story, storyKept_) || fdatasync(storyFd_) != 0)
      return failed("cannot write " + storyPath, error);
    storyKept_ += story.size();
  }
  if (!writeWholeFile(path("game/state"), std::string(snapshot), error, FileRights::OwnerOnly)) {
    closeStory();
    storyWhole_ = false;
    return false;
  }
  return true;
}

bool KeptStore::forget(std::string& error) {
  if (access_ != Access::Keeping) return true;
  if (unlink(path("game/state").c_str()) != 0 && errno != ENOENT) {
    error = because("cannot remove " + path("game/state"));
    return false;
  }
  return true;
}

bool KeptStore::setAside(std::string& error) {
  if (access_ != Access::Keeping) return true;
  closeStory();
  storyWhole_ = false;
  struct stat st {};
  // A finished game's story is no game: the next keep replaces it.
  if (lstat(path("game/state").c_str(), &st) != 0) return true;
  // One backup: the older one goes, once the newer one is in its place.
  const std::string backup = path("backup"), older = path("backup.old");
  const bool hadBackup = lstat(backup.c_str(), &st) == 0;
  const auto cannot = [&](const std::string& what) {
    error = because(what);
    access_ = Access::Unusable;
    problem_ = error;
    return false;
  };
  if (hadBackup && rename(backup.c_str(), older.c_str()) != 0)
    return cannot("cannot replace " + backup);
  if (rename(path("game").c_str(), backup.c_str()) != 0) {
    cannot("cannot keep the game aside as " + backup);
    if (hadBackup) rename(older.c_str(), backup.c_str());
    return false;
  }
  syncFolder(folder_);
  std::error_code ec;
  std::filesystem::remove_all(older, ec);
  return true;
}

}  // namespace mordavel
