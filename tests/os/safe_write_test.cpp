// A file written whole or not at all: a write that fails half way leaves
// whatever stood there before as it was, and no temporary file beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/temp_dir.h"
#include "os/safe_write.h"

namespace mordavel {
namespace {

namespace fs = std::filesystem;

using testing::namesIn;
using testing::readAll;

// Files may grow to `bytes` while it lives; past that a write fails with
// EFBIG instead of the signal ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit small = before_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    signal(SIGXFSZ, previous_);
  }

 private:
  rlimit before_{};
  sighandler_t previous_ = SIG_DFL;
};

TEST(WholeFile, AWriteThatFailsHalfWayLeavesTheOldFileAndNoTemporary) {
  const std::string text(64 * 1024, 'x');  // more than one write can be cut short
  for (const bool oldFile : {false, true}) {
    SCOPED_TRACE(oldFile ? "over an old file" : "a new file");
    testing::TempDir dir;
    const fs::path path = dir.path() / "evening.txt";
    if (oldFile) std::ofstream(path) << "the old evening\n";
    std::string error;
    bool written = true;
    {
      const FileSizeLimit limit(4096);
      written = writeWholeFile(path.string(), text, error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "cannot write " + path.string() + ": File too large");
    if (oldFile) {
      EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"evening.txt"});
      EXPECT_EQ(readAll(path), "the old evening\n");
    } else {
      EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});
    }
    // Without the limit the same write goes through.
    EXPECT_TRUE(writeWholeFile(path.string(), text, error)) << error;
    EXPECT_EQ(readAll(path), text);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"evening.txt"});
  }
}

}  // namespace
}  // namespace mordavel
