// Where the benchmarks that keep a game write: a new folder under
// $MORDAVEL_BENCH_DIR (by default /var/tmp, which lies on the disk where
// /tmp may be memory). What keeping costs is the price of a disk: a folder
// in memory (tmpfs) is said so, for its figures are not that price.
#pragma once

#include <linux/magic.h>
#include <stdlib.h>
#include <sys/vfs.h>

#include <cstdio>
#include <string>

namespace mordavel::bench {

// A new folder under the benchmarks' place (its name starts with name), and
// a line on standard error that tells where it lies; empty when it cannot
// be made.
inline std::string scratchFolder(const std::string& name) {
  const char* wanted = std::getenv("MORDAVEL_BENCH_DIR");
  const std::string base = wanted && *wanted ? wanted : "/var/tmp";
  std::string pattern = base + "/" + name + "-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::fprintf(stderr, "cannot make a folder in %s (MORDAVEL_BENCH_DIR)\n", base.c_str());
    return {};
  }
  struct statfs kind {};
  const bool inMemory = statfs(pattern.c_str(), &kind) == 0 &&
                        (kind.f_type == TMPFS_MAGIC || kind.f_type == RAMFS_MAGIC);
  std::fprintf(stderr, "kept files in %s: %s\n", pattern.c_str(),
               inMemory ? "IN MEMORY (tmpfs), not the price of a disk; set MORDAVEL_BENCH_DIR"
                        : "on a disk");
  return pattern;
}

}  // namespace mordavel::bench
