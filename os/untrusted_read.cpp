#include "os/untrusted_read.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/time_text.h"
#include "os/safe_write.h"
#include "os/system_calls.h"

namespace mordavel {

namespace {

constexpr int kMostAside = 100000;
// Broken copies kept of each kind: the one just moved aside and the newest
// before it. A game that breaks at every start must not fill the disk.
constexpr std::size_t kKeptAside = 3;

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
  fd = systemCalls().open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) {
    if (errno == ENOENT) return KeptRead{};
    if (errno == ELOOP) return refused("it is a link");
    return refused(std::strerror(errno));
  }
  struct stat st {};
  if (systemCalls().fstat(fd, &st) != 0) return refused(std::strerror(errno));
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
    const ssize_t n =
        systemCalls().pread(fd, out.data() + done, count - done, static_cast<off_t>(at + done));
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
  if (fd >= 0) systemCalls().close(fd);
  return result;
}

// The order a name moved aside was given in: its time, then its -N; none
// for a name the game did not give (the player's own, say).
std::optional<std::pair<std::string, long>> asideOrder(std::string_view rest) {
  // YYYYMMDD-HHMMSS, then -N or nothing.
  constexpr std::size_t kStamp = 15;
  if (rest.size() < kStamp || rest[8] != '-') return std::nullopt;
  for (std::size_t i = 0; i < kStamp; ++i)
    if (i != 8 && (rest[i] < '0' || rest[i] > '9')) return std::nullopt;
  long n = 1;
  if (rest.size() > kStamp) {
    const std::string_view count = rest.substr(kStamp + 1);
    if (rest[kStamp] != '-' || count.empty() || count.size() > 6 ||
        count.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    n = std::stol(std::string(count));
  }
  return std::make_pair(std::string(rest.substr(0, kStamp)), n);
}

// Removes the oldest copies of path moved aside, all but the newest few
// beside kept, the one just moved aside. A copy that cannot be removed
// stays: one more is kept, nothing is lost.
void pruneAside(const std::string& path, const std::string& kept) {
  const auto slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + ".broken-";
  const std::string keptName = kept.substr(kept.find_last_of('/') + 1);
  std::vector<std::pair<std::pair<std::string, long>, std::string>> older;
  std::vector<std::string> names;
  // A folder that cannot be read whole: nothing is removed on half a view.
  if (!folderNames(folder, names)) return;
  for (const std::string& name : names) {
    if (name.rfind(prefix, 0) != 0 || name == keptName) continue;
    if (const auto order = asideOrder(std::string_view(name).substr(prefix.size())))
      older.push_back({*order, name});
  }
  if (older.size() < kKeptAside) return;
  std::sort(older.begin(), older.end());
  older.resize(older.size() - (kKeptAside - 1));
  for (const auto& [order, name] : older) removeAll(folder + name);
}

}  // namespace

bool folderNames(const std::string& folder, std::vector<std::string>& names) {
  const SystemCalls& sys = systemCalls();
  DIR* dir = sys.opendir(folder.c_str());
  if (!dir) return false;
  for (;;) {
    errno = 0;
    const dirent* entry = sys.readdir(dir);
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const bool whole = errno == 0;
  sys.closedir(dir);
  return whole;
}

bool removeAll(const std::string& path) {
  const SystemCalls& sys = systemCalls();
  struct stat st {};
  if (sys.lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return sys.unlink(path.c_str()) == 0;
  std::vector<std::string> names;
  bool all = folderNames(path, names);
  for (const std::string& name : names) all = removeAll(path + "/" + name) && all;
  return all && sys.rmdir(path.c_str()) == 0;
}

KeptRead readKeptFile(const std::string& path, std::size_t maxBytes) {
  return readBounded(path, 0, maxBytes, false);
}

KeptRead readKeptRange(const std::string& path, std::uint64_t at, std::size_t length) {
  return readBounded(path, at, length, true);
}

std::string fileTimestamp(std::time_t when) { return localTimeText(when, "%Y%m%d-%H%M%S"); }

std::string moveAside(const std::string& path, std::string& error) {
  const SystemCalls& sys = systemCalls();
  const std::string stem = path + ".broken-" + fileTimestamp(std::time(nullptr));
  // However many names of this second are taken, a free one is found.
  for (int n = 1; n <= kMostAside; ++n) {
    const std::string target = n == 1 ? stem : stem + "-" + std::to_string(n);
    // Never over another file moved aside before.
    int why = sys.renameNoReplace(path.c_str(), target.c_str()) == 0 ? 0 : errno;
    if (why == EINVAL) {  // a file system without RENAME_NOREPLACE: look, then rename
      struct stat st {};
      if (sys.lstat(target.c_str(), &st) == 0) continue;
      if (errno != ENOENT) {
        error = std::strerror(errno);
        return "";
      }
      why = sys.rename(path.c_str(), target.c_str()) == 0 ? 0 : errno;
    }
    if (why == 0) {
      std::string unsynced;
      syncFolder(folderOf(path), unsynced);
      pruneAside(path, target);
      return target;
    }
    if (why == EEXIST) continue;
    error = std::strerror(why);
    return "";
  }
  error = "too many files moved aside already";
  return "";
}

}  // namespace mordavel
