// --transcript into something other than a plain file: the game writes into
// what it was given, which stays what it was, and says when that failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "text/child.h"

namespace mordavel::text_testing {
namespace {

namespace fs = std::filesystem;

// All a FIFO holds once its writers have gone.
std::string drain(int fd) {
  std::string got;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<std::size_t>(n));
  return got;
}

TEST(TextTranscript, GoesIntoADeviceAFifoOrALinksTargetWhichStayWhatTheyWere) {
  ScratchDir dir;
  const std::string fifo = dir.path() + "/fifo", link = dir.path() + "/link";
  const Finished plain = runText({"--seed", "5", "--transcript", dir.path() + "/plain.txt"}, "1\n");
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string transcript = readFile(dir.path() + "/plain.txt");
  ASSERT_NE(transcript.find("You decide to go east."), std::string::npos) << transcript;

  struct Case {
    std::string label, named;
    std::function<void()> make;
    bool read;            // the test reads the FIFO
    std::string refused;  // what stderr says; empty: written
  };
  const Case cases[] = {
      {"a link to a FIFO that is read", link,
       [&] {
         ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
         fs::create_symlink("fifo", link);
       },
       true, ""},
      {"a FIFO nobody reads", fifo, [&] { ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0); }, false,
       "mordavel-text: the transcript was not written to " + fifo + ": nobody reads the FIFO " +
           fifo},
      {"a link to /dev/full", link, [&] { fs::create_symlink("/dev/full", link); }, false,
       "mordavel-text: the transcript was not written to " + link +
           ": cannot write /dev/full: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(fifo);
    fs::remove(link);
    c.make();
    const fs::file_type before = fs::symlink_status(c.named).type();
    // Open before the game ends, so that the game finds a reader there.
    const int reader = c.read ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    const Finished run = runText({"--seed", "5", "--transcript", c.named}, "1\n");
    EXPECT_EQ(run.out, plain.out);
    if (c.refused.empty()) {
      EXPECT_EQ(run.status, 0) << run.told();
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.status, 1) << run.told();
      EXPECT_NE(run.err.find(c.refused), std::string::npos) << run.err;
    }
    if (reader >= 0) {
      EXPECT_EQ(drain(reader), transcript);
      close(reader);
    }
    EXPECT_EQ(fs::symlink_status(c.named).type(), before);
  }
  EXPECT_EQ(fs::symlink_status("/dev/full").type(), fs::file_type::character);
}

}  // namespace
}  // namespace mordavel::text_testing
