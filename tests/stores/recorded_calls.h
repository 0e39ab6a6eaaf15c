// The system calls under the kept files, recorded with what they did to
// the disk: every change (a file made, written, cut; a folder made; a name
// renamed or removed) and every flush, with the file or folder it touched
// known by its inode, so that a test can tell what a power cut at any
// moment could leave. A rule may fail chosen calls, as a failing disk
// would. Calls that only look are passed on, unrecorded.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace mordavel::testing {

struct Change {
  enum class Kind {
    Create,    // a new file at path
    Link,      // a second name, path, for the file inode
    Mkdir,     // a new folder at path
    Write,     // bytes at offset at of the file
    Truncate,  // the file cut to at bytes
    Rename,    // path to to
    Unlink,    // path removed
    Rmdir,     // the folder path removed
    Sync,      // the file or folder flushed (fsync, fdatasync)
    Told,      // the store said a write was done: a mark the test put in
  };
  Change(Kind k, std::string p, std::string t = {}) : kind(k), path(std::move(p)), to(std::move(t)) {}

  Kind kind;
  std::string path, to;  // the name it was made at, for Write, Truncate, Sync
  ino_t inode = 0;       // the file or folder it touched (Rename: what moved)
  ino_t folder = 0;      // the folder its names are in (Sync: none)
  ino_t toFolder = 0;    // Rename: the folder of to
  std::string bytes;     // Write
  std::uint64_t at = 0;  // Write, Truncate
};

class RecordedCalls {
 public:
  // Fails a call with an errno, or lets it run with 0. It sees the call's
  // name ("lstat", "rename"...) and the path it names (or the one its file
  // was opened at).
  using Rule = std::function<int(const std::string& name, const std::string& path)>;

  // Installs itself until it goes.
  explicit RecordedCalls(Rule rule = {});
  ~RecordedCalls();
  RecordedCalls(const RecordedCalls&) = delete;
  RecordedCalls& operator=(const RecordedCalls&) = delete;

  // Every change made so far, in order.
  std::vector<Change> changes() const;
  // Puts a mark in the record: what was done before it was told done.
  void told(const std::string& what);

  // For the table's entries.
  bool fails(const char* name, const std::string& path);
  void note(Change change);
  std::string pathOf(int fd) const;
  void opened(int fd, const std::string& path);
  void closed(int fd);

 private:
  const Rule rule_;
  mutable std::mutex mutex_;  // the writer's thread makes calls too
  std::vector<Change> changes_;
  std::map<int, std::string> open_;
};

}  // namespace mordavel::testing
