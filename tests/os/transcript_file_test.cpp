// A transcript goes into what the player named: a file is replaced whole,
// a device or a FIFO is written as it stands and stays what it was, a link
// writes what it leads to and stays a link; whole or in pieces, and a piece
// that cannot be read leaves a file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "os/safe_write.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace mordavel {
namespace {

namespace fs = std::filesystem;

using testing::namesIn;
using testing::readAll;

// Someone at the other end of the FIFO: reads all until the last writer
// closes it, or leaves after the first read.
class FifoReader {
 public:
  FifoReader(const fs::path& fifo, bool leaves) {
    // Opened before the game writes, kept open by a writer of our own
    // until done(), so that it never sees an end before the game's text.
    in_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    fcntl(in_, F_SETFL, fcntl(in_, F_GETFL) & ~O_NONBLOCK);
    hold_ = open(fifo.c_str(), O_WRONLY);
    thread_ = std::thread([this, leaves] {
      char buffer[4096];
      ssize_t n;
      while ((n = read(in_, buffer, sizeof buffer)) > 0) {
        got.append(buffer, static_cast<std::size_t>(n));
        if (leaves) break;
      }
      close(in_);
    });
  }
  void done() {
    close(hold_);
    thread_.join();
  }
  std::string got;

 private:
  int in_ = -1, hold_ = -1;
  std::thread thread_;
};

struct Case {
  std::string label;
  std::string named;                           // in the scratch folder, unless absolute
  std::function<void(const fs::path&)> make;   // what stands there before
  enum { None, ReadsAll, Leaves } reader = None;  // at "fifo"
  std::string refused;       // part of the error; empty: written
  fs::file_type namedAfter;  // what stands at the name afterwards
  std::string file;          // the regular file in the folder holding the text, if any
  std::vector<std::string> names;  // all in the folder afterwards: no temporary left
};

// The text in pieces of uneven sizes, from a byte to 64 KB, as a long
// story is read: failing, with "the story could not be read", at the first
// piece from failAt on.
TextPieces inPieces(const std::string& text, std::size_t failAt = std::string::npos) {
  return [&text, failAt, at = std::size_t{0}, n = 0u](std::string_view& piece,
                                                       std::string& error) mutable {
    if (at >= failAt) {
      error = "the story could not be read";
      return false;
    }
    static const std::size_t sizes[] = {1, 65536, 7, 4096, 65535, 100, 33333, 2};
    const std::size_t size = std::min(sizes[n++ % std::size(sizes)], text.size() - at);
    piece = std::string_view(text).substr(at, size);
    at += size;
    return true;
  };
}

void oldFile(const fs::path& dir) { std::ofstream(dir / "evening.txt") << "the old evening\n"; }
void fifo(const fs::path& dir) { ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0); }

TEST(TranscriptFile, GoesIntoWhatWasNamedWhichStaysWhatItWas) {
  using T = fs::file_type;
  const Case cases[] = {
      {"a file", "evening.txt", oldFile, Case::None, "", T::regular, "evening.txt",
       {"evening.txt"}},
      {"no file", "evening.txt", [](const fs::path&) {}, Case::None, "", T::regular,
       "evening.txt", {"evening.txt"}},
      {"a link to a file", "link",
       [](const fs::path& dir) {
         oldFile(dir);
         fs::create_symlink("evening.txt", dir / "link");
       },
       Case::None, "", T::symlink, "evening.txt", {"evening.txt", "link"}},
      {"a dangling link", "link",
       [](const fs::path& dir) { fs::create_symlink("evening.txt", dir / "link"); }, Case::None,
       "", T::symlink, "evening.txt", {"evening.txt", "link"}},
      {"a FIFO read to the end", "fifo", fifo, Case::ReadsAll, "", T::fifo, "", {"fifo"}},
      {"a FIFO nobody reads", "fifo", fifo, Case::None, "nobody reads the FIFO", T::fifo, "",
       {"fifo"}},
      {"a FIFO whose reader goes", "fifo", fifo, Case::Leaves, "Broken pipe", T::fifo, "",
       {"fifo"}},
      {"/dev/null", "/dev/null", [](const fs::path&) {}, Case::None, "", T::character, "", {}},
      {"/dev/full", "/dev/full", [](const fs::path&) {}, Case::None,
       "cannot write /dev/full: No space left on device", T::character, "", {}},
      {"a link to /dev/full", "link",
       [](const fs::path& dir) { fs::create_symlink("/dev/full", dir / "link"); }, Case::None,
       "No space left on device", T::symlink, "", {"link"}},
  };
  // More than a pipe holds: a FIFO's writer waits for its reader.
  std::string text;
  while (text.size() < 256 * 1024) text += "You are in the castle's entrance hall.\n";
  // Whole, as the terminal writes its run's, and in pieces, as the window
  // writes a lifetime's story.
  for (const bool pieces : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label + (pieces ? ", in pieces" : ", whole"));
      testing::TempDir dir;
      c.make(dir.path());
      const fs::path named = c.named.front() == '/' ? fs::path(c.named) : dir.path() / c.named;
      std::unique_ptr<FifoReader> reader;
      if (c.reader != Case::None)
        reader = std::make_unique<FifoReader>(dir.path() / "fifo", c.reader == Case::Leaves);
      std::string error;
      const bool written = pieces ? writeTranscriptFile(named.string(), inPieces(text), error)
                                  : writeTranscriptFile(named.string(), text, error);
      if (reader) reader->done();

      EXPECT_EQ(written, c.refused.empty()) << error;
      if (!c.refused.empty()) {
        EXPECT_NE(error.find(c.refused), std::string::npos) << error;
      }
      EXPECT_EQ(fs::symlink_status(named).type(), c.namedAfter);
      if (!c.file.empty()) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / c.file)));
        EXPECT_EQ(readAll(dir.path() / c.file), text);
      }
      if (c.reader == Case::ReadsAll) {
        EXPECT_EQ(reader->got, text);
      }
      EXPECT_EQ(namesIn(dir.path()), c.names);
    }
  }
  // The devices written into, also through a link, are still devices.
  for (const char* device : {"/dev/null", "/dev/full"})
    EXPECT_EQ(fs::symlink_status(device).type(), T::character) << device;
  // A reader that went away left no SIGPIPE waiting to end the program.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

// A lifetime's story, every byte value in it, in a few hundred pieces: the
// file holds it byte for byte.
TEST(TranscriptFile, ALongStoryInManyPiecesIsWrittenByteForByte) {
  std::string story;
  unsigned state = 7;
  while (story.size() < (std::size_t{3} << 20) + 12345) {
    state = state * 1103515245u + 12345u;
    story += static_cast<char>(state >> 16);
  }
  testing::TempDir dir;
  oldFile(dir.path());
  std::string error;
  ASSERT_TRUE(writeTranscriptFile((dir.path() / "evening.txt").string(), inPieces(story), error))
      << error;
  EXPECT_EQ(readAll(dir.path() / "evening.txt"), story);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"evening.txt"});
}

// A piece that cannot be read, at once or half way: the old file stays as
// it was (also through a link), no temporary file is left, and the reason
// is the pieces' own.
TEST(TranscriptFile, APieceThatCannotBeReadLeavesTheOldFileAsItWas) {
  std::string story;
  while (story.size() < std::size_t{1} << 20) story += "You are in the castle's entrance hall.\n";
  for (const char* named : {"evening.txt", "link"})
    for (const std::size_t failAt : {std::size_t{0}, story.size() / 2, story.size()}) {
      SCOPED_TRACE(std::string(named) + ", failing at " + std::to_string(failAt));
      testing::TempDir dir;
      oldFile(dir.path());
      fs::create_symlink("evening.txt", dir.path() / "link");
      std::string error;
      EXPECT_FALSE(
          writeTranscriptFile((dir.path() / named).string(), inPieces(story, failAt), error));
      EXPECT_EQ(error, "the story could not be read");
      EXPECT_EQ(readAll(dir.path() / "evening.txt"), "the old evening\n");
      EXPECT_TRUE(fs::is_symlink(dir.path() / "link"));
      EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"evening.txt", "link"}));
    }
  // Nothing is made where there was nothing.
  testing::TempDir dir;
  std::string error;
  EXPECT_FALSE(writeTranscriptFile((dir.path() / "evening.txt").string(),
                                   inPieces(story, story.size() / 2), error));
  EXPECT_EQ(error, "the story could not be read");
  EXPECT_TRUE(namesIn(dir.path()).empty());
  // A device is written into as it stands: the failure is told all the same.
  EXPECT_FALSE(writeTranscriptFile("/dev/null", inPieces(story, story.size() / 2), error));
  EXPECT_EQ(error, "the story could not be read");
}

TEST(TranscriptFile, ALinkThatLeadsNowhereOrToAFolderIsRefusedWithWhere) {
  testing::TempDir dir;
  fs::create_symlink("loop", dir.path() / "loop");
  fs::create_symlink(dir.path(), dir.path() / "folder");
  fs::create_symlink("none/evening.txt", dir.path() / "nowhere");
  const std::pair<std::string, std::string> cases[] = {
      {"loop", "cannot follow the links at " + (dir.path() / "loop").string() +
                   ": Too many levels of symbolic links"},
      {"folder", " is a folder (where the link " + (dir.path() / "folder").string() + " leads)"},
      {"nowhere", "cannot write in the folder of " + (dir.path() / "none/evening.txt").string() +
                      ": No such file or directory (where the link " +
                      (dir.path() / "nowhere").string() + " leads)"},
  };
  for (const auto& [name, why] : cases) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(writeTranscriptFile((dir.path() / name).string(), "text\n", error));
    EXPECT_NE(error.find(why), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(dir.path() / name));
  }
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"folder", "loop", "nowhere"}));
}

}  // namespace
}  // namespace mordavel
