#include "stores/file_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "os/safe_write.h"
#include "os/system_calls.h"
#include "os/untrusted_read.h"
#include "os/xdg_dirs.h"

namespace mordavel {

namespace {

std::string because(const std::string& what) { return what + ": " + std::strerror(errno); }

const SystemCalls& sys() { return systemCalls(); }

// What lstat tells of a name: there, not there, or nothing to go by (a
// failing disk), with errno saying why. What cannot be seen may be a game:
// it is never taken for nothing.
enum class Seen { There, Missing, Unknown };
Seen look(const std::string& path, struct stat& st) {
  if (sys().lstat(path.c_str(), &st) == 0) return Seen::There;
  return errno == ENOENT ? Seen::Missing : Seen::Unknown;
}

// Why what stands at path cannot be the game's folder.
std::string notAFolder(const std::string& path, const struct stat& st) {
  return path + (S_ISLNK(st.st_mode) ? " is a link, and nothing is kept through one"
                                     : " is not a folder");
}

bool isPlainFile(int fd) {
  struct stat st {};
  return sys().fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Opens a lock file that is a plain file, making it when needed. One that
// is not (a folder, a FIFO, a link) is moved aside once and made again.
int openLockFile(const std::string& path, std::string& problem) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = sys().open(path.c_str(),
                              O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd >= 0 && isPlainFile(fd)) return fd;
    if (fd < 0 && errno != ELOOP && errno != EISDIR && errno != ENXIO) {
      problem = because("cannot open " + path);
      return -1;
    }
    if (fd >= 0) sys().close(fd);
    std::string error;
    if (mordavel::moveAside(path, error).empty()) {
      problem = "cannot move " + path + " aside: " + error;
      return -1;
    }
  }
  problem = "cannot make " + path;
  return -1;
}

// Writes all of text at offset; false with errno set when it could not.
bool writeAt(int fd, std::string_view text, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n =
        sys().pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes the game's own folder when needed. It is never a link: a link
// there (to /, say) would have the game write wherever it leads.
bool ownFolder(const std::string& folder, std::string& problem) {
  if (!makeFolder(folder, problem)) return false;
  struct stat st {};
  if (sys().lstat(folder.c_str(), &st) != 0) {
    problem = because("cannot use " + folder);
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    problem = folder + " is a link, and nothing is kept through one";
    return false;
  }
  return true;
}

Store::Read fromKept(KeptRead read) {
  Store::Read out;
  out.outcome = read.outcome == KeptRead::Outcome::Read      ? Store::Read::Outcome::Read
                : read.outcome == KeptRead::Outcome::Missing ? Store::Read::Outcome::Missing
                                                             : Store::Read::Outcome::Refused;
  out.bytes = std::move(read.bytes);
  out.why = std::move(read.why);
  out.modified = read.modified;
  return out;
}

Store::Read refused(const std::string& why) {
  Store::Read out;
  out.outcome = Store::Read::Outcome::Refused;
  out.why = why;
  return out;
}

}  // namespace

FileStore::FileStore(std::string stateFolder, std::string dataFolder, std::string configFolder)
    : state_(std::move(stateFolder)),
      data_(std::move(dataFolder)),
      config_(std::move(configFolder)) {}

FileStore::~FileStore() {
  writer_.drain();
  closeStory();
  unlockScores();
  if (lockFd_ >= 0) sys().close(lockFd_);  // and with it the lock
}

std::string FileStore::folderOf(Item item) const {
  switch (item) {
    case Item::State:
    case Item::Story:
      return state_;
    case Item::Scores:
      return data_;
    case Item::Settings:
      return config_;
  }
  return {};
}

std::string FileStore::where(Item item) const {
  const std::string folder = folderOf(item);
  if (folder.empty()) return {};
  switch (item) {
    case Item::State:
      return folder + "/game/state";
    case Item::Story:
      return folder + "/game/story";
    case Item::Scores:
      return folder + "/scores";
    case Item::Settings:
      return folder + "/settings";
  }
  return {};
}

Store::Access FileStore::lockGame(std::string& problem) {
  if (lockFd_ >= 0) return Access::Keeping;
  if (!ownFolder(state_, problem)) return Access::Unusable;
  const std::string lock = inState("lock");
  const int fd = openLockFile(lock, problem);
  if (fd < 0) return Access::Unusable;
  if (sys().flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool elsewhere = errno == EWOULDBLOCK;
    if (!elsewhere) problem = because("cannot lock " + lock);
    sys().close(fd);
    return elsewhere ? Access::Elsewhere : Access::Unusable;
  }
  lockFd_ = fd;
  clearLeftovers();
  return Access::Keeping;
}

void FileStore::clearLeftovers() {
  // What a crash in the middle of a new game can leave: the older backup
  // being replaced. It goes only when the newer one took its place; else it
  // is the backup still.
  const std::string backup = inState("backup"), older = inState("backup.old");
  struct stat st {};
  if (look(older, st) == Seen::There) {
    const Seen newer = look(backup, st);
    std::string unsynced;  // a move lost at a power cut is made again at the next start
    if (newer == Seen::There)
      removeAll(older);
    else if (newer == Seen::Missing && sys().rename(older.c_str(), backup.c_str()) == 0)
      syncFolder(state_, unsynced);
  }
  // And temporary snapshots never renamed.
  const std::string gameFolder = inState("game");
  std::vector<std::string> names;
  folderNames(gameFolder, names);
  for (const std::string& name : names)
    if (name.rfind(".mordavel-", 0) == 0) sys().unlink((gameFolder + "/" + name).c_str());
}

bool FileStore::lockScores(std::string& error) {
  if (!ownFolder(data_, error)) return false;
  const std::string path = data_ + "/scores.lock";
  std::string problem;
  const int fd = openLockFile(path, problem);
  if (fd < 0) {
    error = problem;
    return false;
  }
  // Another copy holds it only for the moment it takes to write the record.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (sys().flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() > deadline) {
      error = because("cannot lock " + path);
      sys().close(fd);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  scoresLockFd_ = fd;
  return true;
}

void FileStore::unlockScores() {
  if (scoresLockFd_ >= 0) sys().close(scoresLockFd_);
  scoresLockFd_ = -1;
}

Store::Read FileStore::readGame(Item item, std::uint64_t at, std::size_t bytes, bool range) {
  const std::string game = inState("game");
  struct stat st {};
  if (sys().lstat(game.c_str(), &st) != 0)
    return errno == ENOENT ? Read{} : refused(std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return refused("it is not a folder");
  const std::string path = where(item);
  return fromKept(range ? readKeptRange(path, at, bytes) : readKeptFile(path, bytes));
}

Store::Read FileStore::read(Item item, std::size_t most) {
  if (folderOf(item).empty()) return {};
  if (item == Item::State || item == Item::Story) return readGame(item, 0, most, false);
  // A file where the folder (or one above it) should be: nothing can have
  // been kept there.
  struct stat folder {};
  const std::string folderPath = folderOf(item);
  if (sys().stat(folderPath.c_str(), &folder) == 0 ? !S_ISDIR(folder.st_mode) : errno == ENOTDIR)
    return {};
  return fromKept(readKeptFile(where(item), most));
}

Store::Read FileStore::readRange(Item item, std::uint64_t at, std::size_t length) {
  if (folderOf(item).empty()) return {};
  if (item == Item::State || item == Item::Story) return readGame(item, at, length, true);
  return fromKept(readKeptRange(where(item), at, length));
}

bool FileStore::write(Item item, std::string_view bytes, std::string& error) {
  const std::string folder = folderOf(item);
  if (folder.empty()) {
    error = "no home folder to keep it in";
    return false;
  }
  if (item == Item::State || item == Item::Story) {
    if (item == Item::Story) closeStory();
    if (!gameFolder(error)) return false;
  } else if (!ownFolder(folder, error)) {
    return false;
  }
  return writeWholeFile(where(item), std::string(bytes), error, FileRights::OwnerOnly);
}

bool FileStore::gameFolder(std::string& error) {
  const std::string game = inState("game");
  if (sys().mkdir(game.c_str(), 0700) == 0) {
    gameSynced_ = false;
  } else if (errno != EEXIST) {
    error = because("cannot make " + game);
    return false;
  } else if (!isGameFolder(error)) {
    return false;
  }
  // Its name in the state folder goes to disk before anything in it counts:
  // once per store, for a run stopped after making it may have left it
  // unflushed.
  if (!gameSynced_) gameSynced_ = syncFolder(state_, error);
  return gameSynced_;
}

bool FileStore::isGameFolder(std::string& error) const {
  const std::string game = inState("game");
  struct stat st {};
  if (sys().lstat(game.c_str(), &st) != 0) {
    error = because("cannot use " + game);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) error = notAFolder(game, st);
  return S_ISDIR(st.st_mode);
}

bool FileStore::append(Item item, std::uint64_t at, std::string_view bytes, std::string& error) {
  const std::string path = where(item);
  const auto failed = [&](const std::string& what) {
    error = because(what);
    closeStory();  // what lies at its end is no longer known
    return false;
  };
  if (item != Item::Story) {
    errno = EINVAL;
    return failed("cannot append to " + path);
  }
  if (storyFd_ < 0) {
    // Never through a link where the game's folder should be.
    if (!isGameFolder(error)) return false;
    storyFd_ =
        sys().open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (storyFd_ < 0) return failed("cannot write " + path);
    if (!isPlainFile(storyFd_)) {
      errno = EINVAL;
      return failed(path + " is not a plain file");
    }
    storyEnd_ = ~std::uint64_t{0};
  }
  // Whatever lies after at (a torn append a crash left) goes.
  if (storyEnd_ != at && sys().ftruncate(storyFd_, static_cast<off_t>(at)) != 0)
    return failed("cannot write " + path);
  if (!writeAt(storyFd_, bytes, at) || sys().fdatasync(storyFd_) != 0)
    return failed("cannot write " + path);
  storyEnd_ = at + bytes.size();
  return true;
}

std::string FileStore::moveAside(Item item, std::string& error) {
  if (folderOf(item).empty()) {
    error = "no home folder";
    return {};
  }
  if (item == Item::State || item == Item::Story) {
    closeStory();
    gameSynced_ = false;
    return mordavel::moveAside(inState("game"), error);
  }
  return mordavel::moveAside(where(item), error);
}

void FileStore::closeStory() {
  if (storyFd_ >= 0) sys().close(storyFd_);
  storyFd_ = -1;
}

bool FileStore::setAside(std::string& error) {
  closeStory();
  gameSynced_ = false;
  const auto cannotTell = [&](const std::string& path) {
    error = because("cannot tell what is at " + path);
    return false;
  };
  const std::string game = inState("game");
  struct stat st {};
  const Seen folder = look(game, st);
  if (folder == Seen::Missing) return true;
  if (folder == Seen::Unknown) return cannotTell(game);
  if (!S_ISDIR(st.st_mode)) {
    error = notAFolder(game, st);
    return false;
  }
  // Nothing kept, nothing to set aside; a story alone is set aside too.
  bool kept = false;
  for (const Item item : {Item::State, Item::Story}) {
    const Seen file = look(where(item), st);
    if (file == Seen::Unknown) return cannotTell(where(item));
    kept = kept || file == Seen::There;
  }
  if (!kept) return true;
  // One backup: the older one goes, once the newer one is in its place.
  const std::string backup = inState("backup"), older = inState("backup.old");
  const Seen hadBackup = look(backup, st);
  if (hadBackup == Seen::Unknown) return cannotTell(backup);
  if (hadBackup == Seen::There && sys().rename(backup.c_str(), older.c_str()) != 0) {
    error = because("cannot replace " + backup);
    return false;
  }
  if (sys().rename(game.c_str(), backup.c_str()) != 0) {
    error = because("cannot keep the game aside as " + backup);
    // The older backup stays as backup.old when it cannot go back: the
    // next start puts it back, for no newer one took its place.
    if (hadBackup == Seen::There) sys().rename(older.c_str(), backup.c_str());
    return false;
  }
  // The older backup goes only once the newer one is in its place on disk.
  // Should that flush fail, it stays as backup.old for the next start to
  // remove, and the new game's first keep flushes the folder again before
  // it counts.
  std::string unsynced;
  if (syncFolder(state_, unsynced)) removeAll(older);
  return true;
}

}  // namespace mordavel
