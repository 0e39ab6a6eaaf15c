/*
 * Swaps the process's system-call table for a recording one while a RecordedCalls lives. Each
 * entry asks the installed recorder's rule whether to fail, then runs the real call, and on
 * success notes a Change with the inodes it touched. The constructor sets the global recorder and
 * then swaps the table. The destructor puts the real table back and then clears the recorder, so
 * every helper checks for a recorder before using it. Descriptors are mapped to the paths they
 * were opened at, so a call on a descriptor can show a path to the rule and to the record. A mutex
 * guards the map and the record.
 */
#include "stores/recorded_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "os/safe_write.h"
#include "os/system_calls.h"

namespace mordavel::testing {

namespace {

// The one live recorder, set by the constructor and cleared by the destructor; with none, every
// helper passes calls on and notes nothing.
RecordedCalls* installed = nullptr;

// Entries call through this and not through systemCalls(), which holds this very table while
// recording.
const SystemCalls& real() { return realSystemCalls(); }

// True only when a recorder is installed and its rule gives an errno; the recorder has then set
// errno, so the entry returns -1 as a real failing call would.
bool fails(const char* name, const std::string& path) {
  return installed && installed->fails(name, path);
}
// Empty for a descriptor not opened through this table while recording, such as one opened before
// the recorder came.
std::string pathOf(int fd) { return installed ? installed->pathOf(fd) : std::string(); }

// lstat, so a symbolic link counts as itself and not its target; 0 when nothing stands at path,
// which the open entry uses to tell a made file from an existing one.
ino_t inodeAt(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}
ino_t inodeOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
}

// The folder inodes are what flushed() matches Sync changes against; they are looked up after the
// call succeeded, so they name the folders as they stand then.
void note(Change::Kind kind, const std::string& path, ino_t inode, std::string to = {}) {
  Change change{kind, path, std::move(to)};
  change.inode = inode;
  change.folder = inodeAt(folderOf(path));
  if (!change.to.empty()) change.toFolder = inodeAt(folderOf(change.to));
  if (installed) installed->note(std::move(change));
}

// A change to a file's bytes, at offset at.
void noteData(Change::Kind kind, int fd, std::string bytes, std::uint64_t at) {
  // The folder stays 0: a change to bytes is on disk only through a Sync of the file's own inode.
  Change change{kind, pathOf(fd)};
  change.inode = inodeOf(fd);
  change.bytes = std::move(bytes);
  change.at = at;
  if (installed) installed->note(std::move(change));
}

// Registers the descriptor only when the open succeeded and a recorder exists; made adds a Create
// with the new file's inode.
int opened(int fd, const std::string& path, bool made) {
  if (fd < 0 || !installed) return fd;
  installed->opened(fd, path);
  if (made) note(Change::Kind::Create, path, inodeOf(fd));
  return fd;
}

// The inode is taken before the call, because afterwards from no longer names the file; how is the
// real rename or the real renameNoReplace.
int renamed(const char* name, const char* from, const char* to,
            int (*how)(const char*, const char*)) {
  if (fails(name, from)) return -1;
  const ino_t moved = inodeAt(from);
  const int result = how(from, to);
  if (result == 0) note(Change::Kind::Rename, from, moved, to);
  return result;
}

// Filled in the order of the SystemCalls fields; the entries that only look ask the rule and pass
// on, noting nothing.
const SystemCalls kRecording = {
    [](const char* path, int flags, mode_t mode) {
      if (fails("open", path)) return -1;
      // Checked before the real open: with O_CREAT a Create is noted only when nothing stood at
      // path, so reopening an existing file with O_CREAT records no change.
      const bool existed = inodeAt(path) != 0;
      return opened(real().open(path, flags, mode), path, !existed && (flags & O_CREAT));
    },
    [](char* pattern, int flags) {
      if (fails("mkostemp", pattern)) return -1;
      // The real call writes the made name into pattern, so the record gets the actual name and
      // not the template.
      const int fd = real().mkostemp(pattern, flags);
      return opened(fd, pattern, true);
    },
    [](int fd) {
      const std::string path = pathOf(fd);
      // The real close runs before the rule is asked, so even a close told to fail has released
      // the descriptor and left the map.
      const int closed = real().close(fd);
      if (installed) installed->closed(fd);
      return fails("close", path) ? -1 : closed;
    },
    [](int fd, struct stat* st) { return fails("fstat", pathOf(fd)) ? -1 : real().fstat(fd, st); },
    [](int fd, void* into, std::size_t count, off_t at) -> ssize_t {
      return fails("pread", pathOf(fd)) ? -1 : real().pread(fd, into, count, at);
    },
    [](int fd, const void* data, std::size_t count) -> ssize_t {
      if (fails("write", pathOf(fd))) return -1;
      // The file position before the write is where the bytes land; only the n bytes actually
      // written are recorded, so a short write records just those.
      const off_t at = ::lseek(fd, 0, SEEK_CUR);
      const ssize_t n = real().write(fd, data, count);
      if (n > 0)
        noteData(Change::Kind::Write, fd, std::string(static_cast<const char*>(data), n),
                 static_cast<std::uint64_t>(at));
      return n;
    },
    [](int fd, const void* data, std::size_t count, off_t at) -> ssize_t {
      if (fails("pwrite", pathOf(fd))) return -1;
      const ssize_t n = real().pwrite(fd, data, count, at);
      if (n > 0)
        noteData(Change::Kind::Write, fd, std::string(static_cast<const char*>(data), n),
                 static_cast<std::uint64_t>(at));
      return n;
    },
    [](int fd, off_t length) {
      if (fails("ftruncate", pathOf(fd))) return -1;
      const int result = real().ftruncate(fd, length);
      // A Truncate records the new length in at.
      if (result == 0)
        noteData(Change::Kind::Truncate, fd, {}, static_cast<std::uint64_t>(length));
      return result;
    },
    [](int fd) {
      if (fails("fsync", pathOf(fd))) return -1;
      const int result = real().fsync(fd);
      // fsync and fdatasync are both noted as Sync. On a folder's descriptor, the Sync's inode is
      // that folder's, and this is how a flushed folder matches Change::folder.
      if (result == 0) noteData(Change::Kind::Sync, fd, {}, 0);
      return result;
    },
    [](int fd) {
      if (fails("fdatasync", pathOf(fd))) return -1;
      const int result = real().fdatasync(fd);
      if (result == 0) noteData(Change::Kind::Sync, fd, {}, 0);
      return result;
    },
    [](int fd, mode_t mode) { return fails("fchmod", pathOf(fd)) ? -1 : real().fchmod(fd, mode); },
    [](int fd, int operation) {
      return fails("flock", pathOf(fd)) ? -1 : real().flock(fd, operation);
    },
    [](const char* path, mode_t mode) {
      if (fails("mkdir", path)) return -1;
      const int result = real().mkdir(path, mode);
      // The new folder's inode exists only after the call, so it is looked up then.
      if (result == 0) note(Change::Kind::Mkdir, path, inodeAt(path));
      return result;
    },
    [](const char* from, const char* to) { return renamed("rename", from, to, real().rename); },
    [](const char* from, const char* to) {
      return renamed("renameNoReplace", from, to, real().renameNoReplace);
    },
    [](const char* path) {
      if (fails("unlink", path)) return -1;
      // Taken before the call, when path still names the file.
      const ino_t gone = inodeAt(path);
      const int result = real().unlink(path);
      if (result == 0) note(Change::Kind::Unlink, path, gone);
      return result;
    },
    [](const char* from, const char* to) {
      if (fails("link", from)) return -1;
      const int result = real().link(from, to);
      // The Link is noted under the new name, whose inode is the linked file's.
      if (result == 0) note(Change::Kind::Link, to, inodeAt(to));
      return result;
    },
    [](const char* path) {
      if (fails("rmdir", path)) return -1;
      const ino_t gone = inodeAt(path);
      const int result = real().rmdir(path);
      if (result == 0) note(Change::Kind::Rmdir, path, gone);
      return result;
    },
    [](const char* path, struct stat* st) { return fails("lstat", path) ? -1 : real().lstat(path, st); },
    [](const char* path, struct stat* st) { return fails("stat", path) ? -1 : real().stat(path, st); },
    [](const char* path, int mode) { return fails("access", path) ? -1 : real().access(path, mode); },
    [](const char* path, char* into, std::size_t size) -> ssize_t {
      return fails("readlink", path) ? -1 : real().readlink(path, into, size);
    },
    [](const char* path) -> DIR* { return fails("opendir", path) ? nullptr : real().opendir(path); },
    [](DIR* folder) -> dirent* { return fails("readdir", "") ? nullptr : real().readdir(folder); },
    [](DIR* folder) { return real().closedir(folder); },
};

}  // namespace

// The recorder is set before the table is swapped, so the first recorded call finds it.
RecordedCalls::RecordedCalls(Rule rule) : rule_(std::move(rule)) {
  installed = this;
  systemCalls() = kRecording;
}

// The reverse order: the real table is back before the recorder is cleared.
RecordedCalls::~RecordedCalls() {
  systemCalls() = realSystemCalls();
  installed = nullptr;
}

bool RecordedCalls::fails(const char* name, const std::string& path) {
  const int error = rule_ ? rule_(name, path) : 0;
  // errno is set only when the call is made to fail, so a call let through keeps whatever errno
  // the real call sets.
  if (error != 0) errno = error;
  return error != 0;
}

void RecordedCalls::note(Change change) {
  std::lock_guard<std::mutex> lock(mutex_);
  changes_.push_back(std::move(change));
}

// A Told mark carries its text in path, and every inode in it is 0.
void RecordedCalls::told(const std::string& what) { note(Change{Change::Kind::Told, what}); }

// A copy taken under the lock, so the test can read it while the writer's thread goes on noting.
std::vector<Change> RecordedCalls::changes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return changes_;
}

std::string RecordedCalls::pathOf(int fd) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = open_.find(fd);
  return found == open_.end() ? std::string() : found->second;
}

void RecordedCalls::opened(int fd, const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  open_[fd] = path;
}

void RecordedCalls::closed(int fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  open_.erase(fd);
}

}  // namespace mordavel::testing
