/*
 * Stands in for the system calls under the kept files so that a chosen one fails. Each constructor
 * points `installed` at itself and swaps the process-wide `systemCalls()` table for `kFailing`,
 * and the destructor puts the real table back. Every entry in that table first asks the installed
 * object's `fails`, which counts the call by name and decides from its mode: the Nth call, every
 * call of one name, or every call that takes room from the Nth on.
 */
#include "stores/failing_calls.h"

#include <cerrno>
#include <string_view>
#include <utility>

#include "os/system_calls.h"

namespace mordavel::testing {

namespace {

// With nothing installed, `fails` answers false and every entry goes straight to the real call.
FailingCalls* installed = nullptr;

bool fails(const char* name) { return installed && installed->fails(name); }

const SystemCalls& real() { return realSystemCalls(); }

// A failing entry returns -1, or nullptr for `opendir` and `readdir`, and skips the real call
// entirely.
const SystemCalls kFailing = {
    [](const char* path, int flags, mode_t mode) {
      return fails("open") ? -1 : real().open(path, flags, mode);
    },
    [](char* pattern, int flags) { return fails("mkostemp") ? -1 : real().mkostemp(pattern, flags); },
    [](int fd) {
      // The real close runs before the failure is decided, so the descriptor is closed even when
      // the call reports failure.
      const int closed = real().close(fd);
      return fails("close") ? -1 : closed;
    },
    [](int fd, struct stat* st) { return fails("fstat") ? -1 : real().fstat(fd, st); },
    [](int fd, void* into, std::size_t count, off_t at) -> ssize_t {
      return fails("pread") ? -1 : real().pread(fd, into, count, at);
    },
    [](int fd, const void* data, std::size_t count) -> ssize_t {
      return fails("write") ? -1 : real().write(fd, data, count);
    },
    [](int fd, const void* data, std::size_t count, off_t at) -> ssize_t {
      return fails("pwrite") ? -1 : real().pwrite(fd, data, count, at);
    },
    [](int fd, off_t length) { return fails("ftruncate") ? -1 : real().ftruncate(fd, length); },
    [](int fd) { return fails("fsync") ? -1 : real().fsync(fd); },
    [](int fd) { return fails("fdatasync") ? -1 : real().fdatasync(fd); },
    [](int fd, mode_t mode) { return fails("fchmod") ? -1 : real().fchmod(fd, mode); },
    [](int fd, int operation) { return fails("flock") ? -1 : real().flock(fd, operation); },
    [](const char* path, mode_t mode) { return fails("mkdir") ? -1 : real().mkdir(path, mode); },
    [](const char* from, const char* to) { return fails("rename") ? -1 : real().rename(from, to); },
    [](const char* from, const char* to) {
      return fails("renameNoReplace") ? -1 : real().renameNoReplace(from, to);
    },
    [](const char* path) { return fails("unlink") ? -1 : real().unlink(path); },
    [](const char* from, const char* to) { return fails("link") ? -1 : real().link(from, to); },
    [](const char* path) { return fails("rmdir") ? -1 : real().rmdir(path); },
    [](const char* path, struct stat* st) { return fails("lstat") ? -1 : real().lstat(path, st); },
    [](const char* path, struct stat* st) { return fails("stat") ? -1 : real().stat(path, st); },
    [](const char* path, int mode) { return fails("access") ? -1 : real().access(path, mode); },
    [](const char* path, char* into, std::size_t size) -> ssize_t {
      return fails("readlink") ? -1 : real().readlink(path, into, size);
    },
    [](const char* path) -> DIR* { return fails("opendir") ? nullptr : real().opendir(path); },
    [](DIR* folder) -> dirent* { return fails("readdir") ? nullptr : real().readdir(folder); },
    [](DIR* folder) {
      const int closed = real().closedir(folder);
      return fails("closedir") ? -1 : closed;
    },
};

}  // namespace

FailingCalls::FailingCalls(int failAt, int error) : failAt_(failAt), error_(error) {
  installed = this;
  systemCalls() = kFailing;
}

FailingCalls::FailingCalls(std::string name, int error)
    : failAt_(0), error_(error), failName_(std::move(name)) {
  installed = this;
  systemCalls() = kFailing;
}

FailingCalls::FailingCalls(int fullAt, StaysFull)
    : failAt_(fullAt), error_(ENOSPC), staysFull_(true) {
  installed = this;
  systemCalls() = kFailing;
}

// The real table goes back first, so no entry sees a null `installed` while still installed.
FailingCalls::~FailingCalls() {
  systemCalls() = realSystemCalls();
  installed = nullptr;
}

bool FailingCalls::fails(const char* name) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(name);
  // The count is 1-based, so a `failAt_` of 0 never matches and only counts.
  const int n = static_cast<int>(calls_.size());
  const std::string_view call = name;
  const bool takesRoom =
      call == "write" || call == "pwrite" || call == "mkostemp" || call == "mkdir";
  // In the full mode, calls from `failAt_` on fail only if they take room: with `failAt_` 5, a
  // fifth call `fsync` goes through and a seventh call `write` fails.
  const bool full = staysFull_ && failAt_ > 0 && n >= failAt_ && takesRoom;
  if (n != failAt_ && failName_ != name && !full) return false;
  // The full mode ignores the exact-number match, so only calls that take room fail.
  if (staysFull_ && !full) return false;
  failed_ = name;
  // The caller sees this errno, as it would from the real call.
  errno = error_;
  return true;
}

std::vector<std::string> FailingCalls::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::string FailingCalls::failed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}

}  // namespace mordavel::testing
